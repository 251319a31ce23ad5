// The ZSI exports that name, find, list, inspect and unload modules.
#include <cstring>

#include "script/core/symbol_records.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/live_handles.h"
#include "script/runtime/interpreter/variable_access.h"
#include "script/runtime/objects/host_registration.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// Serves a host's questions about modules: it finds, renames and unloads them, looks up procedures
// and types by name, describes a procedure's signature and lists the loaded modules or the USE
// links between them. Both kinds of list use this record and one handle table, and the use flag
// keeps their next calls apart. Records hold modules by handle and symbols by offset, resolved
// again at each call, because the host may unload a module between calls. Offset 0 ends a chain,
// and chain walks have a step limit or a bounds check against damaged links.
struct ModuleEnum {
    ScriptSession* session = nullptr;
    ZSIMODULE next = 0;  // next module to deliver (by handle: it may go meanwhile)
    std::size_t index = 0;
    // USE enumerations: the module whose links are followed and the next link.
    bool use = false;
    // 1 lists the modules this one uses, 2 the modules that use it.
    std::uint16_t direction = 1;
    // Direction 1 stays in the starting module's block; direction 2 moves to another user's block
    // with each step.
    ZSIMODULE current = 0;    // module whose symbol block holds the next entry
    std::uint16_t entry = 0;  // offset of the next UseEntry there
};

LiveHandles<ModuleEnum>& Enums() {
    static LiveHandles<ModuleEnum> table;
    return table;
}

// The enumeration when it is one of the session's.
ModuleEnum* EnumOf(ZSIENUM h, const ScriptSession* s) {
    return h && s ? Enums().get_if(h, [&](const ModuleEnum& e) { return e.session == s; })
                  : nullptr;
}

// Hands out a new enumeration record; 12 when it cannot be made.
template <class Fill>
ZSISTATUS NewEnum(ZSIENUM* out, Fill&& fill) {
    auto* e = new (std::nothrow) ModuleEnum{};
    if (!e) return ZSI_S_NOMEMORY;
    // The record is filled before it enters the table, so a handle does not stand for one without
    // its session.
    fill(*e);
    *out = Enums().add(e);
    // Without a handle the host could not end the enumeration, so the record is freed here.
    if (!*out) {
        delete e;
        return ZSI_S_NOMEMORY;
    }
    return ZSI_S_OK;
}

// UseEntry fields, 14 bytes in the symbol block.
namespace use {
// An entry sits on two chains. kNext links the uses of the module that holds it and stays in one
// block. kNextUser and kNextUserEntry link the users of the module it names; the next of those
// lies in another module's block, so it takes a module and an offset.
[[maybe_unused]] constexpr std::size_t kNext = 0, kName = 2, kModule = 4, kNextUser = 8,
                                       kNextUserEntry = 12, kSize = 14;
}

// A read that would pass the used part gives 0, which callers take as no link: with 100 bytes in
// use, offset 96 is read and 97 is not.
std::uint32_t U32(const ScriptModule& m, std::size_t off) {
    return off + 4 > m.symbols.used ? 0 : m.symbols.u32(static_cast<std::uint32_t>(off));
}

// Same rule for two bytes. FindInTable relies on the 0 to end its walk when a next link lies
// outside the block.
std::uint16_t U16(const ScriptModule& m, std::size_t off) {
    return off + 2 > m.symbols.used ? 0 : m.symbols.u16(static_cast<std::uint32_t>(off));
}

