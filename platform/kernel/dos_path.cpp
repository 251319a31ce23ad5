// Drive map and DOS path resolution.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_state.h"

namespace merok::kernel::dos {
namespace detail {
namespace fs = std::filesystem;

namespace {

constexpr const char* kAttrName = "user.merok.dosattr";

bool ValidName(std::string_view name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?' ||
            c == ':')
            return false;
    return true;
}

// DOS ignores trailing dots and blanks of a name ("FILE." is "FILE").
std::string_view TrimName(std::string_view name) {
    if (name == "." || name == "..") return name;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

// A name of ASCII bytes whose case-blind equals are ASCII too, with at most this many bytes
// that have another case, is looked up by trying its case variants instead of a scan.
constexpr std::size_t kMaxVariantPlaces = 6;
// Unless it has more than this many variants and its directory is small (a few blocks of
// entries): one read of such a directory costs less than a call per variant.
constexpr std::size_t kFewVariants = 16;
constexpr off_t kSmallDirectoryBytes = 16384;

bool SmallDirectory(const fs::path& dir) {
    struct stat sb;
    return ::stat(dir.c_str(), &sb) == 0 && sb.st_size <= kSmallDirectoryBytes;
}

// The path of the entry name of dir, as dir / name makes it, in a string that can be changed
// in place.
std::string EntryPath(const fs::path& dir, std::string_view name) {
    std::string path = dir.native();
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

// A byte and the other bytes that compare equal to it case-blind, in byte order.
struct CaseSet {
    static constexpr std::size_t kMax = 4;
    std::array<char, kMax> bytes{};
    std::uint8_t size = 0;
};

// For each ASCII byte, its case set; `usable` is false for a byte that a byte above ASCII
// equals, or that has more equals than a set holds: names with it are scanned for.
struct CaseEquals {
    std::array<CaseSet, 0x80> sets;
    std::array<bool, 0x80> usable{};
    CaseEquals() {
        std::array<CaseSet, 256> of_lower;  // the bytes of each lower-case form
        std::array<bool, 256> overfull{};
        std::array<std::uint8_t, 256> lower;
        for (unsigned b = 0; b < 256; ++b) {
            lower[b] = AnsiLowerChar(static_cast<std::uint8_t>(b));
            CaseSet& set = of_lower[lower[b]];
            if (set.size == CaseSet::kMax)
                overfull[lower[b]] = true;
            else
                set.bytes[set.size++] = static_cast<char>(b);
        }
        for (unsigned c = 0; c < 0x80; ++c) {
            const CaseSet& all = of_lower[lower[c]];
            usable[c] = !overfull[lower[c]];
            CaseSet& mine = sets[c];
            mine.bytes[mine.size++] = static_cast<char>(c);
            for (std::uint8_t i = 0; i < all.size; ++i) {
                const auto b = static_cast<std::uint8_t>(all.bytes[i]);
                if (b == c) continue;
                if (b >= 0x80) usable[c] = false;
                mine.bytes[mine.size++] = static_cast<char>(b);
            }
        }
    }
};

const CaseEquals& CaseEqualsOfAscii() {
    static const CaseEquals equals;
    return equals;
}

// The case variants of name that exist in dir: true with the first in byte order in best
// (empty when none exists); false when name is not such a name, or is better scanned for.
// The variants are exactly the entries a scan could match, so both answer the same.
bool FindCaseVariant(const fs::path& dir, std::string_view name, std::string& best) {
    const CaseEquals& equals = CaseEqualsOfAscii();
    // Each place with other cases: its offset and its byte followed by the others.
    std::array<std::pair<std::size_t, const CaseSet*>, kMaxVariantPlaces> places;
    std::size_t used = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint8_t c = static_cast<std::uint8_t>(name[i]);
        if (c >= 0x80 || !equals.usable[c]) return false;
        const CaseSet& set = equals.sets[c];
        if (set.size == 1) continue;
        if (used == kMaxVariantPlaces) return false;
        places[used++] = {i, &set};
    }
    if ((std::size_t{1} << used) > kFewVariants && SmallDirectory(dir)) return false;
    std::string path = EntryPath(dir, name);
    const std::size_t at = path.size() - name.size();
    std::array<std::uint8_t, kMaxVariantPlaces> pick{};
    struct stat sb;
    for (;;) {
        for (std::size_t k = 0; k < used; ++k)
            path[at + places[k].first] = places[k].second->bytes[pick[k]];
        if (::lstat(path.c_str(), &sb) == 0) {
            const std::string_view variant = std::string_view(path).substr(at);
            if (best.empty() || variant < best) best = variant;
        }
        std::size_t k = 0;
        while (k < used && ++pick[k] == places[k].second->size) pick[k++] = 0;
        if (k == used) return true;
    }
}

// The on-disk (UTF-8) name of the entry of dir that matches the CP1252 name: the exact name
// when it exists, else the first case-blind match in byte order; empty when there is none.
std::string FindEntryName(const fs::path& dir, std::string_view name) {
    std::string exact = AnsiToUtf8(name);
    struct stat sb;
    if (::lstat(EntryPath(dir, exact).c_str(), &sb) == 0) return exact;
    if (std::string best; FindCaseVariant(dir, name, best)) return best;
    // The scan reads the entries in place: creating each of n files in a directory scans it
    // once, so the cost per entry decides how long filling a directory takes. They come
    // through a buffer on the stack, as List reads them.
    std::string best;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return best;
    alignas(dirent64) char buf[8192];
    for (ssize_t got; (got = ::getdents64(fd, buf, sizeof buf)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            std::string_view host(e->d_name);
            if (host == "." || host == "..") continue;
            const bool ascii = std::all_of(host.begin(), host.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
            if (ascii ? host.size() != name.size() || !AnsiEqualNoCase(host, name)
                      : !AnsiEqualNoCase(Utf8ToAnsi(host), name))
                continue;
            if (best.empty() || host < best) best = std::string(host);
        }
    }
    ::close(fd);
    return best;
}

bool IsDirectory(const fs::path& p) {
    struct stat sb;
    return ::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// The hash under which the cache keeps a host name, case folded as lookup compares it.
std::uint32_t FoldHash(std::string_view ansi) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (char c : ansi) h = (h ^ AnsiLowerChar(static_cast<std::uint8_t>(c))) * 16777619u;
    return h;
}

// Reads the hashes of every entry of dir into its record; false when dir cannot be read. The
// entries come through a buffer on the stack: a listing costs no heap of its own.
bool List(const fs::path& dir, NameCache::Directory& d) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    d.folds.Clear();
    alignas(dirent64) char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t got = ::getdents64(fd, buf, sizeof buf);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            std::string_view host(e->d_name);
            if (host == "." || host == "..") continue;
            d.folds.Insert(FoldHash(Utf8ToAnsi(host)));
        }
    }
    ::close(fd);
    d.listed = ok;
    return ok;
}

// FindEntryName, answered from what the cache knows of dir where it can be.
std::string LookUp(NameCache& cache, const fs::path& dir, std::string_view name) {
    if (!cache.active()) return FindEntryName(dir, name);
    NameCache::Directory& d = cache.directories[dir.string()];
    std::string asked = AnsiToUtf8(name);
    if (auto it = d.found.find(asked); it != d.found.end()) return it->second;
    if (!d.listed) {
        struct stat sb;
        if (::lstat(EntryPath(dir, asked).c_str(), &sb) == 0) {
            d.found.emplace(asked, asked);
            return asked;
        }
        if (!List(dir, d)) return FindEntryName(dir, name);
    }
    if (!d.folds.Contains(FoldHash(name))) return std::string();
    std::string host = FindEntryName(dir, name);
    if (!host.empty()) d.found.emplace(std::move(asked), host);
    return host;
}

// IsDirectory, remembered: a directory has a record in the cache.
bool IsCachedDirectory(NameCache& cache, const fs::path& p) {
    if (!cache.active()) return IsDirectory(p);
    if (cache.directories.count(p.string())) return true;
    if (!IsDirectory(p)) return false;
    cache.directories.emplace(p.string(), NameCache::Directory{});
    return true;
}

}  // namespace

