// ZSICONSTREGISTER, ZSIVARREGISTER, ZSIPROCREGISTER, ZSICLASSREGISTER and the default class.
//
// Every registration makes its symbols inside one attempt; when the target's symbol block or
// name pool is full, the attempt is undone and made once more in a fresh registry module
// ("Registry_<n>"), which then takes every later registration.
#include "script/runtime/objects/host_registration.h"

#include <cstring>
#include <string>
#include <vector>

#include "script/core/data_types.h"
#include "script/core/linker.h"
#include "script/core/name_pool.h"
#include "script/core/script_error.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"
#include "script/core/use_graph.h"
#include "script/runtime/calls/native_library.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi_register.h"

namespace merok::script {
namespace {

// Longest name a registration takes: UpperName accepts 40 characters and refuses 41.
constexpr std::size_t kMaxName = 40;
// Limit for one compacted type list, counted in 16-bit words with the result included.
// CompactTypes accepts 64 words and refuses more, so a procedure can have 63 one-word parameters
// beside a one-word result, or 31 two-word parameters beside a two-word result.
constexpr std::size_t kMaxTypeWords = 64;

// A failed attempt that a fresh registry module may repeat.
struct TargetFull {};
// A refusal that no retry changes (answered as it is).
struct Refused {
    ZSISTATUS status;
};

// Folds only the letters a to z; other bytes pass through unchanged and are not checked here. A
// null or empty name, or one over kMaxName, gives false, and the caller then refuses the
// registration.
bool UpperName(const char* name, std::string& out) {
    if (!name) return false;
    out.assign(name);
    if (out.empty() || out.size() > kMaxName) return false;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return true;
}

// The entry points ask this before they start an Attempt, with the name already in upper case, so
// a duplicate is answered before a record is made.
bool Visible(ScriptModule& target, const std::string& name, std::uint16_t flags) {
    return FindNameInUseGraph(name, flags, target) != 0;
}

// The counter moves on before the module exists, so a failed creation uses up its number: with
// registry_count at 2 the name is "Registry_2" and the next try gets "Registry_3". The
// registration target changes only after the module is created and on the visible list.
ScriptModule& CreateRegistryModule(ScriptSession& s) {
    std::string name = "Registry_" + std::to_string(s.registry_count++);
    ScriptModule* m = CreateModule(s, name);
    AddToVisibleList(s.lists, *m);
    s.registration_target = m;
    return *m;
}

bool OnVisibleList(ScriptSession& s, ScriptModule& m) {
    for (ScriptModule* p = s.lists.visible; p; p = p->global_next)
        if (p == &m) return true;
    return false;
}

// A new zero-filled record of n bytes in the symbol block.
std::uint16_t NewRecord(ScriptModule& m, std::uint16_t n) {
    // Attempt undoes a failed registration by lowering the used count, which leaves the old bytes
    // in place. Clearing the record here means that a field the caller doesn't set reads as 0,
    // which the class code relies on for "no library", "no constructor" and "end of the event
    // chain".
    const std::uint16_t at = ReserveSymbolSpace(n, m);
    for (std::uint16_t i = 0; i < n; ++i) m.symbols.set_u8(at + i, 0);
    return at;
}

// The hash comes back with the offset because Enter needs both: the hash to link the record, the
// offset to name it.
std::uint16_t Intern(ScriptModule& m, const std::string& upper, std::uint16_t& hash) {
    return InternNameUpper(upper, &hash, m.names);
}

// For texts that don't pass through UpperName: string constants and the entry names of libraries.
// The caller gives the length, so the text of a constant may contain zero bytes.
std::uint16_t InternText(ScriptModule& m, const char* text, std::size_t length) {
    std::uint16_t off = 0;
    InternName(text, static_cast<std::uint16_t>(length), HashName(text, length), off, m.names);
    return off;
}

// Puts a named record into a table: kind, flags, links and name.
void Enter(ScriptModule& m, std::uint16_t rec, std::uint16_t name, std::uint16_t hash,
           std::uint8_t kind, std::uint8_t flags, TableRef table) {
    AddSymbolRecord(m, rec, hash, kind, flags, table);
    SetSymbolName(m, rec, name);
}

// The host's type list, compacted: second words only where they count, objects of a class of
// the target module named by its symbol. self_id/self_symbol: the class being registered.
std::vector<std::uint16_t> CompactTypes(ScriptSession& s, ScriptModule& target,
                                        const ZSITYPEENTRY* types, std::size_t count,
                                        std::uint16_t self_id, std::uint16_t self_symbol) {
    // The result depends on the target module, because a class symbol is an offset that means
    // something only there. The list must therefore be built inside each attempt and not carried
    // over to a fresh registry module. A null types pointer gives one zero word per entry.
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t t = types ? types[i].type : 0;
        std::uint16_t x = types ? types[i].second : 0;
        // A class is named by its symbol when it lives in the target module and by its id
        // otherwise. With second word 7 and class 7 at offset 0x120 of the target, the words are
        // 0x0209, 0x120; with class 7 in another module they stay 0x8209, 7. A second word of 0
        // means the class being registered, whose entry in class_ids has no symbol yet, so its
        // symbol comes in as self_symbol.
        if (t == 0x8209) {
            std::uint16_t id = x ? x : self_id;
            std::uint16_t symbol = 0;
            if (id == self_id && self_symbol)
                symbol = self_symbol;
            else if (const ClassIdEntry* e = s.class_ids.lookup(id);
                     e && e->classSymbol && e->module == target.id())
                symbol = e->classSymbol;
            if (symbol)
                t = 0x0209, x = symbol;
            else
                x = id;
        }
        words.push_back(t);
        // The high byte of the type decides whether a second word follows. 0x8209 has 0x82, and
        // 0x82 & 0x17 is 2, so it takes two words; 0x0806 has 0x08, which gives 0, so it takes
        // one. A reader of the list must apply the same test to stay in step.
        if (((t >> 8) & 0x17) != 0) words.push_back(x);
        if (words.size() > kMaxTypeWords) throw Refused{ZSI_S_BADARG};
    }
    return words;
}

// Call kinds 1 and 2 hand results back in registers only.
bool ResultAllowed(std::uint16_t kind, std::uint16_t result, std::uint16_t second) {
    // These are registration kinds, one higher than the library call kinds that SetCallKind
    // stores. A procedure of kind 2 or 3 registered without a type list has result 0 and no second
    // word, so it is refused.
    if (kind != 2 && kind != 3) return true;
    if (second) return true;
    const std::uint16_t dt = result & 0xFF;
    return !(result == 0 || dt == kDtCurrency || dt == kDtString || dt == kDtAny ||
             dt == kDtVariant);
}

// A procedure or method record of kinds 15 and 18 (24 bytes and the type list).
std::uint16_t ProcedureRecord(ScriptModule& m, const std::vector<std::uint16_t>& words,
                              std::uint8_t argc, std::uint8_t kind) {
    // The list follows the fixed part of the record, two bytes a word. Since CompactTypes stops at
    // 64 words, it takes at most 128 bytes and the size fits in 16 bits.
    const std::uint16_t rec =
        NewRecord(m, static_cast<std::uint16_t>(sym::kTypeList + 2 * words.size()));
    // The kind is written here as well as by Enter, because a constructor gets its record from
    // this function but never goes through Enter.
    m.symbols.set_u8(rec, kind);
    m.symbols.set_u16(rec + sym::kTypeWord, words.empty() ? kDtNoResult : words[0]);
    m.symbols.set_u16(rec + sym::kTypeListCount, static_cast<std::uint16_t>(words.size()));
    m.symbols.set_u16(rec + sym::kExternalParams, argc);
    for (std::size_t i = 0; i < words.size(); ++i)
        m.symbols.set_u16(static_cast<std::uint32_t>(rec + sym::kTypeList + 2 * i), words[i]);
    return rec;
}

// Runs one registration attempt; on a full target it is undone and repeated once in a fresh
// registry module when the target was the registration target.
template <class F>
ZSISTATUS Attempt(ScriptSession& s, ScriptModule* target, F&& make) {
    // make can run twice, each time against a different module, so it must work out every offset
    // from the module it is given and keep none from the first round. The snapshot below is taken
    // anew in each round for the same reason.
    for (int round = 0; round < 2; ++round) {
        // The undo covers these four values of the module and nothing else. Changes to the session
        // are not put back, so they belong at the end of make, after the steps that can fail.
        const std::uint16_t used = target->symbols.used, libraries = target->library_list;
        const std::uint16_t data = target->data.used;
        const auto tables = target->tables;
        try {
            make(*target);
            return ZSI_S_OK;
        } catch (const Refused& r) {
            // Restoring the tables together with the used count matters: a table that still led to
            // a record above the used count would point into space that the next registration
            // overwrites.
            target->symbols.used = used, target->library_list = libraries, target->data.used = data;
            target->tables = tables;
            ++target->symbol_links;
            return r.status;
        } catch (...) {
            // Any exception other than Refused is taken as a full target. Everything is put back
            // before the retry, so the old module keeps no half-made record while the fresh one is
            // filled.
            target->symbols.used = used, target->library_list = libraries, target->data.used = data;
            target->tables = tables;
            ++target->symbol_links;
            // The second round is the last one, and a module other than the registration target is
            // never replaced, so both cases end here with ZSI_S_NOMEMORY.
            if (round == 1 || target != s.registration_target) return ZSI_S_NOMEMORY;
            try {
                target = &CreateRegistryModule(s);
            } catch (...) {
                return ZSI_S_NOMEMORY;
            }
        }
    }
    return ZSI_S_NOMEMORY;
}

// The list is searched first because it is linked through the module's own global_next field, so a
// module can stand on it only once.
void MakeVisible(ScriptSession& s, ScriptModule& m) {
    if (!OnVisibleList(s, m)) AddToVisibleList(s.lists, m);
}

ZSISTATUS RegisterConstant(ScriptSession& s, const std::string& name, std::uint16_t type,
                           std::uint16_t flags, const void* value) {
    // Only the low four bits choose the storage, so 6 and 0x806 both reach the default case, where
    // the full type tells the two string forms apart. ZSICONSTREGISTER has already limited type to
    // 1 to 6 and 0x806.
    const std::uint16_t dt = type & 0x0F;
    return Attempt(s, s.registration_target, [&](ScriptModule& m) {
        std::uint16_t hash = 0;
        const std::uint16_t off = Intern(m, name, hash);
        const std::uint16_t rec = NewRecord(m, sym::kConstantSize);
        const std::uint32_t v = rec + sym::kConstValue;
        switch (dt) {
            case kDtInteger: {
                std::int16_t n;
                // The host passes an untyped pointer whose alignment isn't known, so each numeric
                // case copies exactly the bytes of its type instead of reading through a cast
                // pointer.
                std::memcpy(&n, value, 2);
                m.symbols.set_u16(v, static_cast<std::uint16_t>(n));
                break;
            }
            case kDtLong:
            case kDtSingle: {
                // Long and Single share this case because only the four raw bytes are moved; a
                // Single keeps its bit pattern and is not converted.
                std::uint32_t n;
                std::memcpy(&n, value, 4);
                m.symbols.set_u32(v, n);
                break;
            }
            case kDtDouble:
            case kDtCurrency: {
                std::uint64_t n;
                std::memcpy(&n, value, 8);
                // The eight bytes are stored as two 32-bit halves, low half first, again without
                // any conversion of the value.
                m.symbols.set_u32(v, static_cast<std::uint32_t>(n));
                m.symbols.set_u32(v + 4, static_cast<std::uint32_t>(n >> 32));
                break;
            }
            default: {  // String
                const char* text;
                std::size_t length;
                // Type 0x806 is a plain C string that ends at its first zero byte. Type 6 is a
                // ZSICONSTTEXT with its own length, where a null text counts as empty whatever its
                // length says.
                if (type == 0x806) {
                    text = static_cast<const char*>(value);
                    length = std::strlen(text);
                } else {
                    auto* t = static_cast<const ZSICONSTTEXT*>(value);
                    text = t->text ? t->text : "";
                    length = t->text ? t->length : 0;
                }
                // The record holds just the 16-bit offset of the text in the name pool, so a long
                // string can fill the pool and send the registration to a fresh module.
                m.symbols.set_u16(v, InternText(m, text, length));
                break;
            }
        }
        m.symbols.set_u8(v + 10, ValueTypeOfDataType(static_cast<std::uint8_t>(dt)));
        m.symbols.set_u16(rec + sym::kTypeWord, dt);
        Enter(m, rec, off, hash, kSymConstant, (flags & ZSI_REG_PUBLIC) ? kFlPublic : 0,
              TableRef::Module(0));
    });
}

ZSISTATUS RegisterVariable(ScriptSession& s, const std::string& name, std::uint16_t type,
                           std::uint16_t flags) {
    // Bytes of storage, indexed by the type number: type 0 takes 16, type 1 takes 2, type 4 takes
    // 8. ZSIVARREGISTER refuses types above 6, which keeps the index inside the seven entries; a
    // new type needs an entry here and a change to that check.
    static constexpr std::uint16_t kSizes[] = {16, 2, 4, 4, 8, 8, 4};
    return Attempt(s, s.registration_target, [&](ScriptModule& m) {
        std::uint16_t hash = 0;
        const std::uint16_t off = Intern(m, name, hash);
        const std::uint16_t rec = NewRecord(m, sym::kPlainVariableSize);
        // The storage is cleared because an undone attempt lowers the used count of the data block
        // but leaves its bytes behind. The variable therefore starts with all bytes zero.
        const std::uint16_t data = ReserveDataSpace(kSizes[type], true, m);
        for (std::uint16_t i = 0; i < kSizes[type]; ++i) m.data.set_u8(data + i, 0);
        m.symbols.set_u16(rec + sym::kTypeWord, type);
        m.symbols.set_u16(rec + sym::kStorage, data);
        Enter(m, rec, off, hash, kSymVariable, (flags & ZSI_REG_PUBLIC) ? kFlPublic : 0,
              TableRef::Module(0));
    });
}

}  // namespace

