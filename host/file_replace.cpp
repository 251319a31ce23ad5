#include "host/file_replace.h"

#include "qrlhost/container.h"

#include "host/dos_files.h"
#include "platform/kernel/dos_file.h"
#include "platform/user/message_box.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace merok::host {

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string make_temp_in(const std::string& dir, const char* prefix) {
    std::string name = dir + "/~" + prefix + "XXXXXX.TMP";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    int fd = ::mkstemps(buf.data(), 4);  // O_EXCL, mode 0600
    if (fd < 0) return {};
    ::close(fd);
    return buf.data();
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string make_temp_beside(const std::string& target, const char* prefix) {
    return target.empty() ? std::string() : make_temp_in(directory_of(target), prefix);
}

std::string make_temp_file(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    return make_temp_in(dir && *dir ? dir : "/tmp", prefix);
}

bool replace_file(const std::string& from, const std::string& to) {
    struct stat st {};
    mode_t mode;
    if (::stat(to.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(from.c_str(), mode);
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    sync_directory(directory_of(to));
    return true;
}

void remove_quietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace merok::host

using namespace merok::host;

namespace {

constexpr std::size_t kMaxFilePath = 128;
constexpr std::size_t kMaxMessage = 256;

int errno_of(std::uint16_t dos_error) {
    namespace dos = merok::kernel::dos;
    switch (dos_error) {
        case dos::kFileNotFound:
        case dos::kPathNotFound:
        case dos::kInvalidDrive:
            return ENOENT;
        case dos::kAccessDenied:
        case dos::kSharingViolation:
        case dos::kLockViolation:
            return EACCES;
        case dos::kNotSameDevice:
            return EXDEV;
        case dos::kFileExists:
            return EEXIST;
        default:
            return EINVAL;
    }
}

// The message box of a failed file operation: the error's text, then the paths when they fit.
void show_file_error(int err, const char* first, const char* second) {
    std::string text = std::strerror(err);
    std::size_t extra =
        second ? std::strlen(first) + std::strlen(second) + 4 : std::strlen(first) + 3;
    if (text.size() + extra <= kMaxMessage)
        text += second ? std::string(": ") + first + " " + second : std::string(":  ") + first;
    merok::user::MessageBox(0, text.c_str(), "Dravi Jor", merok::user::MB_OK);
}

}  // namespace

extern "C" {

std::int16_t QLREMOVEFILE(const char* path) {
    if (!path) return -1;
    int err = 0;
    if (std::strlen(path) > kMaxFilePath) {
        err = EINVAL;
    } else if (std::uint16_t r = merok::kernel::dos::DeleteFile(path)) {
        err = errno_of(r);
        if (err == ENOENT) return 0;
    } else {
        return 0;
    }
    show_file_error(err, path, nullptr);
    return -1;
}

std::int16_t QLRENAMEFILE(const char* old_path, const char* new_path) {
    if (!old_path || !new_path) return -1;
    int err;
    if (std::strlen(old_path) > kMaxFilePath || std::strlen(new_path) > kMaxFilePath) {
        err = EINVAL;
    } else if (std::uint16_t r = merok::kernel::dos::RenameFile(old_path, new_path)) {
        err = errno_of(r);
    } else {
        return 0;
    }
    show_file_error(err, old_path, new_path);
    return -1;
}
}
