/*
 * Maintains the links between a module and the modules it uses, and searches PUBLIC names along
 * them. Each link is one entry in the using module's symbol block that sits on two lists: the
 * user's own USE list, and a users list that starts in the used module and crosses from one user's
 * block to the next by module id. Linking and unlinking must keep both in step, so an entry leaves
 * the users list before its module field is overwritten. Name searches go depth first through the
 * USE lists, then optionally through the session's visible modules.
 */
#include "script/core/use_graph.h"

#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"

#include <algorithm>
#include <vector>

namespace merok::script {

namespace {

// Bounded walk of a USE list (the block may come from a file).
template <class F>
void ForEachUseEntry(const ScriptModule& m, F&& f) {
    // Entries are 14 bytes, so used / 14 + 1 steps reach the end of any intact list and stop a
    // circular one. The callback ends the walk early by returning true.
    std::uint32_t steps = m.symbols.used / kUseEntrySize + 1;
    for (std::uint16_t e = m.use_list; e && steps--; e = m.symbols.u16(e + kUseEntryNext))
        if (f(e)) return;
}

ScriptModule* UsedModule(const ScriptModule& m, std::uint16_t entry) {
    return ModuleById(m.symbols.u32(entry + kUseEntryModule));
}

// A position in a users list. The entry offset has meaning only inside that module's symbol block,
// so the two travel together.
struct UserLink {
    ScriptModule* module;
    std::uint16_t entry;
};

UserLink NextUser(const UserLink& at) {
    const ModuleBlock& s = at.module->symbols;
    return {ModuleById(s.u32(at.entry + kUseEntryNextUser)),
            s.u16(at.entry + kUseEntryNextUserEntry)};
}

}  // namespace

std::uint16_t FindUseEntry(std::uint16_t name_offset, const ScriptModule& module) {
    std::uint16_t found = 0;
    ForEachUseEntry(module, [&](std::uint16_t e) {
        if (module.symbols.u16(e + kUseEntryName) != name_offset) return false;
        found = e;
        return true;
    });
    return found;
}

// A new entry goes to the front of the USE list with no module set; AddUseLink binds it later.
std::uint16_t FindOrAddUseEntry(std::uint16_t name_offset, ScriptModule& module) {
    if (std::uint16_t e = FindUseEntry(name_offset, module)) return e;
    std::uint16_t e = ReserveSymbolSpace(kUseEntrySize, module);
    ModuleBlock& s = module.symbols;
    s.set_u16(e + kUseEntryNext, module.use_list);
    s.set_u16(e + kUseEntryName, name_offset);
    s.set_u32(e + kUseEntryModule, 0);
    s.set_u32(e + kUseEntryNextUser, 0);
    s.set_u16(e + kUseEntryNextUserEntry, 0);
    module.use_list = e;
    return e;
}

// The used module's name is interned in the user's pool first, because USE entries identify
// modules by an offset into that pool.
std::uint16_t AddUseLink(ScriptModule& used, ScriptModule& user) {
    std::string_view name = used.Name();
    std::uint16_t name_offset = 0;
    InternName(name.data(), static_cast<std::uint16_t>(name.size()), HashName(name), name_offset,
               user.names);
    std::uint16_t e = FindOrAddUseEntry(name_offset, user);
    ModuleBlock& s = user.symbols;
    // Chaining an entry that is already linked would make it its own successor when it is the
    // list's head, so a repeated call returns here.
    if (s.u32(e + kUseEntryModule) == used.id()) return e;
    // The entry may still be bound to another module of the same name. RemoveUser follows the
    // entry's next-user fields, so it has to run before they are overwritten below.
    if (ScriptModule* old = UsedModule(user, e)) RemoveUser(user, *old);
    s.set_u32(e + kUseEntryModule, used.id());
    s.set_u32(e + kUseEntryNextUser, used.first_user ? used.first_user->id() : 0);
    s.set_u16(e + kUseEntryNextUserEntry, used.first_user_entry);
    used.first_user = &user;
    used.first_user_entry = e;
    return e;
}

// Walks the users list with a trailing predecessor and takes out the first entry that belongs to
// the user. If the user is not on the list, nothing changes. The entry's module field is left as
// it is; callers reset or replace it.
void RemoveUser(ScriptModule& user, ScriptModule& used) {
    UserLink prev{nullptr, 0};
    UserLink cur{used.first_user, used.first_user_entry};
    for (int guard = 0x10000; cur.module && guard--; prev = cur, cur = NextUser(cur)) {
        if (cur.module != &user) continue;
        UserLink next = NextUser(cur);
        // With no predecessor the entry was the head, which lives in the used module's own fields
        // instead of in another entry.
        if (!prev.module) {
            used.first_user = next.module;
            used.first_user_entry = next.entry;
        } else {
            prev.module->symbols.set_u32(prev.entry + kUseEntryNextUser,
                                         next.module ? next.module->id() : 0);
            prev.module->symbols.set_u16(prev.entry + kUseEntryNextUserEntry, next.entry);
        }
        user.symbols.set_u32(cur.entry + kUseEntryNextUser, 0);
        user.symbols.set_u16(cur.entry + kUseEntryNextUserEntry, 0);
        return;
    }
}

void DropUsers(ScriptModule& module) {
    UserLink cur{module.first_user, module.first_user_entry};
    for (int guard = 0x10000; cur.module && guard--;) {
        // The successor is read before the entry is cleared, since clearing wipes the fields that
        // lead to it.
        UserLink next = NextUser(cur);
        ModuleBlock& s = cur.module->symbols;
        s.set_u32(cur.entry + kUseEntryModule, 0);
        s.set_u32(cur.entry + kUseEntryNextUser, 0);
        s.set_u16(cur.entry + kUseEntryNextUserEntry, 0);
        // References resolved through this entry hold offsets into the module being dropped, so
        // they must be unresolved along with the link.
        ClearReferencesThrough(cur.entry, *cur.module);
        cur = next;
    }
    module.first_user = nullptr;
    module.first_user_entry = 0;
}

void DropUsedLinks(ScriptModule& module) {
    ForEachUseEntry(module, [&](std::uint16_t e) {
        // RemoveUser finds its place through the entry's users-list fields and touches no USE
        // link, so the surrounding walk can go on.
        if (ScriptModule* used = UsedModule(module, e)) RemoveUser(module, *used);
        module.symbols.set_u32(e + kUseEntryModule, 0);
        return false;
    });
}

void ClearReferencesThrough(std::uint16_t entry, ScriptModule& module) {
    for (int table : {1, 3})
        ForEachSymbol(module, TableRef::Module(table), [&](std::uint16_t rec) {
            // The prefix lies at rec - 4 and rec - 2; for a record at 40 the use entry is read at
            // 36 and the resolved offset at 38. An offset below 4 has no room for a prefix and
            // would wrap below zero.
            if (rec >= 4 && module.symbols.u16(rec - 4u) == entry) ClearReference(rec, module);
        });
}

// Zeroing the resolved offset marks the reference unresolved; the use entry in front of it stays,
// so the link can be resolved again through the same entry.
void ClearReference(std::uint16_t rec, ScriptModule& module) {
    module.symbols.set_u16(rec - 2u, 0);
    // A class reference's member references were bound in the same defining module.
    if (SymbolKind(module, rec) != kSymClass) return;
    ForEachSymbol(module, TableRef::InBlock(static_cast<std::uint16_t>(rec + sym::kMemberTable)),
                  [&](std::uint16_t member) {
                      if (member >= 4) module.symbols.set_u16(member - 2u, 0);
                  });
}

namespace {

// The search with a guard against revisiting a module: the graph is kept acyclic by the USE
// loader, but a module reached on two paths need not be searched twice.
int Search(NameQuery& q, ScriptModule& m, std::vector<const ScriptModule*>& seen) {
    // On entry q.module names a module to leave out, and its USE list is skipped with it. A hit
    // overwrites this field with the defining module.
    if (&m == q.module) return 0;
    if (std::find(seen.begin(), seen.end(), &m) != seen.end()) return 0;
    seen.push_back(&m);
    if (q.flags & kSearchSelf) {
        // Each module has its own name pool, so the text is looked up again here. A name missing
        // from the pool cannot belong to any of the module's records.
        std::uint16_t name = FindName(q.name, m.names);
        if (name != kNoName) {
            TableRef table = TableRef::Module(q.flags & kSearchTypes ? 2 : 0);
            std::uint16_t rec = FindSymbol(m, q.hash, name, table);
            if (rec && (SymbolFlags(m, rec) & kSymbolPublic)) {
                q.module = &m;
                q.offset = rec;
                return 1;
            }
        }
    }
    if (q.flags & kSearchUses) {
        // A search may start without the first module's own names, but the modules it uses must
        // offer theirs. The flag stays set in q, so a caller that reuses the query has to reset
        // its flags.
        q.flags |= kSearchSelf;
        int hit = 0;
        ForEachUseEntry(m, [&](std::uint16_t e) {
            ScriptModule* used = UsedModule(m, e);
            hit = used && Search(q, *used, seen);
            return hit != 0;
        });
        if (hit) return 1;
    }
    return 0;
}

}  // namespace

int SearchModuleForName(NameQuery& query, ScriptModule& module) {
    std::vector<const ScriptModule*> seen;
    return Search(query, module, seen);
}

// Returns an offset in the defining module, unless kSearchMakeKnown is set and the hit lies
// elsewhere; then it is whatever make_known answers for the asking module. In both cases found_in
// receives the defining module.
std::uint16_t FindNameInUseGraph(std::string_view name, std::uint16_t flags, ScriptModule& module,
                                 const MakeKnownProc& make_known, ScriptModule** found_in) {
    NameQuery q;
    q.name = name;
    q.hash = HashName(name);
    q.flags = flags;
    bool found = SearchModuleForName(q, module);
    if (!found && (flags & kSearchVisible) && module.lists) {
        int guard = 0x10000;
        for (ScriptModule* m = module.lists->visible; m && !found && guard--; m = m->global_next) {
            if (m == &module) continue;
            // The query is reset for each visible module because an earlier search may have added
            // flags to it.
            q.module = nullptr;
            q.flags = flags | kSearchSelf;  // a visible module's own names are the ones it offers
            found = SearchModuleForName(q, *m);
        }
    }
    if (!found) {
        if (found_in) *found_in = nullptr;
        return 0;
    }
    if (found_in) *found_in = q.module;
    if ((flags & kSearchMakeKnown) && make_known && q.module != &module)
        return make_known(module, *q.module, q.offset, q);
    return q.offset;
}

namespace {

// Whether any PUBLIC name of tables 0 and 2 of `owner` is PUBLIC in the graph of `target`.
bool AnyPublicNameIn(ScriptModule& owner, ScriptModule& target, ScriptModule* skip) {
    bool hit = false;
    for (int table : {0, 2}) {
        ForEachSymbol(owner, TableRef::Module(table), [&](std::uint16_t rec) {
            // ForEachSymbol cannot be stopped from its callback, so once a hit is recorded the
            // remaining records are passed over here.
            if (hit || !(SymbolFlags(owner, rec) & kSymbolPublic)) return;
            NameQuery q;
            q.module = skip;
            q.name = NameAt(owner.names, SymbolName(owner, rec));
            q.hash = HashName(q.name);
            q.flags = kSearchSelf | kSearchUses | kSearchVisible;
            hit = SearchModuleForName(q, target) != 0;
        });
        if (hit) return true;
    }
    return false;
}

// Checks m and, recursively, the modules it uses against the graph of a. The seen list keeps a
// module reached by two paths from being checked twice.
bool UsedNamesClash(ScriptModule& a, ScriptModule& m, std::vector<const ScriptModule*>& seen) {
    if (std::find(seen.begin(), seen.end(), &m) != seen.end()) return false;
    seen.push_back(&m);
    // m is skipped in the search because a may already use it, and its names would then clash with
    // themselves.
    if (AnyPublicNameIn(m, a, &m)) return true;
    bool hit = false;
    ForEachUseEntry(m, [&](std::uint16_t e) {
        ScriptModule* used = UsedModule(m, e);
        hit = used && UsedNamesClash(a, *used, seen);
        return hit;
    });
    return hit;
}

}  // namespace

bool HasPublicNameClash(ScriptModule& a, ScriptModule& b) {
    if (AnyPublicNameIn(a, b, nullptr)) return true;
    // Without a USE list, a's graph is a alone, and its names were already the source of the first
    // check.
    if (a.use_list == 0) return false;
    std::vector<const ScriptModule*> seen;
    return UsedNamesClash(a, b, seen);
}

}  // namespace merok::script