bool SetCallKind(std::uint16_t kind, ScriptModule& m, std::uint16_t symbol) {
    if (kind > 4) return false;
    // The flags are the second byte of the record. Only the call kind bits are replaced, so this
    // has to run after the flags are first written. Kind 3, for example, clears the mask and
    // stores 2.
    std::uint8_t f = static_cast<std::uint8_t>(m.symbols.u8(symbol + 1u) & ~kProcCallKindMask);
    if (kind == 0)
        f |= kProcHost;
    else
        f = static_cast<std::uint8_t>(f | (kind - 1));
    m.symbols.set_u8(symbol + 1u, f);
    return true;
}

// The info is filled again on every call, so it follows the current class entry. The result points
// into s.host_classes, from which ForgetRegistrationsOf and a failed ZSICLASSREGISTER erase
// entries, so don't keep it across those calls.
const HostClassInfo* HostClassById(ScriptSession& s, std::uint16_t class_id) {
    const ClassIdEntry* e = s.class_ids.lookup(class_id);
    if (!e || !e->classSymbol) return nullptr;
    ScriptModule* m = ModuleById(e->module);
    if (!m || !IsKnownModule(s, m)) return nullptr;
    HostClassInfo& info = s.host_classes[class_id];
    info.module = m->id();
    info.classSymbol = e->classSymbol;
    info.classId = class_id;
    info.classValue = m->symbols.u32(e->classSymbol + hostclass::kClassValue);
    // Binding comes before the read of the control handle below, so that the handle is taken from
    // the class record after the class entry has been bound.
    info.library = BindClassEntry(*m, e->classSymbol);
    info.control = reinterpret_cast<ZSICLASSCONTROLPROC>(
        NativeEntryAddress(m->symbols.u32(e->classSymbol + hostclass::kControl)));
    return &info;
}

