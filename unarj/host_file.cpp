#include "unarj/host_file.h"

#include "platform/kernel/dos_file.h"

namespace merok::unarj {

namespace dos = merok::kernel::dos;

bool is_directory(std::string_view dos_name) {
    std::uint16_t attr = 0;
    return dos::GetAttributes(dos_name, attr) == dos::kOk && (attr & dos::kAttrDirectory);
}

bool make_directory(std::string_view dos_name) {
    return dos::MakeDirectory(dos_name) == dos::kOk;
}

bool delete_file(std::string_view dos_name) {
    return dos::DeleteFile(dos_name) == dos::kOk;
}

std::uint32_t member_dos_time(std::uint32_t stamp, std::uint8_t host_os) {
    constexpr std::uint8_t kHostUnix = 2;
    if (host_os != kHostUnix) return stamp;
    std::uint16_t date, time;
    dos::ToDosDateTime(stamp, date, time);
    return (std::uint32_t{date} << 16) | time;
}

bool read_whole_file(std::string_view dos_name, std::string& out) {
    HostFile f;
    if (!f.open_read(dos_name)) return false;
    out.clear();
    char buf[4096];
    for (;;) {
        long got = f.read(buf, sizeof buf);
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buf, static_cast<std::size_t>(got));
    }
}

HostFile::~HostFile() {
    close();
}

bool HostFile::open(std::string_view dos_name, int access, bool create) {
    close();
    dos::OpenMode mode;
    mode.access = static_cast<dos::Access>(access);
    mode.create = create;
    return dos::Open(dos_name, mode, handle_) == dos::kOk || (handle_ = 0, false);
}

bool HostFile::open_read(std::string_view dos_name) {
    return open(dos_name, static_cast<int>(dos::Access::kRead), false);
}

bool HostFile::create(std::string_view dos_name) {
    return open(dos_name, static_cast<int>(dos::Access::kReadWrite), true);
}

bool HostFile::open_read_write(std::string_view dos_name) {
    return open(dos_name, static_cast<int>(dos::Access::kReadWrite), false);
}

bool HostFile::set_time(std::uint32_t dos_time) {
    return dos::SetFileTime(handle_, static_cast<std::uint16_t>(dos_time >> 16),
                            static_cast<std::uint16_t>(dos_time)) == dos::kOk;
}

bool HostFile::open_append(std::string_view dos_name, bool& created) {
    created = false;
    if (!open(dos_name, static_cast<int>(dos::Access::kWrite), false)) {
        if (!open(dos_name, static_cast<int>(dos::Access::kReadWrite), true)) return false;
        created = true;
    }
    std::uint64_t pos;
    return dos::Seek(handle_, 0, 2, pos) == dos::kOk;
}

long HostFile::read(void* data, std::size_t n) {
    std::size_t done = 0;
    if (dos::Read(handle_, data, n, done) != dos::kOk) return -1;
    return static_cast<long>(done);
}

bool HostFile::write(const void* data, std::size_t n) {
    std::size_t done = 0;
    return dos::Write(handle_, data, n, done) == dos::kOk && done == n;
}

bool HostFile::seek(std::uint32_t pos) {
    std::uint64_t at;
    return dos::Seek(handle_, pos, 0, at) == dos::kOk;
}

bool HostFile::truncate(std::uint32_t size) {
    return dos::TruncateFile(handle_, size) == dos::kOk;
}

bool HostFile::tell(std::uint32_t& pos) const {
    std::uint64_t at;
    if (dos::Seek(handle_, 0, 1, at) != dos::kOk || at > 0xFFFFFFFFu) return false;
    pos = static_cast<std::uint32_t>(at);
    return true;
}

bool HostFile::size(std::uint32_t& n) const {
    std::uint64_t s;
    if (dos::GetFileSize(handle_, s) != dos::kOk) return false;
    n = s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
    return true;
}

bool HostFile::close() {
    if (handle_ == 0) return true;
    std::uint16_t h = handle_;
    handle_ = 0;
    return dos::Close(h) == dos::kOk;
}

}  // namespace merok::unarj
