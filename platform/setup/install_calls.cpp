// MSINSSTF: writing checks, directories, backups and single-file copies.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/dos_file.h"
#include "platform/setup/setup_toolkit.h"

namespace merok::setup {

namespace dos = merok::kernel::dos;

namespace {

// Does the file work of an installer: tests whether files and directories can be written, makes
// directories, and copies or backs up single files. CopyFileBytes does the copying for both
// YNRCBACKUPFILE and FCOPYONEFILE, and FCREATEDIR relies on IsDirectory to find the levels to make
// and to confirm the result. DosHandle closes its handle when it leaves scope, so early returns
// need no clean-up; 0 stands for no open file, and copying is barred because two owners would
// close one handle twice.
class DosHandle {
public:
    DosHandle() = default;
    ~DosHandle() {
        if (h_) dos::Close(h_);
    }
    DosHandle(const DosHandle&) = delete;
    DosHandle& operator=(const DosHandle&) = delete;
    std::uint16_t* out() { return &h_; }
    std::uint16_t get() const { return h_; }

private:
    std::uint16_t h_ = 0;
};

// False for a path that fails to resolve as well; the error code overload keeps the filesystem
// call from throwing.
bool IsDirectory(std::string_view path) {
    dos::HostPath hp;
    std::error_code ec;
    return dos::Resolve(path, hp) == dos::kOk && hp.exists &&
           std::filesystem::is_directory(hp.host, ec);
}

// Copies source over destination (or onto its end), in blocks.
bool CopyFileBytes(const char* source, const char* destination, bool append) {
    DosHandle in, out;
    dos::OpenMode read_mode;
    read_mode.share = dos::Share::kDenyWrite;
    if (dos::Open(source, read_mode, *in.out()) != dos::kOk) return false;
    dos::OpenMode write_mode;
    write_mode.access = dos::Access::kWrite;
    write_mode.share = dos::Share::kDenyWrite;
    // Starting from not found sends a plain copy straight to the create step; an append gets there
    // only when the destination does not exist, and another error ends it.
    std::uint16_t err = dos::kFileNotFound;
    if (append) err = dos::Open(destination, write_mode, *out.out());
    if (err == dos::kFileNotFound) {
        write_mode.create = true;
        err = dos::Open(destination, write_mode, *out.out());
    }
    if (err != dos::kOk) return false;
    std::uint64_t pos = 0;
    if (append && dos::Seek(out.get(), 0, 2, pos) != dos::kOk) return false;
    std::array<char, 4096> block;
    for (;;) {
        std::size_t got = 0, put = 0;
        if (dos::Read(in.get(), block.data(), block.size(), got) != dos::kOk) return false;
        if (got == 0) return true;
        // DOS may report success with fewer bytes written, as on a full disk, so the count is
        // compared too.
        if (dos::Write(out.get(), block.data(), got, put) != dos::kOk || put != got) return false;
    }
}

}  // namespace

std::int16_t FISFILEWRITABLE(const char* path) {
    if (!path || !*path) return 0;
    dos::OpenMode mode;
    mode.access = dos::Access::kWrite;
    mode.share = dos::Share::kDenyNone;
    DosHandle h;
    // The open does not ask for creation, so a file that does not exist counts as not writable.
    return dos::Open(path, mode, *h.out()) == dos::kOk ? 1 : 0;
}

std::int16_t FCREATEDIR(const char* directory, std::int16_t) {
    if (!directory || std::string_view(directory).size() < 3) return 0;
    std::string dir(directory);
    while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    if (IsDirectory(dir)) return 1;
    // Each missing level from the root down.
    for (std::size_t at = dir.find('\\', 3);; at = dir.find('\\', at + 1)) {
        // The search starts after the root: "C:\A\B" gives "C:\A" and then, with at at npos, the
        // whole path.
        std::string level = dir.substr(0, at);
        if (!IsDirectory(level) && dos::MakeDirectory(level) != dos::kOk) return 0;
        if (at == std::string::npos) break;
    }
    return IsDirectory(dir) ? 1 : 0;
}

std::int16_t FISDIRWRITABLE(const char* directory) {
    if (!directory || !*directory) return 0;
    dos::HostPath hp;
    std::error_code ec;
    if (dos::Resolve(directory, hp) != dos::kOk || !hp.exists ||
        !std::filesystem::is_directory(hp.host, ec))
        return 0;
    // Adding entries to a directory takes both write and search permission.
    return ::access(hp.host.c_str(), W_OK | X_OK) == 0 ? 1 : 0;
}

std::int16_t YNRCBACKUPFILE(const char* file, const char* backup_name, std::int16_t) {
    if (!file || !backup_name) return 0;
    std::string_view name(backup_name);
    // The backup stays beside the file: a plain name, never a path.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/:") != std::string_view::npos)
        return 0;
    std::string_view path(file);
    std::size_t slash = path.find_last_of("\\/");
    // The directory part keeps its slash: "C:\WIN\A.INI" with "A.OLD" gives "C:\WIN\A.OLD", and a
    // bare file name gives "A.OLD".
    std::string target = std::string(slash == std::string_view::npos ? std::string_view()
                                                                     : path.substr(0, slash + 1));
    target += name;
    return CopyFileBytes(file, target.c_str(), false) ? 1 : 0;
}

std::int16_t FCOPYONEFILE(const char* source, const char* destination, std::int16_t,
                          std::int16_t append) {
    if (!source || !*source || !destination || !*destination) return 0;
    return CopyFileBytes(source, destination, append != 0) ? 1 : 0;
}

}  // namespace merok::setup
