/*
 * Gives tests scratch directories, whole-file reads and writes, bytes from hex text and path
 * conversions. File contents pass unchanged in binary mode, and read_bytes is read_file with the
 * text copied into bytes. Failures to create, open or parse are thrown as exceptions, while
 * cleanup of a scratch directory ignores a failed removal.
 */
#include "testkit/testkit.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace merok::testkit {

TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        auto p = std::filesystem::temp_directory_path() / ("merok-test-" + std::to_string(rd()));
        // Answers false when the name already exists, so a directory left by another run is never
        // adopted; the loop then draws a new number.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only files behind; make them writable before removing.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& p, std::string_view text) {
    std::ofstream f(p, std::ios::binary);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open leaves the stream failed too, so it also ends up here.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << f.rdbuf();
    // For an empty file the insertion above sets failbit on s, but str() still answers the empty
    // text.
    return s.str();
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    auto s = read_file(p);
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    // The pending high digit, -1 when none. Pairs form across skipped characters: "1 2" gives the
    // one byte 0x12, from 1 * 16 + 2.
    int hi = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (hi < 0)
            hi = v;
        else {
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    if (hi >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

std::filesystem::path testdata(std::string_view rel) {
    // rel has to be relative: operator/ would drop the root for an absolute one.
    return std::filesystem::path(MEROK_TESTDATA_ROOT) / rel;
}

std::string dos_path(const std::filesystem::path& p) {
    std::string s = p.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return "C:" + s;
}

}  // namespace merok::testkit
