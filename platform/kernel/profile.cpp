#include "platform/kernel/profile.h"

#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/environment.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace merok::kernel {
namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string WindowsDirectory() {
    std::string dir;
    if (const char* v = GetEnvironmentValue(kWindowsDirVariable); v && *v) {
        dir = v;
    } else {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return {};
        dir = Utf8ToAnsi(exe.parent_path().string());
    }
    dos::HostPath hp;
    if (dos::Resolve(dir, hp) != dos::kOk) return {};
    return hp.dos;
}

bool HasDirectory(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

// The host path of a profile file; empty when the name cannot be resolved.
std::optional<fs::path> ProfilePath(const char* file) {
    if (!file || !*file) return std::nullopt;
    std::string name = file;
    if (!HasDirectory(name)) {
        std::string dir = WindowsDirectory();
        if (dir.empty()) return std::nullopt;
        if (dir.back() != '\\') dir += '\\';
        name = dir + name;
    }
    dos::HostPath hp;
    if (dos::Resolve(name, hp) != dos::kOk) return std::nullopt;
    return hp.host;
}

std::vector<std::string> ReadLines(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream f(p, std::ios::binary);
    if (!f) return lines;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    if (std::size_t close = line.find(']'); close != std::string_view::npos)
        line = line.substr(0, close);
    return Trim(line);
}

struct Entry {
    std::string_view key, value;
};

// A "key=value" line; comments and lines without "=" are none.
std::optional<Entry> EntryOf(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Entry{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

struct SectionRange {
    std::size_t header, begin, end;  // header line; its lines are [begin, end)
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
    section = Trim(section);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto s = SectionOf(lines[i]);
        if (!s || !AnsiEqualNoCase(*s, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionOf(lines[end])) ++end;
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, const SectionRange& r,
                                   std::string_view key) {
    key = Trim(key);
    for (std::size_t i = r.begin; i < r.end; ++i)
        if (auto e = EntryOf(lines[i]); e && AnsiEqualNoCase(e->key, key)) return i;
    return std::nullopt;
}

int CopyValue(std::string_view v, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    std::size_t n = std::min(v.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buf, v.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

int CopyList(const std::string& list, char* buf, int size) {
    // list holds every name with its NUL; the second NUL of the end is added here.
    if (!buf || size <= 0) return 0;
    if (size == 1) {
        buf[0] = 0;
        return 0;
    }
    if (list.size() + 1 <= static_cast<std::size_t>(size)) {
        std::memcpy(buf, list.data(), list.size());
        buf[list.size()] = 0;
        return list.empty() ? 0 : static_cast<int>(list.size());
    }
    std::memcpy(buf, list.data(), static_cast<std::size_t>(size - 2));
    buf[size - 2] = 0;
    buf[size - 1] = 0;
    return size - 2;
}

bool WriteLines(const fs::path& p, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    fs::path tmp = p;
    tmp += ".new";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!f.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

}  // namespace

std::uint16_t GetWindowsDirectory(char* buf, std::uint16_t size) {
    std::string dir = WindowsDirectory();
    if (buf && size) CopyValue(dir, buf, size);
    return static_cast<std::uint16_t>(dir.size());
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                            int size, const char* file) {
    if (!def) def = "";
    auto path = ProfilePath(file);
    if (!section || !path) return CopyValue(def, buf, size);
    std::vector<std::string> lines = ReadLines(*path);
    auto range = FindSection(lines, section);
    if (!range) return CopyValue(def, buf, size);
    if (!key) {
        std::string list;
        std::vector<std::string_view> seen;
        for (std::size_t i = range->begin; i < range->end; ++i) {
            auto e = EntryOf(lines[i]);
            if (!e) continue;
            bool dup = false;
            for (auto s : seen) dup = dup || AnsiEqualNoCase(s, e->key);
            if (dup) continue;
            seen.push_back(e->key);
            list.append(e->key).push_back('\0');
        }
        return CopyList(list, buf, size);
    }
    if (auto at = FindKey(lines, *range, key))
        return CopyValue(EntryOf(lines[*at])->value, buf, size);
    return CopyValue(def, buf, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    if (!section || !key) return def;
    char buf[64];
    // A marker default that no value can equal tells a missing key from an empty one.
    static const char kMissing[] = "\x01";
    GetPrivateProfileString(section, key, kMissing, buf, sizeof buf, file);
    if (std::strcmp(buf, kMissing) == 0) return def;
    int value = 0;
    for (const char* p = buf; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 0xFFFFFF) break;
    }
    return value;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!section) return true;
    auto path = ProfilePath(file);
    if (!path) return false;
    std::vector<std::string> lines = ReadLines(*path);
    auto range = FindSection(lines, section);
    if (!key) {
        if (!range) return true;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                    lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        return WriteLines(*path, lines);
    }
    if (!range) {
        if (!value) return true;
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + value);
        return WriteLines(*path, lines);
    }
    auto at = FindKey(lines, *range, key);
    if (!value) {
        if (!at) return true;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
        return WriteLines(*path, lines);
    }
    std::string line = std::string(key) + "=" + value;
    if (at) {
        lines[*at] = line;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        std::size_t pos = range->end;
        while (pos > range->begin && Trim(lines[pos - 1]).empty()) --pos;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), line);
    }
    return WriteLines(*path, lines);
}

int GetProfileString(const char* section, const char* key, const char* def, char* buf, int size) {
    return GetPrivateProfileString(section, key, def, buf, size, "WIN.INI");
}

int GetProfileInt(const char* section, const char* key, int def) {
    return GetPrivateProfileInt(section, key, def, "WIN.INI");
}

}  // namespace merok::kernel
