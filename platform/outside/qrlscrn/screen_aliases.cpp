// The alias tables of the screens, kept by the module beside each screen.
#include <map>
#include <mutex>
#include <string>

#include "platform/outside/qrlscrn/qrlscrn.h"

namespace {

struct AliasEntry {
    std::uint16_t kind;
    std::string name;
};

// One lock covers the aliases of all screens. The tables are keyed by the record's address, so
// ScreenFreeAliases must run before that address can serve another screen.
struct Tables {
    std::mutex lock;
    std::map<const ScreenRecord*, std::map<std::uint32_t, AliasEntry>> screens;
};

Tables& tables() {
    static Tables t;
    return t;
}

}  // namespace

extern "C" {

// Only proposes an id; ScreenAddAlias is what stores it. It is one past the highest in use, so 1,
// 2 and 7 give 8. Past the largest 32-bit value the sum wraps to 0, and the loop then takes the
// lowest free id from 1 up.
std::uint32_t ScreenNewAliasId(ScreenRecord* screen) {
    if (!screen) return 0;
    std::lock_guard g(tables().lock);
    auto& table = tables().screens[screen];
    std::uint32_t id = table.empty() ? 1 : table.rbegin()->first + 1;
    while (id == 0 || table.count(id)) ++id;
    return id;
}

std::uint8_t ScreenAddAlias(ScreenRecord* screen, std::uint32_t id, std::uint16_t kind,
                            const char* name) {
    if (!screen || id == 0 || !name) return 0;
    std::lock_guard g(tables().lock);
    // emplace leaves an id that is already there untouched, and the answer is then 0.
    return tables().screens[screen].emplace(id, AliasEntry{kind, name}).second ? 1 : 0;
}

std::uint8_t ScreenRenameAlias(ScreenRecord* screen, std::uint32_t id, const char* name) {
    if (!screen || !name) return 0;
    std::lock_guard g(tables().lock);
    auto s = tables().screens.find(screen);
    if (s == tables().screens.end()) return 0;
    auto e = s->second.find(id);
    if (e == s->second.end()) return 0;
    e->second.name = name;
    return 1;
}

std::uint8_t ScreenFindAlias(ScreenRecord* screen, std::uint32_t id, const char** name) {
    std::lock_guard g(tables().lock);
    auto s = tables().screens.find(screen);
    if (s == tables().screens.end()) return 0;
    auto e = s->second.find(id);
    if (e == s->second.end()) return 0;
    // The pointer leads into the stored string, so it holds only until the alias is renamed or the
    // table freed.
    if (name) *name = e->second.name.c_str();
    return 1;
}

void ScreenFreeAliases(ScreenRecord* screen) {
    std::lock_guard g(tables().lock);
    tables().screens.erase(screen);
}

}  // extern "C"
