// Directory searches with DOS wildcards and attribute masks.
#include <sys/stat.h>

#include <algorithm>

#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_state.h"

namespace merok::kernel::dos {
using namespace detail;

namespace {

// Eats pattern and name from the front in step; "*" and "?" recurse to try one reading and fall
// back to the next. "A?.TXT" matches "A.TXT": after "A" the "?" first takes the dot, which leaves
// ".TXT" against "TXT" and fails, then it stands for nothing and ".TXT" meets ".TXT".
bool Match(std::string_view p, std::string_view n) {
    while (!p.empty()) {
        char c = p.front();
        if (c == '*') {
            while (!p.empty() && p.front() == '*') p.remove_prefix(1);
            // k runs up to n.size() inclusive, so the star may take nothing or the whole rest; a
            // pattern that ends in a star succeeds at that last step.
            for (std::size_t k = 0; k <= n.size(); ++k)
                if (Match(p, n.substr(k))) return true;
            return false;
        }
        if (c == '?') {
            if (!n.empty() && Match(p.substr(1), n.substr(1))) return true;
            // "?" also stands for nothing at a dot or at the end of the name.
            if (n.empty() || n.front() == '.') {
                p.remove_prefix(1);
                continue;
            }
            return false;
        }
        if (c == '.' && n.empty()) {
            // A name without extension matches "." followed by wildcards only ("NAME.*").
            return p.find_first_not_of(".*?", 1) == std::string_view::npos;
        }
        if (n.empty() || AnsiLowerChar(static_cast<std::uint8_t>(c)) !=
                             AnsiLowerChar(static_cast<std::uint8_t>(n.front())))
            return false;
        p.remove_prefix(1);
        n.remove_prefix(1);
    }
    return n.empty();
}

bool HasWildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (name == "." || name == "..") return pattern == name;
    // "README." becomes "README" and so matches "README" but not "README.TXT". A lone "." is left
    // as it is by the size test.
    if (pattern.size() > 1 && pattern.back() == '.') {
        // A trailing dot asks for names without extension.
        if (name.find('.') != std::string_view::npos) return false;
        while (!pattern.empty() && pattern.back() == '.') pattern.remove_suffix(1);
    }
    return Match(pattern, name);
}

// Collects the whole result under the lock and lets Next hand it out entry by entry, so changes
// made to the directory after this call do not show in the search. Any failure leaves the state
// empty and out reset.
std::uint16_t FindState::First(std::string_view pattern, std::uint16_t attr_mask, FindEntry& out) {
    Clear();
    out = FindEntry{};
    std::size_t cut = pattern.find_last_of("\\/");
    std::string_view dir, name;
    if (cut != std::string_view::npos) {
        // The separator stays in dir: for "\*.*" dir must be "\", since an empty dir resolves to
        // the current directory. Likewise "C:*.TXT" keeps "C:" and searches the current directory
        // of C.
        dir = pattern.substr(0, cut + 1);
        name = pattern.substr(cut + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        dir = pattern.substr(0, 2);
        name = pattern.substr(2);
    } else {
        name = pattern;
    }
    if (name.empty()) return kPathNotFound;
    // Only volume labels asked for: there are none.
    if (attr_mask == kAttrVolume) return kNoMoreFiles;

    std::vector<FindEntry> found;
    {
        State& st = state();
        // ResolveLocked reads the drive map and may change the name cache, so the lock must be
        // held here.
        std::lock_guard lock(st.mu);
        HostPath hp;
        if (std::uint16_t e = ResolveLocked(st, dir, hp)) return e;
        struct stat sb;
        if (!hp.exists || ::stat(hp.host.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))
            return kPathNotFound;

        const std::uint8_t hidden_kinds = kAttrHidden | kAttrSystem | kAttrDirectory;
        auto consider = [&](const std::filesystem::path& host, std::string ansi) {
            if (!WildcardMatch(name, ansi)) return;
            struct stat es;
            // An entry that cannot be read, such as a link whose target is gone, is left out
            // without failing the search.
            if (::stat(host.c_str(), &es) != 0) return;
            std::uint8_t attr = AttributesOf(host, es, ansi);
            // A hidden, system or directory entry appears only when the mask names each of those
            // bits it has. A hidden directory (0x12) under mask 0x10 leaves 0x02 and is skipped;
            // read-only and archive bits do not exclude an entry.
            if (attr & hidden_kinds & ~attr_mask) return;
            FindEntry e;
            e.name = std::move(ansi);
            e.attr = attr;
            ToDosDateTime(es.st_mtime, e.date, e.time);
            // The entry holds 32 bits of size: a larger file reports 0, as directories do.
            e.size = S_ISREG(es.st_mode) && es.st_size <= 0xFFFFFFFF
                         ? static_cast<std::uint32_t>(es.st_size)
                         : 0;
            found.push_back(std::move(e));
        };
        std::error_code ec;
        std::filesystem::directory_iterator it(hp.host, ec);
        if (ec) return ErrorFromErrno(ec.value());
        for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
            std::string host_name = it->path().filename().string();
            std::string ansi = Utf8ToAnsi(host_name);
            if (AnsiToUtf8(ansi) != host_name) continue;  // not expressible in the code page
            consider(it->path(), std::move(ansi));
        }
        std::sort(found.begin(), found.end(), [](const FindEntry& a, const FindEntry& b) {
            return lstrcmpi(a.name.c_str(), b.name.c_str()) < 0;
        });
        // Below a drive's root every directory lists itself and its parent first.
        std::size_t before = found.size();
        // Both go through consider too, so they need a matching pattern and the directory bit in
        // the mask.
        if (!hp.is_root) {
            consider(hp.host, ".");
            consider(hp.host / "..", "..");
        }
        // The dot entries were appended after sorting; with before = 2, "A B . .." turns into ".
        // .. A B". When none was added, nothing moves.
        std::rotate(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(before),
                    found.end());
    }
    // A plain name that is missing is an error of its own, while a pattern without matches is just
    // an exhausted search.
    if (found.empty()) return HasWildcards(name) ? kNoMoreFiles : kFileNotFound;
    entries_ = std::move(found);
    return Next(out);
}

std::uint16_t FindState::Next(FindEntry& out) {
    if (next_ >= entries_.size()) {
        out = FindEntry{};
        return kNoMoreFiles;
    }
    out = entries_[next_++];
    return kOk;
}

}  // namespace merok::kernel::dos
