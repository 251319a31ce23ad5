#include "platform/kernel/profile.h"

#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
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

// The Windows directory as the DOS layer resolves it. It stays fixed for one value of the
// environment variable, as a Windows directory does for a Windows session; a directory that
// does not exist yet is resolved again at the next call.
struct WindowsDir {
    std::string dos;
    fs::path host;
};

WindowsDir ResolveWindowsDirectory(const char* variable) {
    std::string dir;
    if (variable) {
        dir = variable;
    } else {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return {};
        dir = Utf8ToAnsi(exe.parent_path().string());
    }
    dos::HostPath hp;
    if (dos::Resolve(dir, hp) != dos::kOk) return {};
    return {hp.dos, hp.exists ? hp.host : fs::path()};
}

// Each thread keeps what it resolved, so that reads on many threads share no lock.
const WindowsDir& WindowsDirectory() {
    thread_local std::optional<std::string> cached_key;  // the variable's value, "" when unset
    thread_local WindowsDir cached, unresolved;
    const char* v = GetEnvironmentValue(kWindowsDirVariable);
    if (v && !*v) v = nullptr;
    const std::string_view key = v ? v : "";
    if (cached_key && *cached_key == key) return cached;
    WindowsDir dir = ResolveWindowsDirectory(v);
    if (dir.host.empty()) return unresolved = std::move(dir);
    cached_key = std::string(key);
    return cached = std::move(dir);
}

bool HasDirectory(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

// The DOS path of a file named without a directory in the Windows directory.
std::string ProfileDosPath(const WindowsDir& dir, const char* file) {
    if (dir.dos.empty()) return {};
    std::string path = dir.dos;
    if (path.back() != '\\') path += '\\';
    return path + file;
}

// The DOS path of a profile file; empty when the name gives none.
std::string ProfileDosPath(const char* file) {
    if (!file || !*file) return {};
    if (HasDirectory(file)) return file;
    return ProfileDosPath(WindowsDirectory(), file);
}

// The host path of a profile file; empty when the name cannot be resolved.
std::optional<fs::path> ProfilePath(const char* file) {
    std::string name = ProfileDosPath(file);
    if (name.empty()) return std::nullopt;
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

using Lines = std::vector<std::string>;

// What a directory entry looked like. Writing the file, replacing it, or adding, removing or
// renaming entries of a directory changes its stamp; the status change time cannot be set
// back by any program.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec changed{};

    bool operator==(const Stamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Stamp StampOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_ctim};
}

// File times advance in coarse steps, so a change made just after a stamp was taken may
// leave the stamp as it was. A stamp proves nothing changed only when the change it shows
// lies well before the moment it was taken.
constexpr auto kStampMargin = std::chrono::milliseconds(100);

bool Settled(const Stamp& s, std::chrono::system_clock::time_point taken) {
    if (!s.exists) return true;
    auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(s.changed.tv_sec) + std::chrono::nanoseconds(s.changed.tv_nsec)));
    return changed + kStampMargin < taken;
}

// The parsed lines of profile files in the Windows directory, so that reads neither resolve
// the name through the DOS layer nor read the file again while neither the file nor the
// directory has changed. Each thread keeps its own; a write through this module makes every
// thread's entries stale.
struct CachedFile {
    std::string dos;  // the DOS path asked for
    std::uint64_t writes = 0;
    fs::path dir;
    Stamp dir_stamp;
    fs::path host;
    Stamp stamp;
    std::shared_ptr<const Lines> lines;
};

std::atomic<std::uint64_t> g_writes{0};  // writes of profile files so far

class FileCache {
public:
    const CachedFile* Find(const std::string& dos) const {
        for (const CachedFile& e : entries_)
            if (e.dos == dos) return &e;
        return nullptr;
    }
    void Store(CachedFile entry) {
        for (CachedFile& e : entries_)
            if (e.dos == entry.dos) {
                e = std::move(entry);
                return;
            }
        if (entries_.size() == kMaxEntries) entries_.erase(entries_.begin());
        entries_.push_back(std::move(entry));
    }

private:
    static constexpr std::size_t kMaxEntries = 16;
    std::vector<CachedFile> entries_;
};

thread_local FileCache t_file_cache;

// The lines of a profile file (none when it does not exist); null when the name cannot be
// resolved.
std::shared_ptr<const Lines> ProfileLines(const char* file) {
    if (!file || !*file) return nullptr;
    if (HasDirectory(file)) {
        auto path = ProfilePath(file);
        if (!path) return nullptr;
        return std::make_shared<const Lines>(ReadLines(*path));
    }
    const WindowsDir& dir = WindowsDirectory();
    if (dir.host.empty()) return nullptr;
    std::string dos = ProfileDosPath(dir, file);
    const std::uint64_t writes = g_writes.load(std::memory_order_acquire);
    // A file that exists is known by its own stamp (names are case-blind, so no other entry
    // can take its name); for a missing one the directory's stamp tells when an entry appears.
    if (const CachedFile* c = t_file_cache.Find(dos);
        c && c->writes == writes && c->dir == dir.host && StampOf(c->host) == c->stamp &&
        (c->stamp.exists || StampOf(c->dir) == c->dir_stamp))
        return c->lines;
    const auto taken = std::chrono::system_clock::now();
    CachedFile entry{std::move(dos), writes, dir.host, StampOf(dir.host), {}, {}, nullptr};
    dos::HostPath hp;
    if (dos::Resolve(entry.dos, hp) != dos::kOk) return nullptr;
    entry.host = hp.host;
    entry.stamp = StampOf(hp.host);
    // A file that is not there has no lines: no stream is opened for it.
    entry.lines =
        std::make_shared<const Lines>(entry.stamp.exists ? ReadLines(hp.host) : Lines{});
    auto lines = entry.lines;
    if (Settled(entry.dir_stamp, taken) && Settled(entry.stamp, taken))
        t_file_cache.Store(std::move(entry));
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

// Profile writes of this process run one at a time, each reading the file, changing it and
// putting it back whole, so that no thread's change is lost to another's.
std::mutex g_write_lock;

// The new text goes to a temporary file of its own beside the file and is renamed over it.
bool WriteLines(const fs::path& p, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    std::string name = p.string() + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    const fs::path tmp = name;
    bool written = true;
    for (std::size_t at = 0; written && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    struct stat st;
    // The file keeps its permissions; a new one may be read by all, as files made here are.
    if (written) ::fchmod(fd, ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0644);
    written = ::close(fd) == 0 && written;
    std::error_code ec;
    if (written) fs::rename(tmp, p, ec);
    if (!written || ec) {
        fs::remove(tmp, ec);
        return false;
    }
    g_writes.fetch_add(1, std::memory_order_release);
    dos::ForgetNames(p.parent_path());
    return true;
}

}  // namespace

std::uint16_t GetWindowsDirectory(char* buf, std::uint16_t size) {
    std::string dir = WindowsDirectory().dos;
    if (buf && size) CopyValue(dir, buf, size);
    return static_cast<std::uint16_t>(dir.size());
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                            int size, const char* file) {
    if (!def) def = "";
    std::shared_ptr<const Lines> read = section ? ProfileLines(file) : nullptr;
    if (!read) return CopyValue(def, buf, size);
    const Lines& lines = *read;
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
    std::lock_guard write_lock(g_write_lock);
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