// The symbol serves only to find the class id; HostClassById then does the work. This way a
// reference in one module and the class symbol itself lead to the same entry.
const HostClassInfo* HostClassOf(ScriptSession& s, ScriptModule& m, std::uint16_t class_symbol) {
    ScriptModule* found = &m;
    std::uint16_t symbol = class_symbol;
    if (m.symbols.u8(symbol + 1u) & kSymFlagReference)
        symbol = ResolveExternalName(symbol, found, m);
    if (!found || SymbolKind(*found, symbol) != kSymHostClass) return nullptr;
    return HostClassById(s, found->symbols.u16(symbol + hostclass::kClassId));
}

// A class symbol is valid only in its own module, so callers must use the result with the asking
// module. The import can add a symbol there.
std::uint16_t GetDefaultClassSymbol(ScriptSession& s, ScriptModule& asking) {
    if (!s.default_class_module || !s.default_class_symbol) return 0;
    if (s.default_class_module == &asking) return s.default_class_symbol;
    return ImportSymbol(asking, *s.default_class_module, s.default_class_symbol);
}

void ForgetRegistrationsOf(ScriptSession& s, ScriptModule& m) {
    if (s.default_class_module == &m) s.default_class_module = nullptr, s.default_class_symbol = 0;
    // erase returns the iterator after the removed entry, so each pass moves on exactly once,
    // whether or not it removes something.
    for (auto it = s.host_classes.begin(); it != s.host_classes.end();)
        it = it->second.module == m.id() ? s.host_classes.erase(it) : std::next(it);
}

