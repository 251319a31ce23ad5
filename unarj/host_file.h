// The server's file layer on this host: DOS-style names ("\" or "/" between parts, any
// case) resolved against the file system case-blind, and plain POSIX file calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace unarj {

// The host path of a DOS-style name: "\" and "/" separate parts, a leading one is the root;
// each part that exists in another case is taken as it exists, the others stay as given.
std::string host_path(std::string_view dos_name);

bool is_directory(std::string_view dos_name);
bool make_directory(std::string_view dos_name);

// Sets the modification time of a file; false when that fails.
bool set_file_time(std::string_view dos_name, std::time_t when);

// The time a member's stamp stands for: a DOS date and time (date in the high word,
// local time) from DOS-like hosts, seconds since 1970 from Unix hosts. False when the
// stamp is not a valid date.
bool member_time(std::uint32_t stamp, std::uint8_t host_os, std::time_t& when);

// One open file; closed on destruction when still open.
class HostFile {
public:
    HostFile() = default;
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    bool open_read(std::string_view dos_name);
    bool create(std::string_view dos_name);       // created or truncated
    bool open_append(std::string_view dos_name);  // created when missing, positioned at its end

    // Bytes read (0 at the end), or -1 on error.
    long read(void* data, std::size_t n);
    // False when fewer bytes than asked were written.
    bool write(const void* data, std::size_t n);
    bool seek(std::uint32_t pos);
    bool tell(std::uint32_t& pos) const;
    bool size(std::uint32_t& n) const;
    // Closes the file; false when closing failed. Closing a closed file succeeds.
    bool close();

private:
    int fd_ = -1;
};

}  // namespace unarj
