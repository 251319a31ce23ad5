/*
 * Turns the status codes of the kernel's DOS file layer into true or false answers, and wraps one
 * DOS handle in an object that closes it. The open calls all go through one private function,
 * which first closes whatever the object held, so an object can be reused for another file. Handle
 * 0 marks a closed object, and reads, writes and seeks pass the handle on without checking it, so
 * callers open first. Positions and sizes are narrowed to 32 bits at this border.
 */
#include "unarj/host_file.h"

#include "platform/kernel/dos_file.h"

namespace merok::unarj {

namespace dos = merok::kernel::dos;

bool IsDirectory(std::string_view dos_name) {
    std::uint16_t attr = 0;
    return dos::GetAttributes(dos_name, attr) == dos::kOk && (attr & dos::kAttrDirectory);
}

bool MakeDirectory(std::string_view dos_name) {
    return dos::MakeDirectory(dos_name) == dos::kOk;
}

bool DeleteFile(std::string_view dos_name) {
    return dos::DeleteFile(dos_name) == dos::kOk;
}

std::uint32_t MemberDosTime(std::uint32_t stamp, std::uint8_t host_os) {
    constexpr std::uint8_t kHostUnix = 2;
    if (host_os != kHostUnix) return stamp;
    std::uint16_t date, time;
    dos::ToDosDateTime(stamp, date, time);
    return (std::uint32_t{date} << 16) | time;
}

bool ReadWholeFile(std::string_view dos_name, std::string& out) {
    HostFile f;
    if (!f.OpenRead(dos_name)) return false;
    out.clear();
    char buf[4096];
    for (;;) {
        long got = f.Read(buf, sizeof buf);
        // After an error out keeps the blocks read so far; when the open fails it keeps its old
        // content.
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buf, static_cast<std::size_t>(got));
    }
}

HostFile::~HostFile() {
    Close();
}

bool HostFile::Open(std::string_view dos_name, int access, bool create) {
    Close();
    dos::OpenMode mode;
    mode.access = static_cast<dos::Access>(access);
    mode.create = create;
    // A failed open puts the handle back to 0, so IsOpen answers false and the destructor has
    // nothing to close.
    return dos::Open(dos_name, mode, handle_) == dos::kOk || (handle_ = 0, false);
}

bool HostFile::OpenRead(std::string_view dos_name) {
    return Open(dos_name, static_cast<int>(dos::Access::kRead), false);
}

bool HostFile::Create(std::string_view dos_name) {
    return Open(dos_name, static_cast<int>(dos::Access::kReadWrite), true);
}

bool HostFile::OpenReadWrite(std::string_view dos_name) {
    return Open(dos_name, static_cast<int>(dos::Access::kReadWrite), false);
}

bool HostFile::SetTime(std::uint32_t dos_time) {
    return dos::SetFileTime(handle_, static_cast<std::uint16_t>(dos_time >> 16),
                            static_cast<std::uint16_t>(dos_time)) == dos::kOk;
}

bool HostFile::OpenAppend(std::string_view dos_name, bool& created) {
    created = false;
    // A create truncates, so it is tried only after a plain open has failed.
    if (!Open(dos_name, static_cast<int>(dos::Access::kWrite), false)) {
        if (!Open(dos_name, static_cast<int>(dos::Access::kReadWrite), true)) return false;
        created = true;
    }
    std::uint64_t pos;
    return dos::Seek(handle_, 0, 2, pos) == dos::kOk;
}

long HostFile::Read(void* data, std::size_t n) {
    std::size_t done = 0;
    if (dos::Read(handle_, data, n, done) != dos::kOk) return -1;
    return static_cast<long>(done);
}

bool HostFile::Write(const void* data, std::size_t n) {
    std::size_t done = 0;
    return dos::Write(handle_, data, n, done) == dos::kOk && done == n;
}

bool HostFile::Seek(std::uint32_t pos) {
    std::uint64_t at;
    return dos::Seek(handle_, pos, 0, at) == dos::kOk;
}

bool HostFile::Truncate(std::uint32_t size) {
    return dos::TruncateFile(handle_, size) == dos::kOk;
}

bool HostFile::Tell(std::uint32_t& pos) const {
    std::uint64_t at;
    // A position past 32 bits fails here, whereas Size answers 0xFFFFFFFF for a file that large.
    if (dos::Seek(handle_, 0, 1, at) != dos::kOk || at > 0xFFFFFFFFu) return false;
    pos = static_cast<std::uint32_t>(at);
    return true;
}

bool HostFile::Size(std::uint32_t& n) const {
    std::uint64_t s;
    if (dos::GetFileSize(handle_, s) != dos::kOk) return false;
    n = s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
    return true;
}

bool HostFile::Close() {
    if (handle_ == 0) return true;
    std::uint16_t h = handle_;
    // Cleared before the close, so a failed close is not tried again by the destructor.
    handle_ = 0;
    return dos::Close(h) == dos::kOk;
}

}  // namespace merok::unarj