// Looks a name up among the records of a symbol table, case-blind; 0 when absent.
std::uint16_t FindInTable(const ScriptModule& m, int table, std::string_view name,
                          bool procedures_only) {
    // A name of 128 characters or more counts as absent without a search.
    if (name.size() >= 128) return 0;
    SymbolBlock sb = SymbolsOf(m);
    // Bounds the walk, so a chain that loops back ends after 65535 records.
    std::uint16_t guard = 0;
    for (std::uint16_t s = TableFirst(m, table); s && guard < 0xFFFF;
         ++guard, s = U16(m, s + sym::kNextDecl)) {
        // A record whose name field would pass the used part ends the search.
        if (s + sym::kName + 2 > m.symbols.used) return 0;
        // Procedures share their table with other records, so a variable of the same name must not
        // match. The continue still runs the loop's step to the next record.
        if (procedures_only) {
            std::uint8_t k = sb.kind(s);
            if (k != kSymFunction && k != kSymSub && k != kSymProperty && k != kSymExternal &&
                k != kSymHostMethod)
                continue;
        }
        if (SameName(NameText(m, U16(m, s + sym::kName)), name)) return s;
    }
    return 0;
}

// kSymHostProperty is left out, so ZSIMODULEPROCINFO answers ZSI_S_NOTAVAILABLE for it.
bool IsProcedureKind(std::uint8_t k) {
    return k == kSymFunction || k == kSymSub || k == kSymProperty || k == kSymExternal ||
           k == kSymHostMethod;
}

}  // namespace

extern "C" {

uint32_t ZSIMODULEREFCONGET(ZSISESSION h, ZSIMODULE mh) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    // 0 also answers a handle that does not resolve, so the host cannot tell that from a stored 0.
    return m ? m->reference_value : 0;
}

uint32_t ZSIMODULEREFCONSET(ZSISESSION h, ZSIMODULE mh, uint32_t value) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    // The previous value is returned, which lets a host put it back later.
    return m ? std::exchange(m->reference_value, value) : 0;
}

const char* ZSIMODULENAMEPTR(ZSISESSION h, ZSIMODULE mh) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    // This is the module's own text, not a copy, so the host must not hold it across a rename or
    // an unload.
    return m ? m->Name().data() : nullptr;
}

ZSISTATUS ZSIMODULESETNAME(ZSISESSION h, ZSIMODULE mh, const char* name) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    if (!m || !name) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        SetModuleName(*m, name);
        return ZSI_S_OK;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

ZSIMODULE ZSIMODULEFIND(ZSISESSION h, const char* name) {
    ScriptSession* s = SessionOf(h);
    if (!s || !name) return 0;
    ScriptModule* m = FindModuleByName(*s, name);
    return m ? m->id() : 0;
}

ZSISTATUS ZSIMODULEUNLOAD(ZSISESSION h, ZSIMODULE mh) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    // Handle 0 means nothing to unload and succeeds, while another handle that does not resolve is
    // an error.
    if (!mh) return ZSI_S_OK;
    ScriptModule* m = ModuleOf(*s, mh);
    if (!m) return ZSI_S_BADARG;
    try {
        UnloadModule(*s, m);
        return ZSI_S_OK;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

ZSISTATUS ZSIMODULEUNLOADBYNAME(ZSISESSION h, const char* name) {
    ScriptSession* s = SessionOf(h);
    if (!s || !name) return SessionRefusal(h, ZSI_S_BADARG);
    ScriptModule* m = FindModuleByName(*s, name);
    // An absent name counts as success, since no module of that name is left to unload.
    return m ? ZSIMODULEUNLOAD(h, m->id()) : ZSISTATUS{ZSI_S_OK};
}

ZSISTATUS ZSIMODULEENUMBEGIN(ZSISESSION h, ZSIENUM* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out) return SessionRefusal(h, ZSI_S_BADARG);
    return NewEnum(out, [&](ModuleEnum& e) {
        e.session = s;
        // The walk starts at the head of the loaded list; with an empty list next is 0 and the
        // first next call reports the end.
        e.next = s->lists.loaded ? s->lists.loaded->id() : 0;
    });
}

