// The server's file layer over the kernel's DOS file layer: DOS names ("\" or "/" between
// parts, any case, drive letters), DOS handles, DOS dates and times.
#pragma once

#include "platform/kernel/dos_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace merok::unarj {

// Case-blind resolution remembers the directories it learned while one is alive: one spans a
// run (or inflate's collecting of names), whose own creates and deletes keep it true.
using NameCacheScope = merok::kernel::dos::NameCacheScope;

bool is_directory(std::string_view dos_name);
bool make_directory(std::string_view dos_name);
bool delete_file(std::string_view dos_name);

// The DOS date (high word) and time (low word) a member's stamp stands for: stamps of Unix
// hosts are seconds since 1970, the others DOS dates and times already.
std::uint32_t member_dos_time(std::uint32_t stamp, std::uint8_t host_os);

// Reads a whole file; false when it cannot be opened or read.
bool read_whole_file(std::string_view dos_name, std::string& out);

// One open DOS handle; closed on destruction when still open.
class HostFile {
public:
    HostFile() = default;
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    bool is_open() const { return handle_ != 0; }
    bool open_read(std::string_view dos_name);
    bool create(std::string_view dos_name);  // created or truncated
    // Created when missing (created tells which), positioned at its end.
    bool open_append(std::string_view dos_name, bool& created);
    bool open_read_write(std::string_view dos_name);
    bool set_time(std::uint32_t dos_time);  // DOS date in the high word

    // Bytes read (0 at the end), or -1 on error.
    long read(void* data, std::size_t n);
    // False when fewer bytes than asked were written.
    bool write(const void* data, std::size_t n);
    bool seek(std::uint32_t pos);
    bool truncate(std::uint32_t size);
    bool tell(std::uint32_t& pos) const;
    bool size(std::uint32_t& n) const;
    // Closes the file; false when closing failed. Closing a closed file succeeds.
    bool close();

private:
    bool open(std::string_view dos_name, int access, bool create);
    std::uint16_t handle_ = 0;
};

}  // namespace merok::unarj
