#include "dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace qrlhost {

std::string host_path(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

namespace {

std::int16_t as_handle(int fd) {
    if (fd < 0) return -1;
    if (fd > 0x7FFF) { ::close(fd); return -1; }
    return static_cast<std::int16_t>(fd);
}

}  // namespace

std::int16_t dos_create(const char* path, std::uint16_t attribute) {
    if (!path || !*path) return -1;
    mode_t mode = (attribute & 1) ? 0444 : 0666;  // bit 0: read-only
    return as_handle(::open(host_path(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
}

std::int16_t dos_open(const char* path, std::uint16_t style) {
    if (!path || !*path) return -1;
    int access = style & kOfReadWriteMask;
    int flags = access == 1 ? O_WRONLY : access == 2 ? O_RDWR : O_RDONLY;
    if (style & kOfCreate) flags = O_RDWR | O_CREAT | O_TRUNC;
    return as_handle(::open(host_path(path).c_str(), flags | O_CLOEXEC, 0666));
}

std::uint16_t dos_read(std::int16_t file, void* buffer, std::uint16_t count) {
    if (file < 0 || !buffer) return 0xFFFF;
    ssize_t n = ::read(file, buffer, count);
    return n < 0 ? 0xFFFF : static_cast<std::uint16_t>(n);
}

std::uint16_t dos_write(std::int16_t file, const void* buffer, std::uint16_t count) {
    if (file < 0 || !buffer) return 0xFFFF;
    ssize_t n = ::write(file, buffer, count);
    return n < 0 ? 0xFFFF : static_cast<std::uint16_t>(n);
}

std::int32_t dos_seek(std::int16_t file, std::int32_t offset, std::uint16_t origin) {
    if (file < 0 || origin > 2) return -1;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(file, offset, whence);
    return r < 0 || r > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(r);
}

bool dos_close(std::int16_t file) { return file >= 0 && ::close(file) == 0; }

std::string windows_directory() {
    const char* dir = std::getenv("MEROK_WINDIR");
    return dir ? dir : "";
}

}  // namespace qrlhost