ZSISTATUS ZSIMODULEENUMNEXT(ZSISESSION h, ZSIENUM eh, ZSIMODULEENUMENTRY* entry) {
    ScriptSession* s = SessionOf(h);
    ModuleEnum* e = EnumOf(eh, s);
    // A USE enumeration is refused here, because it does not fill the next field this call
    // follows.
    if (!e || e->use || !entry) return SessionRefusal(h, ZSI_S_BADARG);
    ScriptModule* m = ModuleOf(*s, e->next);
    // The module was named by the previous call and may have been unloaded since; the walk then
    // ends.
    if (!m || !IsLoadedModule(*s, m)) return ZSI_S_ENUMEND;
    entry->module = m->id();
    entry->name = m->Name().data();
    // The successor is noted before the host sees this module, so the host may unload the module
    // it has just been given and go on.
    e->next = m->session_next ? m->session_next->id() : 0;
    return ZSI_S_OK;
}

ZSISTATUS ZSIMODULEENUMEND(ZSISESSION h, ZSIENUM eh) {
    if (ModuleEnum* e = EnumOf(eh, SessionOf(h))) {
        // Both kinds of enumeration end here, as they share the table and the record type.
        Enums().remove(eh);
        delete e;
        return ZSI_S_OK;
    }
    return SessionRefusal(h, ZSI_S_OK);
}

ZSISTATUS ZSIMODULEPROCFIND(ZSISESSION h, ZSIMODULE mh, const char* name, uint16_t* symbol) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    if (!m || !IsKnownModule(*s, m)) return SessionRefusal(h, ZSI_S_NOTAVAILABLE);
    if (!name || !symbol) return ZSI_S_BADARG;
    try {
        // Table 0 is searched with the procedure filter on, so a variable of that name is passed
        // over.
        std::uint16_t found = FindInTable(*m, 0, name, true);
        if (!found) return ZSI_S_NOTFOUND;
        *symbol = found;
        return ZSI_S_OK;
    } catch (...) {
        // An exception during the search is reported like a missing name.
        return ZSI_S_NOTFOUND;
    }
}

ZSISTATUS ZSIMODULETYPEFIND(ZSISESSION h, ZSIMODULE* mh, uint16_t flags, const char* name,
                            uint16_t* symbol) {
    ScriptSession* s = SessionOf(h);
    if (!s || !mh || !name || !symbol) return SessionRefusal(h, ZSI_S_BADARG);
    // Bit 0x8000 makes a type without the public flag count as not found.
    bool public_only = flags & 0x8000;
    auto search = [&](ScriptModule& m) -> std::uint16_t {
        std::uint16_t found = FindInTable(m, 2, name, false);
        if (found && public_only && !(SymbolsOf(m).flags(found) & kSymFlagPublic)) return 0;
        return found;
    };
    try {
        // With bit 2 the loaded modules are searched in list order, the first match wins and mh is
        // only an output. Without it mh names the one module to search and is left unchanged.
        if (flags & 2) {
            for (ScriptModule* m = s->lists.loaded; m; m = m->session_next) {
                if (std::uint16_t found = search(*m)) {
                    *mh = m->id();
                    *symbol = found;
                    return ZSI_S_OK;
                }
            }
            return ZSI_S_NOTFOUND;
        }
        ScriptModule* m = ModuleOf(*s, *mh);
        if (!m) return ZSI_S_NOTFOUND;
        std::uint16_t found = search(*m);
        if (!found) return ZSI_S_NOTFOUND;
        *symbol = found;
        return ZSI_S_OK;
    } catch (...) {
        return ZSI_S_NOTFOUND;
    }
}

