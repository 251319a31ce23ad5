// STORAGE: plain files for the main program's desktop file, pictures and the validity test.
#include "qrlhost/storage.h"

#include "host/dos_files.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstring>
#include <string>

using namespace merok::host;

namespace {

constexpr std::size_t kMaxPath = 128;
constexpr std::size_t kMaxDirectory = 129;
// One below the 16-bit maximum, so that the length plus its terminating null still fits, and a
// length never equals the error value 0xFFFF.
constexpr std::uint16_t kMaxStringBytes = 65534;

}  // namespace

extern "C" {

StorageHandle STORAGENEW(const char* path, std::uint16_t attribute) {
    return dos_create(path, attribute);
}

StorageHandle STORAGEOPEN(const char* path, std::uint16_t style) {
    return STORAGEOPENEXTENDED(path, style, 0, 1);
}

// Location 0 takes the path as it stands, 1 puts the program directory before it and 2 the Windows
// directory. The last parameter is ignored.
StorageHandle STORAGEOPENEXTENDED(const char* path, std::uint16_t style, std::uint16_t location,
                                  std::uint16_t) {
    if (!path || !*path) return -1;
    try {
        std::string full;
        // A path with a leading backslash or a colon is used as given, whatever the location says.
        if (path[0] == '\\' || std::strchr(path, ':') || location == 0) {
            full = path;
        } else {
            std::string dir;
            if (location == 1) {
                char buf[kMaxDirectory + 1];
                // A failed lookup leaves dir empty, which ends in -1 below.
                if (UtilGetProgramDirectory(buf, sizeof buf)) dir = buf;
            } else if (location == 2) {
                dir = windows_directory();
                if (dir.size() > kMaxDirectory) return -1;
            } else {
                return -1;
            }
            if (dir.empty()) return -1;
            if (dir.back() != '\\' && dir.back() != '/') {
                if (dir.size() >= kMaxDirectory) return -1;
                dir += '\\';
            }
            // The separator is already counted in dir: a directory of 11 characters with its
            // backslash leaves 117 for the path.
            if (dir.size() + std::strlen(path) > kMaxPath) return -1;
            full = dir + path;
        }
        // The OpenFile and _lopen forms differ only in what the style may hold; both honour it.
        return dos_open(full.c_str(), style);
    } catch (...) {
        // A failed string allocation becomes an ordinary open failure instead of an exception
        // passing to C callers.
        return -1;
    }
}

std::uint16_t STORAGECLOSE(StorageHandle file) {
    return dos_close(file) ? 1 : 0;
}

std::uint16_t STORAGEREAD(StorageHandle file, void* buffer, std::uint16_t count) {
    return count ? dos_read(file, buffer, count) : 0;
}

std::uint16_t STORAGEWRITE(StorageHandle file, const void* buffer, std::uint16_t count) {
    // A zero count must not go through as a write: in DOS, writing zero bytes cuts the file off at
    // the current position.
    return count ? dos_write(file, buffer, count) : 0;
}

std::int32_t STORAGESEEK(StorageHandle file, std::int32_t offset, std::uint16_t origin) {
    return dos_seek(file, offset, origin);
}

std::int32_t STORAGELENGTH(StorageHandle file) {
    // The length is the position reached by seeking to the end, so the current position is noted
    // first and restored afterwards.
    std::int32_t here = dos_seek(file, 0, 1);
    if (here < 0) return -1;
    std::int32_t end = dos_seek(file, 0, 2);
    dos_seek(file, here, 0);
    return end;
}

std::uint16_t STORAGEWRITESTRING(StorageHandle file, const char* text) {
    if (!text) return 0xFFFF;
    std::size_t n = std::strlen(text);
    if (n > kMaxStringBytes) return 0xFFFF;
    // The text is stored as a two-byte count, low byte first, and then its bytes without the null:
    // 300 characters begin with 0x2C 0x01.
    std::uint8_t count[2] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    std::uint16_t r = STORAGEWRITE(file, count, 2);
    if (r != 2) return 0xFFFF;
    if (n) r = STORAGEWRITE(file, text, static_cast<std::uint16_t>(n));
    // This is the result of the last write: the text bytes written, or the 2 of the count when the
    // text is empty.
    return r;
}

std::int16_t STORAGEREADSTRING(StorageHandle file, char** variable) {
    if (!variable) return -1;
    std::uint8_t count[2];
    std::uint16_t got = STORAGEREAD(file, count, 2);
    std::uint16_t n = got == 2 ? static_cast<std::uint16_t>(count[0] | (count[1] << 8)) : 0;
    // The limit is tested first because n + 1 would wrap to 0 for 65535. An incomplete count gives
    // n = 0, leaving an empty string and the result -1.
    if (n > kMaxStringBytes || UtilStringResize(variable, static_cast<std::uint16_t>(n + 1)) != 0) {
        UtilStringAssign(variable, "");
        return -1;
    }
    std::uint16_t read = n ? STORAGEREAD(file, *variable, n) : 0;
    // The error value must not serve as the index of the terminator.
    if (read == 0xFFFF) read = 0;
    (*variable)[read] = 0;
    // A text cut short stays in the variable, terminated, but is reported as -1.
    return got == 2 && read == n ? 0 : -1;
}
}