namespace {

// entry has three meanings: for kind 0 it is the handle of a host procedure, with ZSI_PROC_ORDINAL
// it is a number in the library, and otherwise it points to the entry's name or is null.
// ZSIPROCREGISTER has checked the kind, the library name and the result type before this runs.
ZSISTATUS RegisterProcedure(ScriptSession& s, const std::string& name, const char* library,
                            std::uintptr_t entry, std::uint16_t flags, std::uint16_t counts,
                            const ZSITYPEENTRY* types) {
    const std::uint16_t kind = flags & ZSI_PROC_KIND_MASK;
    const std::uint8_t argc = static_cast<std::uint8_t>(counts & 0xFF);
    return Attempt(s, s.registration_target, [&](ScriptModule& m) {
        // The result comes first in the list, hence argc + 1 entries. There is no class being
        // registered here, so the self arguments are 0.
        std::vector<std::uint16_t> words = CompactTypes(s, m, types, argc + 1u, 0, 0);
        std::uint16_t hash = 0;
        const std::uint16_t off = Intern(m, name, hash);
        const std::uint16_t rec = ProcedureRecord(m, words, argc, kSymExternal);
        std::uint8_t symflags = kFlPublic;
        if (kind == 0) {
            m.symbols.set_u32(rec + sym::kEntryHandle, static_cast<std::uint32_t>(entry));
        } else {
            m.symbols.set_u16(rec + sym::kLibraryEntry, FindOrAddLibraryEntry(library, m));
            // The alias field holds either a number or a name pool offset, and kProcByNumber is
            // what tells them apart. With a null entry the field stays 0.
            if (flags & ZSI_PROC_ORDINAL) {
                m.symbols.set_u16(rec + sym::kAliasName, static_cast<std::uint16_t>(entry));
                symflags |= kProcByNumber;
            } else if (entry) {
                const char* e = reinterpret_cast<const char*>(entry);
                m.symbols.set_u16(rec + sym::kAliasName, InternText(m, e, std::strlen(e)));
            }
        }
        Enter(m, rec, off, hash, kSymExternal, symflags, TableRef::Module(0));
        // The return value needs no check, since ZSIPROCREGISTER lets only kinds 0 to 4 through.
        // The call follows Enter because it edits the flags that Enter wrote.
        SetCallKind(kind, m, rec);
        MakeVisible(s, m);
    });
}

// The arguments of ZSICLASSREGISTER in one bundle, so that a second attempt can use them again.
// The pointers are the host's own arrays and are read only during the call.
struct ClassArgs {
    std::uint16_t id, parent;
    std::uint32_t value;
    std::uint16_t flags;
    std::uint16_t property_count;
    const ZSICLASSPROPERTY* properties;
    std::uint16_t method_count;
    const ZSICLASSMETHOD* methods;
    std::uint16_t event_count;
    const ZSICLASSEVENT* events;
    const char* library;
    std::uintptr_t entry;
};

// Builds the class record, then hangs its methods, properties and events on it, and only then
// enters it into the module's table and fills the class id entry. A Refused thrown for a member
// therefore leaves the id entry without a class symbol, and the host can register the same id
// again.
void MakeClass(ScriptSession& s, ScriptModule& m, const std::string& name, const ClassArgs& a,
               ClassIdEntry& id) {
    std::uint16_t library = 0;
    if (a.library && *a.library) library = FindOrAddLibraryEntry(a.library, m);
    std::uint16_t hash = 0;
    const std::uint16_t off = Intern(m, name, hash);
    const std::uint16_t cls = NewRecord(m, hostclass::kSize);
    m.symbols.set_u8(cls, kSymHostClass);
    SetSymbolName(m, cls, off);
    m.symbols.set_u32(cls + hostclass::kClassValue, a.value);
    m.symbols.set_u16(cls + hostclass::kClassId, a.id);
    m.symbols.set_u16(cls + hostclass::kParentId, a.parent);
    m.symbols.set_u16(cls + hostclass::kLibraryEntry, library);
    // The parent id is kept in each case; the symbol is set as well when the parent's module is
    // found. A parent in another module must be imported first, because its own offset has no
    // meaning in this one.
    if (a.parent) {
        const ClassIdEntry* p = s.class_ids.lookup(a.parent);
        ScriptModule* pm = p ? ModuleById(p->module) : nullptr;
        if (pm == &m)
            m.symbols.set_u16(cls + hostclass::kParentSymbol, p->classSymbol);
        else if (pm)
            m.symbols.set_u16(cls + hostclass::kParentSymbol, ImportSymbol(m, *pm, p->classSymbol));
    }
    if (a.flags & ZSI_CLASS_ORDINAL) {
        m.symbols.set_u16(cls + hostclass::kEntry, static_cast<std::uint16_t>(a.entry));
        m.symbols.set_u8(cls + hostclass::kByOrdinal, 1);
    } else if (a.entry) {
        const char* e = reinterpret_cast<const char*>(a.entry);
        m.symbols.set_u16(cls + hostclass::kEntry, InternText(m, e, std::strlen(e)));
    }
    // Members go into a table inside the class record, so two classes can each have a member of
    // the same name.
    const TableRef members =
        TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers));
    for (std::uint16_t i = 0; i < a.method_count; ++i) {
        const ZSICLASSMETHOD& md = a.methods[i];
        std::string mname;
        if (!UpperName(md.name, mname)) throw Refused{ZSI_S_BADARG};
        const std::uint16_t kind = md.flags & 0x0F;
        std::vector<std::uint16_t> words = CompactTypes(s, m, md.types, md.argc + 1u, a.id, cls);
        // words[1] belongs to the result only if the result type has a second word; otherwise it
        // is the first parameter's type and must not count here.
        if (!ResultAllowed(kind, words[0],
                           words.size() > 1 && HasSecondWord(words[0]) ? words[1] : 0))
            throw Refused{ZSI_S_BADARG};
        std::uint16_t mhash = 0;
        const std::uint16_t moff = Intern(m, mname, mhash);
        const std::uint16_t rec = ProcedureRecord(m, words, md.argc, kSymHostMethod);
        m.symbols.set_u16(rec + sym::kMethodClass, cls);
        m.symbols.set_u16(rec + sym::kLibraryEntry, kind ? library : 0);
        // A method with a nonzero id is called by that number, one without by its upper-case name.
        // kProcByNumber, set below under the same condition, says which of the two the field
        // holds.
        m.symbols.set_u16(rec + sym::kAliasName, md.id ? md.id : moff);
        std::uint8_t f = kFlPublic;
        if (md.control && kind == 0) f |= kProcViaControl;
        // A method id stays a number wherever the method is copied to.
        if (md.id) f |= kProcByNumber;
        // The constructor is reached through the class record and not by name, so it stays out of
        // the member table and gets its flags and name set by hand. If several methods carry the
        // flag, the last one is kept.
        if (md.flags & ZSI_METHOD_CONSTRUCTOR) {
            m.symbols.set_u8(rec + 1u, f);
            SetSymbolName(m, rec, moff);
            m.symbols.set_u16(cls + hostclass::kConstructor, rec);
        } else {
            Enter(m, rec, moff, mhash, kSymHostMethod, f, members);
        }
        if (!SetCallKind(kind, m, rec)) throw Refused{ZSI_S_BADARG};
        // SetCallKind has just cleared the bits under the call kind mask, so the control flag is
        // set once more after it.
        if (md.control && kind == 0)
            m.symbols.set_u8(rec + 1u, m.symbols.u8(rec + 1u) | kProcViaControl);
    }
    for (std::uint16_t i = 0; i < a.property_count; ++i) {
        const ZSICLASSPROPERTY& p = a.properties[i];
        std::string pname;
        if (!UpperName(p.name, pname)) throw Refused{ZSI_S_BADARG};
        const bool second = HasSecondWord(p.type);
        std::uint16_t phash = 0;
        const std::uint16_t poff = Intern(m, pname, phash);
        // Two bytes are added only for a type with a second word: 14 bytes without it, 16 with it.
        // The type word tells a reader whether the extra field exists.
        const std::uint16_t rec = NewRecord(m, second ? 16 : 14);
        m.symbols.set_u16(rec + hostprop::kTypeWord, p.type);
        m.symbols.set_u16(rec + hostprop::kId, p.id);
        m.symbols.set_u16(rec + hostprop::kClassId, a.id);
        // A property names its class by id, also when that class lives in this module, unlike the
        // type lists of methods. A second word of 0 becomes the id of the class being registered.
        if (second)
            m.symbols.set_u16(rec + hostprop::kSecond,
                              p.type == 0x8209 && p.second == 0 ? a.id : p.second);
        Enter(m, rec, poff, phash, kSymHostProperty, kFlPublic, members);
    }
    // Each record is put at the head of the chain, so walking the array backwards leaves the chain
    // in the host's order: for A, B, C, first C is linked, then B before C, then A before B.
    for (std::uint16_t i = a.event_count; i-- > 0;) {
        const ZSICLASSEVENT& e = a.events[i];
        std::string ename;
        if (!UpperName(e.name, ename)) throw Refused{ZSI_S_BADARG};
        std::vector<std::uint16_t> words;
        if (e.argc) words = CompactTypes(s, m, e.types, e.argc, a.id, cls);
        std::uint16_t ehash = 0;
        const std::uint16_t eoff = Intern(m, ename, ehash);
        // An event without parameters ends after its count, at 8 bytes. With parameters the word
        // count and the words follow: two one-word types give 10 + 4 = 14 bytes. A reader must
        // look at the parameter count before it reads offset 8.
        const std::uint16_t rec =
            NewRecord(m, static_cast<std::uint16_t>(e.argc ? 10 + 2 * words.size() : 8));
        m.symbols.set_u16(rec, m.symbols.u16(cls + hostclass::kEvents));
        m.symbols.set_u16(rec + 2u, eoff);
        m.symbols.set_u16(rec + 4u, e.id);
        m.symbols.set_u16(rec + 6u, e.argc);
        if (e.argc) {
            m.symbols.set_u16(rec + 8u, static_cast<std::uint16_t>(words.size()));
            for (std::size_t w = 0; w < words.size(); ++w)
                m.symbols.set_u16(static_cast<std::uint32_t>(rec + 10 + 2 * w), words[w]);
        }
        m.symbols.set_u16(cls + hostclass::kEvents, rec);
    }
    Enter(m, cls, off, hash, kSymHostClass,
          static_cast<std::uint8_t>(kFlPublic | ((a.flags & ZSI_CLASS_FLAG1) ? 0x04 : 0)),
          TableRef::Module(2));
    if (a.flags & ZSI_CLASS_DEFAULT) s.default_class_module = &m, s.default_class_symbol = cls;
    // The name is a run string owned by the id entry, so the old one is released before the new
    // one takes its place.
    ReleaseRunString(id.name, s.strings);
    id.name = AllocRunString(name.c_str(), static_cast<std::int32_t>(name.size()), s.strings);
    // Module and symbol belong together. A nonzero class symbol is what marks the id as registered
    // for HostClassById, the parent check and the duplicate check.
    id.module = m.id();
    id.classSymbol = cls;
}

}  // namespace

}  // namespace merok::script