void NameCache::HashSet::Clear() {
    slots_.clear();
    count_ = 0;
}

void NameCache::HashSet::Insert(std::uint32_t h) {
    h = h ? h : 1;
    // Kept at most seven eighths full: a directory of n entries costs 4.6n to 9.2n bytes.
    if (8 * (count_ + 1) > 7 * slots_.size()) {
        std::vector<std::uint32_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : 2 * old.size(), 0);
        count_ = 0;
        for (std::uint32_t k : old)
            if (k) Insert(k);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i] == h) return;
        if (slots_[i] == 0) {
            slots_[i] = h;
            ++count_;
            return;
        }
    }
}

bool NameCache::HashSet::Contains(std::uint32_t h) const {
    h = h ? h : 1;
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask; slots_[i]; i = (i + 1) & mask)
        if (slots_[i] == h) return true;
    return false;
}

void NameCache::Added(const fs::path& dir, const std::string& host_name) {
    auto it = directories.find(dir.string());
    if (it != directories.end() && it->second.listed)
        it->second.folds.Insert(FoldHash(Utf8ToAnsi(host_name)));
}

void NameCache::AddedDirectory(const fs::path& dir, const std::string& host_name) {
    if (!active()) return;
    Added(dir, host_name);
    NameCache::Directory empty;
    empty.listed = true;  // made just now: nothing in it yet
    directories[(dir / host_name).string()] = std::move(empty);
}