ZSISTATUS ZSIMODULEPROCINFO(ZSISESSION h, ZSIMODULE mh, uint16_t symbol, ZSIPROCINFO* info) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    if (!m || !info) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        SymbolBlock sb = SymbolsOf(*m);
        // A full procedure record must lie inside the used part of the block. External procedures
        // and host methods are exempt from this size test.
        if (symbol + sym::kProcedureSize > m->symbols.used && sb.kind(symbol) != kSymExternal &&
            sb.kind(symbol) != kSymHostMethod)
            return ZSI_S_NOTAVAILABLE;
        std::uint8_t kind = sb.kind(symbol), flags = sb.flags(symbol);
        if (!IsProcedureKind(kind)) return ZSI_S_NOTAVAILABLE;
        // Work starts from a copy of the host's record. Fields not set below, such as
        // property_part for anything but a property, keep what the host had there, and an
        // exception leaves the record untouched.
        ZSIPROCINFO out = *info;
        // The pointer leads to the module's name text, so it must not be used after the module is
        // unloaded.
        out.name = NameText(*m, sb.u16(symbol + sym::kName)).data();
        out.module = m->id();
        out.symbol = symbol;
        if (kind == kSymProperty)
            out.property_part = static_cast<std::uint16_t>(symbol + sym::kProcedureSize);
        std::uint8_t high = 0;
        std::memset(out.types, 0, sizeof out.types);
        int n = 0;
        auto add = [&](std::uint16_t t, std::uint16_t x) {
            // The table takes 30 entries, for instance a result and 29 parameters. Further ones
            // are dropped, while entry_count still tells params + 1, so a reader must stop at 30.
            if (n >= 30) return;
            std::uint16_t type = t, second = 0;
            // Bit 0x0800 is set aside to compare the type and put back at the end: 0x0A09 is
            // matched as 0x0209, becomes 0x8209 and is stored as 0x8A09.
            const std::uint16_t base = t & ~0x0800;
            // The second word is kept for the types tested here; for others it stays 0, whatever
            // was passed in.
            if (base == 0x109 || base == 0x409) {
                second = x;
            } else if (base == 0x209) {
                // A host class by its symbol here: the host knows it by its class id.
                const HostClassInfo* cls = HostClassOf(*s, *m, x);
                type = 0x8209, second = cls ? cls->classId : 0;
            } else if (base == 0x8209) {
                type = 0x8209, second = x;  // already a class id (a class of another module)
            } else if (base == 0x1006) {
                type = 0x1006, second = x;
            }
            if (t & 0x0800) type |= 0x0800;
            out.types[n++] = ZSITYPEENTRY{type, second};
        };
        if (kind == kSymFunction || kind == kSymSub || kind == kSymProperty) {
            // 1 is a function, 0 a sub and 2 a property; this becomes the high byte of kind_word.
            high = kind == kSymFunction ? 1 : kind == kSymSub ? 0 : 2;
            std::uint16_t p = sb.u16(symbol + sym::kLocalFirst);
            std::uint16_t params = sb.u16(symbol + sym::kParamCount);
            if (kind == kSymFunction) {
                // Entry 0 is the function's result, so its first parameter lands in entry 1.
                add(sb.u16(symbol + sym::kTypeWord), sb.u16(symbol + sym::kTypeWord + 2));
                out.types[0].type |= 0x0800;
                // A function's first local record is passed over, and its parameters begin with
                // the one after it.
                if (p) p = sb.u16(p + sym::kNextDecl);
            } else if (kind == kSymSub) {
                // A sub fills entry 0 as well, which keeps its parameters at the same places as a
                // function's.
                out.types[n++] = ZSITYPEENTRY{10, 0};
            }
            // A plain parameter's record ends before the second word: read it only where it
            // is (the last parameter may close the symbol block).
            for (std::uint16_t i = 0; i < params && p; ++i, p = sb.u16(p + sym::kNextDecl)) {
                const std::uint16_t tw = sb.u16(p + sym::kTypeWord);
                add(tw, CarriesSecondWord(tw) ? sb.u16(p + sym::kSecondWord) : 0);
            }
            // One more than the parameters, for entry 0: three parameters give 4.
            out.entry_count = static_cast<std::uint16_t>(params + 1);
        } else {
            // Registered and external procedures, product methods: their compact type list,
            // the result and one entry per argument (+20 counts words, not entries).
            const std::uint16_t params = sb.u16(symbol + sym::kExternalParams);
            bool result = false;
            TypeEntry e;
            // The limit is inclusive because entry 0 is the result: two parameters read entries 0,
            // 1 and 2. A list that ends early stops the loop.
            for (std::uint16_t i = 0; i <= params && TypeListEntry(*m, symbol, i, e); ++i) {
                if (i == 0) result = (e.type & 0xFF) != kDtNoResult;
                add(e.type, e.second);
            }
            out.entry_count = static_cast<std::uint16_t>(params + 1);
            // A host method gives 4 and other kinds here 8, plus 1 with a result: an external
            // procedure that returns a value gives 9.
            high = static_cast<std::uint8_t>((kind == kSymHostMethod ? 4 : 8) + (result ? 1 : 0));
        }
        if (flags & 0x80) high = 255;
        // Flags fill the low byte and the kind number the high one: a function with flags 0x01
        // gives 0x0101.
        out.kind_word = static_cast<std::uint16_t>(flags | (high << 8));
        *info = out;
        return ZSI_S_OK;
    } catch (...) {
        return ZSI_S_NOTAVAILABLE;
    }
}

