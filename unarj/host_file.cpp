#include "host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace unarj {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equal_case_blind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals part case-blind; part itself when there is none.
std::string find_part(const std::string& dir, const std::string& part) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) return part;
    while (dirent* e = ::readdir(d.get()))
        if (equal_case_blind(e->d_name, part)) return e->d_name;
    return part;
}

}  // namespace

std::string host_path(std::string_view dos_name) {
    std::string out;
    std::size_t i = 0;
    if (!dos_name.empty() && is_separator(dos_name[0])) {
        out.push_back('/');
        i = 1;
    }
    while (i <= dos_name.size()) {
        std::size_t end = i;
        while (end < dos_name.size() && !is_separator(dos_name[end])) ++end;
        std::string part(dos_name.substr(i, end - i));
        if (!part.empty()) {
            if (!out.empty() && out.back() != '/') out += '/';
            std::string exact = out + part;
            if (part == "." || part == ".." || exists(exact))
                out = exact;
            else
                out += find_part(out, part);
        } else if (end == dos_name.size() && end > 0 && is_separator(dos_name[end - 1]) && out != "/") {
            out += '/';  // keep a trailing separator: the name is a directory
        }
        i = end + 1;
    }
    return out;
}

bool is_directory(std::string_view dos_name) {
    struct stat st;
    return ::stat(host_path(dos_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directory(std::string_view dos_name) {
    return ::mkdir(host_path(dos_name).c_str(), 0777) == 0;
}

bool set_file_time(std::string_view dos_name, std::time_t when) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, host_path(dos_name).c_str(), times, 0) == 0;
}

bool member_time(std::uint32_t stamp, std::uint8_t host_os, std::time_t& when) {
    constexpr std::uint8_t kHostUnix = 2;
    if (host_os == kHostUnix) {
        when = static_cast<std::time_t>(stamp);
        return true;
    }
    unsigned date = stamp >> 16, time = stamp & 0xFFFFu;
    std::tm tm{};
    tm.tm_year = static_cast<int>((date >> 9) + 80);
    tm.tm_mon = static_cast<int>((date >> 5) & 15u) - 1;
    tm.tm_mday = static_cast<int>(date & 31u);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 63u);
    tm.tm_sec = static_cast<int>((time & 31u) * 2);
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday == 0 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return false;
    when = std::mktime(&tm);
    return when != static_cast<std::time_t>(-1);
}

HostFile::~HostFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool HostFile::open_read(std::string_view dos_name) {
    close();
    fd_ = ::open(host_path(dos_name).c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

bool HostFile::create(std::string_view dos_name) {
    close();
    fd_ = ::open(host_path(dos_name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

bool HostFile::open_append(std::string_view dos_name) {
    close();
    fd_ = ::open(host_path(dos_name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    return ::lseek(fd_, 0, SEEK_END) >= 0;
}

long HostFile::read(void* data, std::size_t n) {
    for (;;) {
        ssize_t got = ::read(fd_, data, n);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

bool HostFile::write(const void* data, std::size_t n) {
    auto p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = ::write(fd_, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool HostFile::seek(std::uint32_t pos) { return ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) >= 0; }

bool HostFile::tell(std::uint32_t& pos) const {
    off_t p = ::lseek(fd_, 0, SEEK_CUR);
    if (p < 0 || p > 0xFFFFFFFF) return false;
    pos = static_cast<std::uint32_t>(p);
    return true;
}

bool HostFile::size(std::uint32_t& n) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    n = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
    return true;
}

bool HostFile::close() {
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

}  // namespace unarj
