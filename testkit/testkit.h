// Helpers shared by the test suites.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace merok::testkit {

// A fresh empty directory below the system's temporary directory, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& p, std::string_view text);
std::string read_file(const std::filesystem::path& p);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p);

// Bytes from a hex text ("12 36 03 00"); blanks are ignored.
std::vector<std::uint8_t> hex(std::string_view text);

// A directory of the repository's test fixtures.
std::filesystem::path testdata(std::string_view rel);

// An absolute host path in DOS form on drive C (the host's root by default): "C:\tmp\x".
std::string dos_path(const std::filesystem::path& p);

}  // namespace merok::testkit