ZSISTATUS ZSIMODULEUSEENUMBEGIN(ZSISESSION h, ZSIMODULE mh, ZSIENUM* out, uint16_t direction) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, mh) : nullptr;
    // This test stands apart from the others because the handle is cleared next; a call refused
    // after that leaves the host with 0.
    if (!out) return ZSI_S_BADARG;
    *out = 0;
    if (!m || (direction != 1 && direction != 2)) return SessionRefusal(h, ZSI_S_BADARG);
    return NewEnum(out, [&](ModuleEnum& e) {
        e.session = s;
        e.use = true;
        e.direction = direction;
        // Direction 1 begins at the module's own list of uses. Direction 2 begins in the block of
        // its first user, and with no user current is 0, so the first next call finds nothing.
        e.current = direction == 1 ? m->id() : m->first_user ? m->first_user->id() : 0;
        e.entry = direction == 1 ? m->use_list : m->first_user_entry;
    });
}

ZSISTATUS ZSIMODULEUSEENUMNEXT(ZSISESSION h, ZSIENUM eh, ZSIMODULEENUMENTRY* entry) {
    ScriptSession* s = SessionOf(h);
    ModuleEnum* e = EnumOf(eh, s);
    if (!e || !e->use || !entry) return SessionRefusal(h, ZSI_S_ENUMEND);
    // One call may pass over several entries that are not linked, and the limit of 4096 keeps a
    // looping chain from holding it here.
    for (int guard = 0; guard < 4096; ++guard) {
        ScriptModule* holder = ModuleOf(*s, e->current);
        // The whole 14-byte entry must lie in the used part: with 100 bytes in use an entry at 86
        // is read, and one at 87 ends the walk.
        if (!holder || !e->entry || e->entry + use::kSize > holder->symbols.used)
            return ZSI_S_ENUMEND;
        std::uint16_t at = e->entry;
        ScriptModule* deliver;
        if (e->direction == 1) {
            deliver = ModuleOf(*s, U32(*holder, at + use::kModule));
            // The position moves on before the link is tested, so the continue below goes to the
            // next entry and not to this one again.
            e->entry = U16(*holder, at + use::kNext);
            if (!deliver) continue;  // not linked yet
        } else {
            // The block that holds the entry belongs to the user, so the holder itself is
            // delivered. The next user lies in another block, so module and offset move together,
            // both read from the old entry at the saved offset.
            deliver = holder;
            e->current = U32(*holder, at + use::kNextUser);
            e->entry = U16(*holder, at + use::kNextUserEntry);
        }
        entry->module = deliver->id();
        entry->name = deliver->Name().data();
        return ZSI_S_OK;
    }
    return ZSI_S_ENUMEND;
}

ZSISTATUS ZSIMODULEUSEENUMEND(ZSISESSION h, ZSIENUM eh) {
    // Shares the end call of the module list, which does not look at the use flag.
    return ZSIMODULEENUMEND(h, eh);
}

}  // extern "C"
