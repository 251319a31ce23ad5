// Atom tables.
#include "platform/user/atoms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/ansi.h"
#include "platform/kernel/task.h"
#include "platform/user/window_class.h"

namespace merok::user {
namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr std::size_t kMaxAtomName = 255;

struct Entry {
    std::string name;
    int count = 0;
};

struct AtomTable {
    std::vector<Entry> entries;  // index = atom - 0xC000; a count of 0 is a free entry
};

// Guards both the global table and the map of local ones. The exported functions lock it; the
// helpers below expect it to be held.
std::mutex g_mu;
AtomTable g_global;
std::map<kernel::HTASK, AtomTable> g_local;

// An integer atom given as MAKEINTATOM or "#123"; 0 when the name is not one.
ATOM IntegerAtom(const char* name, bool* is_integer) {
    *is_integer = true;
    // Such a name is a number in pointer form and must not be read through, so this test comes
    // before name[0].
    if (IsIntAtom(name)) {
        auto n = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        // A number out of range gives 0 with is_integer still true, so callers answer 0 and do not
        // look for a string.
        return n <= kMaxIntAtom ? n : 0;
    }
    if (name[0] != '#') {
        *is_integer = false;
        return 0;
    }
    // "#123" builds 1, 12, 123. A bare "#" or a name such as "#12a" answers 0 and is not stored as
    // a string.
    unsigned long v = 0;
    const char* p = name + 1;
    if (!*p) return 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + static_cast<unsigned long>(*p - '0');
        // Checked at each digit, so v never exceeds 491519 and a long run of digits cannot
        // overflow it.
        if (v > kMaxIntAtom) return 0;
    }
    return static_cast<ATOM>(v);
}

ATOM Find(AtomTable& t, const char* name) {
    for (std::size_t i = 0; i < t.entries.size(); ++i)
        if (t.entries[i].count > 0 && kernel::lstrcmpi(t.entries[i].name.c_str(), name) == 0)
            return static_cast<ATOM>(kFirstStringAtom + i);
    return 0;
}

ATOM Add(AtomTable& t, const char* name) {
    bool integer = false;
    if (!name) return 0;
    ATOM n = IntegerAtom(name, &integer);
    if (integer) return n;
    if (!*name || std::strlen(name) > kMaxAtomName) return 0;
    // Adding "Edit" and then "EDIT" gives one atom with a count of 2, and the first spelling is
    // kept.
    if (ATOM a = Find(t, name)) {
        ++t.entries[a - kFirstStringAtom].count;
        return a;
    }
    // Free entries are used again, so the atom of a deleted name can later stand for another name.
    auto free_entry = std::find_if(t.entries.begin(), t.entries.end(),
                                   [](const Entry& e) { return e.count == 0; });
    // With no free entry this is the current size, which is the index of the entry appended below.
    std::size_t index = static_cast<std::size_t>(free_entry - t.entries.begin());
    if (free_entry == t.entries.end()) {
        // The limit is 0x4000 entries, which makes 0xFFFF the last atom.
        if (t.entries.size() >= 0x10000u - kFirstStringAtom) return 0;
        t.entries.emplace_back();
    }
    t.entries[index] = Entry{name, 1};
    return static_cast<ATOM>(kFirstStringAtom + index);
}

ATOM FindIn(AtomTable& t, const char* name) {
    bool integer = false;
    if (!name) return 0;
    ATOM n = IntegerAtom(name, &integer);
    return integer ? n : Find(t, name);
}

ATOM Delete(AtomTable& t, ATOM atom) {
    if (atom < kFirstStringAtom) return 0;
    std::size_t index = atom - kFirstStringAtom;
    if (index >= t.entries.size() || t.entries[index].count == 0) return atom;
    // The entry is emptied but not erased: erasing it would shift the indexes, and so the atoms,
    // of the later names.
    if (--t.entries[index].count == 0) t.entries[index].name.clear();
    return 0;
}

UINT Name(AtomTable& t, ATOM atom, char* buffer, int size) {
    if (!buffer || size <= 0 || atom == 0) return 0;
    std::string name;
    if (atom < kFirstStringAtom) {
        if (atom > kMaxIntAtom) return 0;
        name = "#" + std::to_string(atom);
    } else {
        std::size_t index = atom - kFirstStringAtom;
        if (index >= t.entries.size() || t.entries[index].count == 0) return 0;
        name = t.entries[index].name;
    }
    // With size 4, "Edit" is copied as "Edi" and the answer is 3.
    std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

// Makes an empty table at a task's first call, even when that call only looks up a name.
AtomTable& Local() {
    return g_local[kernel::GetCurrentTask()];
}

}  // namespace

ATOM GlobalAddAtom(const char* name) {
    std::lock_guard lock(g_mu);
    return Add(g_global, name);
}
ATOM GlobalFindAtom(const char* name) {
    std::lock_guard lock(g_mu);
    return FindIn(g_global, name);
}
ATOM GlobalDeleteAtom(ATOM atom) {
    std::lock_guard lock(g_mu);
    return Delete(g_global, atom);
}
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
    std::lock_guard lock(g_mu);
    return Name(g_global, atom, buffer, size);
}

ATOM AddAtom(const char* name) {
    std::lock_guard lock(g_mu);
    return Add(Local(), name);
}
ATOM FindAtom(const char* name) {
    std::lock_guard lock(g_mu);
    return FindIn(Local(), name);
}
ATOM DeleteAtom(ATOM atom) {
    std::lock_guard lock(g_mu);
    return Delete(Local(), atom);
}
UINT GetAtomName(ATOM atom, char* buffer, int size) {
    std::lock_guard lock(g_mu);
    return Name(Local(), atom, buffer, size);
}

}  // namespace merok::user
