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

bool IsDirectory(std::string_view dos_name);
bool MakeDirectory(std::string_view dos_name);
bool DeleteFile(std::string_view dos_name);

// The DOS date (high word) and time (low word) a member's stamp stands for: stamps of Unix
// hosts are seconds since 1970, the others DOS dates and times already.
std::uint32_t MemberDosTime(std::uint32_t stamp, std::uint8_t host_os);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view dos_name, std::string& out);

// One open DOS handle; closed on destruction when still open.
class HostFile {
public:
    HostFile() = default;
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    bool IsOpen() const { return handle_ != 0; }
    bool OpenRead(std::string_view dos_name);
    bool Create(std::string_view dos_name);  // created or truncated
    // Created when missing (created tells which), positioned at its end.
    bool OpenAppend(std::string_view dos_name, bool& created);
    bool OpenReadWrite(std::string_view dos_name);
    bool SetTime(std::uint32_t dos_time);  // DOS date in the high word

    // Bytes read (0 at the end), or -1 on error.
    long Read(void* data, std::size_t n);
    // False when fewer bytes than asked were written.
    bool Write(const void* data, std::size_t n);
    bool Seek(std::uint32_t pos);
    bool Truncate(std::uint32_t size);
    bool Tell(std::uint32_t& pos) const;
    bool Size(std::uint32_t& n) const;
    // Closes the file; false when closing failed. Closing a closed file succeeds.
    bool Close();

private:
    bool Open(std::string_view dos_name, int access, bool create);
    std::uint16_t handle_ = 0;
};

}  // namespace merok::unarj