void NameCache::Forget(const fs::path& dir) {
    const std::string key = dir.string();
    const std::string below = key.back() == '/' ? key : key + "/";
    for (auto it = directories.begin(); it != directories.end();) {
        if (it->first == key || it->first.compare(0, below.size(), below) == 0)
            it = directories.erase(it);
        else
            ++it;
    }
}

// Drive C is the host's root, current directory the process's working directory.
void DefaultMap(State& st) {
    for (auto& d : st.drives) d = Drive{};
    st.drives[3].mapped = true;
    st.drives[3].root = "/";
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    const bool have_cwd = !ec;
    if (have_cwd)
        for (const auto& part : cwd.relative_path())
            st.drives[3].cwd.push_back(Utf8ToAnsi(part.string()));
    st.default_drive = 3;
    // Drives a starting program mapped for the programs it starts: "A=/dir;T=/tmp".
    const char* more = std::getenv(kDrivesVariable);
    for (std::string_view rest = more ? more : ""; !rest.empty();) {
        const std::size_t end = rest.find(';');
        const std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (item.size() < 4 || item[1] != '=' || item[2] != '/') continue;
        const char letter = static_cast<char>(AnsiUpperChar(static_cast<std::uint8_t>(item[0])));
        if (letter < 'A' || letter > 'Z') continue;
        const fs::path root = fs::canonical(fs::path(std::string(item.substr(2))), ec);
        if (ec || !fs::is_directory(root, ec)) continue;
        Drive& d = st.drives[letter - 'A' + 1];
        d = Drive{};
        d.mapped = true;
        d.root = root;
    }
    // A program started in a directory of one of those drives starts there, as the program
    // that started it saw that directory (the drive of the deepest root holding it).
    std::size_t deepest = 0;
    for (int drive = 1; drive < static_cast<int>(st.drives.size()); ++drive) {
        const Drive& d = st.drives[drive];
        if (!have_cwd || drive == 3 || !d.mapped) continue;
        const fs::path inside = cwd.lexically_relative(d.root);
        if (inside.empty() || *inside.begin() == "..") continue;
        const std::size_t depth = static_cast<std::size_t>(std::distance(d.root.begin(), d.root.end()));
        if (depth <= deepest) continue;
        deepest = depth;
        st.default_drive = drive;
        st.drives[drive].cwd.clear();
        for (const auto& part : inside)
            if (part != ".") st.drives[drive].cwd.push_back(Utf8ToAnsi(part.string()));
    }
}

State::State() {
    DefaultMap(*this);
}

State& state() {
    static State* st = new State;  // never destroyed: handles may be used during exit
    return *st;
}

bool SplitDrive(std::string_view path, int& drive, std::string_view& rest) {
    drive = 0;
    rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        char c = static_cast<char>(AnsiUpperChar(static_cast<std::uint8_t>(path[0])));
        if (c < 'A' || c > 'Z') return false;
        drive = c - 'A' + 1;
        rest = path.substr(2);
    }
    return true;
}

std::uint16_t ResolveLocked(State& st, std::string_view path, HostPath& out) {
    int drive;
    std::string_view rest;
    if (!SplitDrive(path, drive, rest)) return kInvalidDrive;
    if (drive == 0) drive = st.default_drive;
    const Drive& d = st.drives[drive];
    if (!d.mapped) return kInvalidDrive;

    std::vector<std::string> names;
    if (rest.empty() || !IsSeparator(rest.front())) names = d.cwd;
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t end = pos;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::string_view name = TrimName(rest.substr(pos, end - pos));
        pos = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();  // never above the drive's root
            continue;
        }
        if (!ValidName(name)) return kInvalidName;
        names.emplace_back(name);
    }

    fs::path host = d.root;
    out.exists = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool last = i + 1 == names.size();
        std::string found = LookUp(st.names, host, names[i]);
        if (found.empty()) {
            if (!last) return kPathNotFound;
            host /= AnsiToUtf8(names[i]);
            out.exists = false;
            break;
        }
        host /= found;
        if (!last && !IsCachedDirectory(st.names, host)) return kPathNotFound;
        names[i] = Utf8ToAnsi(found);
    }
    out.drive = drive;
    out.host = host;
    out.is_root = names.empty();
    out.dos = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out.dos += '\\';
        out.dos += names[i];
    }
    return kOk;
}

bool IsReadOnly(const struct stat& sb) {
    return S_ISREG(sb.st_mode) && !(sb.st_mode & S_IWUSR);
}