using namespace merok::script;

extern "C" {

ZSISTATUS ZSICONSTREGISTER(ZSISESSION h, const char* name, uint16_t type, uint16_t flags,
                           const void* value) {
    ScriptSession* s = SessionOf(h);
    std::string upper;
    if (!s || !value || !UpperName(name, upper)) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        if (!s->registration_target) return ZSI_S_BADARG;
        // A duplicate name is answered before the type is looked at, so a bad type under a name
        // already in use gives ZSI_S_DUPLICATE.
        if (Visible(*s->registration_target, upper, 0x700)) return ZSI_S_DUPLICATE;
        if (!((type >= 1 && type <= 6) || type == 0x806)) return ZSI_S_BADARG;
        return RegisterConstant(*s, upper, type, flags, value);
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
}

ZSISTATUS ZSIVARREGISTER(ZSISESSION h, const char* name, uint16_t type, uint16_t flags) {
    ScriptSession* s = SessionOf(h);
    std::string upper;
    if (!s || !UpperName(name, upper)) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        if (!s->registration_target) return ZSI_S_BADARG;
        if (Visible(*s->registration_target, upper, 0x400)) return ZSI_S_DUPLICATE;
        if (type > 6) return ZSI_S_BADARG;
        return RegisterVariable(*s, upper, type, flags);
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
}

ZSISTATUS ZSIPROCREGISTER(ZSISESSION h, const char* name, const char* library, uintptr_t entry,
                          uint16_t flags, uint16_t counts, const ZSITYPEENTRY* types) {
    ScriptSession* s = SessionOf(h);
    std::string upper;
    if (!s || !UpperName(name, upper)) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        if (!s->registration_target) return ZSI_S_BADARG;
        if (Visible(*s->registration_target, upper, 0x700)) return ZSI_S_DUPLICATE;
        const std::uint16_t kind = flags & ZSI_PROC_KIND_MASK;
        // Kinds 1 to 4 call into a library and need its name; kind 0 is a host procedure and
        // ignores the library argument.
        if (kind > 4 || (kind != 0 && (!library || !*library))) return ZSI_S_BADARG;
        const std::uint16_t result = types ? types[0].type : 0;
        const std::uint16_t second = types && HasSecondWord(result) ? types[0].second : 0;
        if (!ResultAllowed(kind, result, second)) return ZSI_S_BADARG;
        return RegisterProcedure(*s, upper, library, entry, flags, counts, types);
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
}

ZSISTATUS ZSICLASSREGISTER(ZSISESSION h, const char* name, uint16_t class_id, uint16_t parent_id,
                           uint32_t class_value, uint16_t flags, uint16_t property_count,
                           const ZSICLASSPROPERTY* properties, uint16_t method_count,
                           const ZSICLASSMETHOD* methods, uint16_t event_count,
                           const ZSICLASSEVENT* events, const char* library, uintptr_t entry) {
    ScriptSession* s = SessionOf(h);
    std::string upper;
    if (!s || !UpperName(name, upper) || class_id == 0) return SessionRefusal(h, ZSI_S_BADARG);
    // A null array is accepted only with a count of 0, because MakeClass indexes the arrays
    // without a further check.
    if ((property_count && !properties) || (method_count && !methods) || (event_count && !events))
        return ZSI_S_BADARG;
    try {
        if (!s->registration_target) return ZSI_S_BADARG;
        // The parent must be registered first. A class that names itself as parent gets
        // ZSI_S_NOTFOUND, as its own id has no class symbol yet.
        if (parent_id) {
            const ClassIdEntry* p = s->class_ids.lookup(parent_id);
            if (!p || !p->classSymbol) return ZSI_S_NOTFOUND;
        }
        if (Visible(*s->registration_target, upper, 0x701)) return ZSI_S_DUPLICATE;
        // An entry without a class symbol counts as unregistered, so an id left over from a
        // refused registration passes the duplicate check below.
        ClassIdEntry* id = s->class_ids.add(class_id);
        if (!id) return ZSI_S_NOMEMORY;
        if (id->classSymbol) return ZSI_S_DUPLICATE;
        const ClassArgs a{class_id,     parent_id, class_value, flags,  property_count, properties,
                          method_count, methods,   event_count, events, library,        entry};
        ZSISTATUS st = Attempt(*s, s->registration_target, [&](ScriptModule& m) {
            // The entry moves when the table grows; look it up afresh.
            MakeClass(*s, m, upper, a, *s->class_ids.lookup(class_id));
            MakeVisible(*s, m);
        });
        // Drops the run time's info under this id, so that nothing built from an undone class
        // record stays behind.
        if (st != ZSI_S_OK) s->host_classes.erase(class_id);
        return st;
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
}

ZSISTATUS ZSIDEFAULTCLASSSET(ZSISESSION h, uint16_t class_id) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    if (class_id == 0) {
        s->default_class_module = nullptr;
        s->default_class_symbol = 0;
        return ZSI_S_OK;
    }
    // Any registered class will do, in whichever module it lives; GetDefaultClassSymbol imports it
    // where it is asked for. An unknown id leaves the current default in place.
    const ClassIdEntry* e = s->class_ids.lookup(class_id);
    ScriptModule* m = e && e->classSymbol ? ModuleById(e->module) : nullptr;
    if (!m) return ZSI_S_NORESOURCE;
    s->default_class_module = m;
    s->default_class_symbol = e->classSymbol;
    return ZSI_S_OK;
}

uint16_t ZSIDEFAULTCLASSGET(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    if (!s || !s->default_class_module || !s->default_class_symbol) return 0;
    try {
        return s->default_class_module->symbols.u16(s->default_class_symbol + hostclass::kClassId);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