std::uint8_t AttributesOf(const fs::path& host, const struct stat& sb, std::string_view name) {
    std::uint8_t attr = 0;
    if (S_ISDIR(sb.st_mode)) attr |= kAttrDirectory;
    if (IsReadOnly(sb)) attr |= kAttrReadOnly;
    std::uint8_t extra = 0;
    if (::getxattr(host.c_str(), kAttrName, &extra, 1) == 1) {
        std::uint8_t keep = kAttrHidden | kAttrSystem | kAttrArchive;
        if (S_ISDIR(sb.st_mode)) keep |= kAttrReadOnly;
        attr |= extra & keep;
    }
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= kAttrHidden;
    return attr;
}

bool StoreExtraAttributes(const fs::path& host, std::uint8_t attr) {
    if (attr == 0) {
        if (::removexattr(host.c_str(), kAttrName) == 0 || errno == ENODATA) return true;
    } else if (::setxattr(host.c_str(), kAttrName, &attr, 1, 0) == 0) {
        return true;
    }
    // A file system without extended attributes keeps only what the mode can hold.
    return errno == ENOTSUP;
}

bool IsOpen(State& st, dev_t dev, ino_t ino) {
    bool open = false;
    st.files.ForEach(
        [&](std::uint32_t, const OpenFile& f) { open = open || (f.dev == dev && f.ino == ino); });
    return open;
}

}  // namespace detail

using namespace detail;

std::uint16_t ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kOk;
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTEMPTY:
        case EEXIST:
            return kAccessDenied;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EBADF:
            return kInvalidHandle;
        case EXDEV:
            return kNotSameDevice;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // past the process's file-size limit: as full as the disk gets
            return kDiskFull;
        case EAGAIN:
            return kLockViolation;
        case EBUSY:
        case ETXTBSY:
            return kSharingViolation;
        case EINVAL:
            return kInvalidParameter;
        default:
            return kGeneralFailure;
    }
}

std::uint16_t MapDrive(int drive, const fs::path& root) {
    if (drive < 1 || drive > 26) return kInvalidDrive;
    std::error_code ec;
    fs::path canon = fs::canonical(root, ec);
    if (ec || !fs::is_directory(canon, ec)) return kPathNotFound;
    State& st = state();
    std::lock_guard lock(st.mu);
    st.drives[drive] = Drive{true, canon, {}};
    return kOk;
}

void UnmapDrive(int drive) {
    if (drive < 1 || drive > 26) return;
    State& st = state();
    std::lock_guard lock(st.mu);
    st.drives[drive] = Drive{};
}

void ResetDrives() {
    State& st = state();
    std::lock_guard lock(st.mu);
    DefaultMap(st);
}

int GetDefaultDrive() {
    State& st = state();
    std::lock_guard lock(st.mu);
    return st.default_drive;
}

std::uint16_t SetDefaultDrive(int drive) {
    State& st = state();
    std::lock_guard lock(st.mu);
    if (drive < 1 || drive > 26 || !st.drives[drive].mapped) return kInvalidDrive;
    st.default_drive = drive;
    return kOk;
}

bool IsDriveMapped(int drive) {
    State& st = state();
    std::lock_guard lock(st.mu);
    return drive >= 1 && drive <= 26 && st.drives[drive].mapped;
}

std::uint16_t GetCurrentDirectory(int drive, std::string& out) {
    State& st = state();
    std::lock_guard lock(st.mu);
    if (drive == 0) drive = st.default_drive;
    if (drive < 1 || drive > 26 || !st.drives[drive].mapped) return kInvalidDrive;
    out = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    const auto& cwd = st.drives[drive].cwd;
    for (std::size_t i = 0; i < cwd.size(); ++i) {
        if (i) out += '\\';
        out += cwd[i];
    }
    return kOk;
}

std::uint16_t ChangeDirectory(std::string_view path) {
    State& st = state();
    std::lock_guard lock(st.mu);
    HostPath hp;
    if (std::uint16_t e = ResolveLocked(st, path, hp)) return e;
    if (!hp.exists || !IsDirectory(hp.host)) return kPathNotFound;
    // The DOS path after "X:\" holds the names as found on disk.
    std::vector<std::string> names;
    std::string_view rest = std::string_view(hp.dos).substr(3);
    while (!rest.empty()) {
        auto cut = rest.find('\\');
        names.emplace_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    }
    st.drives[hp.drive].cwd = std::move(names);
    return kOk;
}

std::uint16_t Resolve(std::string_view path, HostPath& out) {
    State& st = state();
    std::lock_guard lock(st.mu);
    return ResolveLocked(st, path, out);
}

NameCacheScope::NameCacheScope() {
    State& st = state();
    std::lock_guard lock(st.mu);
    ++st.names.scopes;
}

NameCacheScope::~NameCacheScope() {
    State& st = state();
    std::lock_guard lock(st.mu);
    if (--st.names.scopes == 0) st.names.directories.clear();
}

void ForgetNames(const fs::path& host_dir) {
    State& st = state();
    std::lock_guard lock(st.mu);
    st.names.Forget(host_dir);
}

}  // namespace merok::kernel::dos
