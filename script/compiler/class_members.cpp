/*
 * Finds classes, members and events by name or class id across modules, and checks event handlers
 * against event signatures. FindClassMember climbs from a class to its parents, carrying the
 * module along with each symbol offset; it hands class references of the asking module to
 * FindMemberOfImportedClass, which may hand local or product parents back. Hits in other modules
 * can be written into the asking module's symbol block as copies or references, so a lookup can
 * grow that block. Later lookups reuse those records.
 */
#include "script/compiler/class_members.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "script/compiler/declarations.h"
#include "script/core/host_class_layout.h"
#include "script/core/linker.h"
#include "script/core/script_module.h"
#include "script/core/session_link.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"

namespace merok::script {

namespace {

// Class chains and event lists come from module images, which may be damaged: every walk is
// bounded.
constexpr int kMaxChain = 64;

// Product classes keep their member table at another offset than the other kinds, so the kind must
// be read before a lookup.
std::size_t MemberTableField(std::uint8_t kind) {
    return kind == kSymHostClass ? hostclass::kMembers : sym::kMemberTable;
}

// The table argument is the offset of a table inside the symbol block. A name missing from the
// module's name table cannot belong to a symbol there, so the symbol search is skipped.
std::uint16_t LookupIn(const ScriptModule& m, std::uint16_t table, std::string_view name) {
    const std::uint16_t off = FindName(name, m.names);
    return off == kNoName ? 0 : FindSymbol(m, HashName(name), off, TableRef::InBlock(table));
}

std::uint16_t MemberOf(const ScriptModule& m, std::uint16_t cls, std::string_view name) {
    return LookupIn(m, static_cast<std::uint16_t>(cls + MemberTableField(SymbolKind(m, cls))),
                    name);
}

std::uint16_t InternIn(ScriptModule& m, std::string_view text) {
    std::uint16_t out = 0;
    InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), out, m.names);
    return out;
}

// The registration of a product class id: the class symbol in the module that holds it.
ClassSymbol Registered(std::uint16_t classId, const ScriptModule& module) {
    if (classId == 0 || module.session == nullptr) return {};
    const ClassIdEntry* e = module.session->FindClassId(classId);
    if (e == nullptr || e->classSymbol == 0) return {};
    ScriptModule* holder = ModuleById(e->module);
    // At least 8 bytes of the record must lie in the used part of the holder's block: with 100
    // bytes used, offset 92 passes and 93 is refused.
    if (holder == nullptr || e->classSymbol + 8u > holder->symbols.used) return {};
    return {holder, e->classSymbol};
}

// A product class of that name and id in the module's table 2.
std::uint16_t ProductByName(ScriptModule& module, std::string_view name, std::uint16_t classId) {
    const std::uint16_t off = FindName(name, module.names);
    if (off == kNoName) return 0;
    const std::uint16_t r = FindSymbol(module, HashName(name), off, TableRef::Module(2));
    // A matching name is not enough: the record must also be a product class with the same id, or
    // the caller would get an unrelated symbol.
    if (r == 0 || SymbolKind(module, r) != kSymHostClass ||
        module.symbols.u16(r + hostclass::kClassId) != classId)
        return 0;
    return r;
}

// A product class member of another module copied into the member table of the module's
// record of its class (properties and methods stay PUBLIC there).
std::uint16_t CopyProductMember(ScriptModule& source, std::uint16_t member, std::uint16_t cls,
                                ScriptModule& module) {
    const TableRef table = TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers));
    const std::uint8_t flags = SymbolFlags(source, member);
    std::uint16_t rec = 0;
    if (SymbolKind(source, member) == kSymHostProperty) {
        const std::uint16_t tw = source.symbols.u16(member + sym::kTypeWord);
        // The record is two bytes longer when the type word is followed by a second word, and the
        // copy loop below runs to this size.
        const std::uint16_t size =
            static_cast<std::uint16_t>(sym::kHostPropertySize + (HasSecondWord(tw) ? 2 : 0));
        // The view points into the source's name table while interning writes to the module's.
        // Deliver calls this only when the two modules differ.
        const std::string_view name = NameAt(source.names, SymbolName(source, member));
        rec = ReserveSymbolSpace(size, module);
        const std::uint16_t nameOffset = InternIn(module, name);
        AddSymbolRecord(module, rec, HashName(name), kSymHostProperty, flags, table);
        SetSymbolName(module, rec, nameOffset);
        // Copying starts at the type word. The fields before it, such as the name offset and table
        // links, only have meaning in the source and were set anew above.
        for (std::uint32_t i = sym::kTypeWord; i < size; ++i)
            module.symbols.set_u8(rec + i, source.symbols.u8(member + i));
        // A second word that is a symbol offset counts in the source's block, so it is replaced by
        // the offset of the imported symbol. Other second words, and 0, stay as copied.
        if (HasSecondWord(tw) && SecondIsSymbol(tw))
            if (const std::uint16_t second = source.symbols.u16(member + hostprop::kSecond))
                module.symbols.set_u16(rec + hostprop::kSecond,
                                       ImportSymbol(module, source, second));
    } else {
        // The copied procedure gets the source's flags back and is tied to the class record of
        // this module, since the source's class offset would be wrong here.
        rec = CopyRegisteredProcedure(source, member, module, table);
        module.symbols.set_u8(rec + 1u, flags);
        module.symbols.set_u16(rec + sym::kMethodClass, cls);
    }
    return rec;
}

// A hit in `holder`'s class `cls`, made known in module when asked to.
ClassSymbol Deliver(ScriptModule& holder, std::uint16_t cls, std::uint16_t hit,
                    std::string_view name, bool import, ScriptModule& module) {
    if (!import || &holder == &module) return {&holder, hit};
    // For a script class or TYPE the hit itself is not copied. Its class is imported as a
    // reference and the name is searched again from there, which creates or reuses the member
    // reference.
    if (SymbolKind(holder, cls) != kSymHostClass) {
        const std::uint16_t ref = ImportSymbol(module, holder, cls);
        const std::uint16_t r = FindMemberOfImportedClass(ref, name, module);
        return r ? ClassSymbol{&module, r} : ClassSymbol{};
    }
    const std::uint16_t local = ImportSymbol(module, holder, cls);
    // Importing the class may yield a record that already has this member from an earlier use;
    // looking first avoids a second copy.
    if (const std::uint16_t have = MemberOf(module, local, name)) return {&module, have};
    return {&module, CopyProductMember(holder, hit, local, module)};
}

}  // namespace

ClassSymbol FindClassById(std::uint16_t classId, ScriptModule& module) {
    if (classId == 0) return {};
    const ClassSymbol reg = Registered(classId, module);
    if (reg) {
        if (reg.module == &module) return reg;
        // The module's own record of the class is preferred to the foreign registration, so
        // callers get an offset in their own block where one exists.
        if (const std::uint16_t r = ProductByName(
                module, NameAt(reg.module->names, SymbolName(*reg.module, reg.symbol)), classId))
            return {&module, r};
        return reg;
    }
    // Not registered in this session (or no session): a product class of the module itself.
    std::uint16_t found = 0;
    // The walk has no early exit, so the test on found keeps the first match.
    ForEachSymbol(module, TableRef::Module(2), [&](std::uint16_t rec) {
        if (!found && SymbolKind(module, rec) == kSymHostClass &&
            module.symbols.u16(rec + hostclass::kClassId) == classId)
            found = rec;
    });
    return found ? ClassSymbol{&module, found} : ClassSymbol{};
}

ClassSymbol FindClassMember(std::uint16_t cls, std::string_view name, bool import,
                            ScriptModule& module) {
    // cls is an offset in cm's block, so the two must change together whenever the walk moves to
    // another module.
    ScriptModule* cm = &module;
    // The module belongs to the key because equal offsets in two modules are different classes.
    // Meeting a pair again means the parents form a loop, and the search ends as not found.
    std::vector<std::pair<const ScriptModule*, std::uint16_t>> seen;
    for (int guard = kMaxChain; cls != 0 && guard--;) {
        if (std::find(seen.begin(), seen.end(),
                      std::pair<const ScriptModule*, std::uint16_t>{cm, cls}) != seen.end())
            break;
        seen.emplace_back(cm, cls);
        const std::uint8_t kind = SymbolKind(*cm, cls);
        const bool reference = (SymbolFlags(*cm, cls) & kSymFlagReference) != 0;
        if (kind == kSymClass && reference) {
            // A reference held by the asking module is searched through its own member table, and
            // the answer lies in module whatever import says.
            if (cm == &module) {
                const std::uint16_t r = FindMemberOfImportedClass(cls, name, module);
                return r ? ClassSymbol{&module, r} : ClassSymbol{};
            }
            // A reference met in another module is followed to the defining class, and the walk
            // goes on there.
            ScriptModule* found = nullptr;
            cls = ResolveExternalName(cls, found, *cm);
            cm = found;
            continue;
        }
        if (kind == kSymType || kind == kSymClass) {
            if (const std::uint16_t hit = MemberOf(*cm, cls, name))
                return Deliver(*cm, cls, hit, name, import, module);
            // A TYPE has no parent to go on to.
            if (kind == kSymType) return {};
            cls = cm->symbols.u16(cls + sym::kParentClass);
            continue;
        }
        if (kind != kSymHostClass) return {};
        if (const std::uint16_t hit = MemberOf(*cm, cls, name))
            return Deliver(*cm, cls, hit, name, import, module);
        // A module's record may hold only the members copied so far, so a miss there is not final:
        // the registered class is asked next, unless it is the record just searched.
        const std::uint16_t id = cm->symbols.u16(cls + hostclass::kClassId);
        const ClassSymbol reg = Registered(id, module);
        if (reg && !(reg.module == cm && reg.symbol == cls))
            if (const std::uint16_t hit = MemberOf(*reg.module, reg.symbol, name))
                return Deliver(*reg.module, reg.symbol, hit, name, import, module);
        const std::uint16_t parentId = cm->symbols.u16(cls + hostclass::kParentId);
        const std::uint16_t parentSymbol = cm->symbols.u16(cls + hostclass::kParentSymbol);
        if (parentId == 0 && parentSymbol == 0) return {};
        // The parent is sought by id from the asking module, so the walk can leave cm. If the id
        // leads nowhere, the parent symbol is taken in cm's own block; when that is 0 too, the
        // loop ends.
        if (const ClassSymbol next = FindClassById(parentId, module)) {
            cm = next.module;
            cls = next.symbol;
        } else {
            cls = parentSymbol;  // the parent as this module's copy names it
        }
    }
    return {};
}

std::uint16_t FindMemberOfImportedClass(std::uint16_t classRef, std::string_view name,
                                        ScriptModule& module) {
    std::vector<std::uint16_t> seen;
    for (std::uint16_t ref = classRef; ref != 0 && seen.size() < kMaxChain;) {
        if (std::find(seen.begin(), seen.end(), ref) != seen.end()) return 0;
        seen.push_back(ref);
        // The walk has reached a parent that is not a script class reference, so the general
        // search takes over. It runs with import set, as this function can only return an offset
        // in module.
        if (!(SymbolFlags(module, ref) & kSymFlagReference) ||
            SymbolKind(module, ref) != kSymClass) {
            // A parent that is a class of this module (brought back by a USE cycle) or a product
            // class.
            const ClassSymbol hit = FindClassMember(ref, name, true, module);
            return hit.module == &module ? hit.symbol : 0;
        }
        // A member reference made by an earlier lookup is reused before the defining module is
        // asked.
        if (const std::uint16_t made =
                LookupIn(module, static_cast<std::uint16_t>(ref + sym::kMemberTable), name))
            return made;
        ScriptModule* defining = nullptr;
        const std::uint16_t cls = ResolveExternalName(ref, defining, module);
        if (const std::uint16_t hit = MemberOf(*defining, cls, name))
            return MakeMemberReference(module, *defining, hit, ref);
        // 0 here can mean that the parent was not imported yet, so the defining class decides. Its
        // parent offset belongs to the defining block and must be imported before it is stored;
        // the next lookup then finds it at once.
        std::uint16_t parent = module.symbols.u16(ref + sym::kParentClass);
        if (parent == 0) {
            const std::uint16_t definingParent = defining->symbols.u16(cls + sym::kParentClass);
            if (definingParent == 0) return 0;
            parent = ImportSymbol(module, *defining, definingParent);
            module.symbols.set_u16(ref + sym::kParentClass, parent);
        }
        ref = parent;
    }
    return 0;
}

int FindClassEvent(std::uint16_t cls, std::string_view name, std::uint16_t& record,
                   ScriptModule& module) {
    record = 0;
    if (cls == 0 || SymbolKind(module, cls) != kSymHostClass) return -1;
    const std::uint16_t off = FindName(name, module.names);
    if (off == kNoName) return -1;
    // The block's size bounds the walk: with 800 bytes used, at most 101 records are visited, so a
    // list that loops still ends with -1.
    std::uint32_t steps = module.symbols.used / 8u + 1;
    for (std::uint16_t e = module.symbols.u16(cls + hostclass::kEvents); e && steps--;
         e = module.symbols.u16(e + sym::kEventNext)) {
        // Names are compared by their offset in the module's name table, without touching the
        // text. Only this class's own list is searched, not its parents'.
        if (module.symbols.u16(e + sym::kEventName) != off) continue;
        record = e;
        return module.symbols.u16(e + sym::kEventId);
    }
    return -1;
}

void ReportProductMemberUse(std::uint16_t procedure, std::uint16_t objectVariable,
                            std::string_view bracketName, std::uint16_t member, bool notValue,
                            ScriptModule& module) {
    if (module.session == nullptr || !(module.state_flags & kModReportMemberUse)) return;
    const ModuleBlock& s = module.symbols;
    ZSIMEMBERUSE use{};
    // The report carries bare pointers, so these strings own the text and must live until
    // ReportMemberUse returns.
    std::string procedureName, objectName;
    if (procedure != 0) procedureName = NameAt(module.names, SymbolName(module, procedure));
    if (objectVariable != 0) {
        objectName = NameAt(module.names, SymbolName(module, objectVariable));
        const std::uint16_t tw = s.u16(objectVariable + sym::kTypeWord);
        // The second word is read as a class symbol only under the product class bit; otherwise
        // the class id stays 0.
        const std::uint16_t cls =
            (tw & kTwHostClass) ? s.u16(objectVariable + sym::kSecondWord) : 0;
        if (cls != 0 && SymbolKind(module, cls) == kSymHostClass)
            use.class_id = s.u16(cls + hostclass::kClassId);
    } else {
        objectName = std::string(bracketName);
        use.code |= 0x0010;
    }
    if (member != 0) {
        const std::uint8_t kind = SymbolKind(module, member);
        if (kind == kSymHostProperty) {
            use.code |= 1;
            use.member_id = s.u16(member + hostprop::kId);
        } else if (kind == kSymHostMethod) {
            use.code |= 2;
            use.member_id = s.u16(member + sym::kAliasName);  // the method id, or its entry name
        }
    }
    // The bits add up: assigning to a property of a bracketed object gives 0x0010 + 1 + 0x1000 =
    // 0x1011.
    if (notValue) use.code |= 0x1000;
    use.procedure = procedure != 0 ? procedureName.c_str() : nullptr;
    use.object = objectName.c_str();
    module.session->ReportMemberUse(use);
}

namespace {

struct ArgType {
    std::uint16_t tw;
    std::uint16_t second;
};

// Entries of a compact type list.
std::vector<ArgType> ListEntries(const ScriptModule& m, std::uint32_t list, std::uint16_t words) {
    // The count is in words, not entries: three words, of which the first needs a second word,
    // give two entries. A second word cut off by the count reads as 0.
    std::vector<ArgType> out;
    for (std::uint16_t i = 0; i < words; ++i) {
        const std::uint16_t tw = m.symbols.u16(list + 2u * i);
        std::uint16_t second = 0;
        if (HasSecondWord(tw) && i + 1 < words) second = m.symbols.u16(list + 2u * ++i);
        out.push_back({tw, second});
    }
    return out;
}

// The product class id an object type names (0: not a product class object).
std::uint16_t ProductClassId(const ScriptModule& m, const ArgType& t) {
    // Arrays and lists of product objects do not count as an object. For a single object the
    // second word is either the class id itself or a class symbol in m, as the flag tells.
    if (!(t.tw & kTwHostClass) || (t.tw & (kTwArray | kTwList))) return 0;
    if (t.tw & kTwClassId) return t.second;
    if (t.second == 0 || SymbolKind(m, t.second) != kSymHostClass) return 0;
    return m.symbols.u16(t.second + hostclass::kClassId);
}

bool SameArg(ScriptModule& em, const ArgType& e, ScriptModule& hm, const ArgType& h) {
    // One module may name a class by id and the other by symbol, so that bit is left out here and
    // the class ids are compared instead.
    const std::uint16_t ignore = kTwByValue | kTwClassId;
    if ((e.tw & ~ignore) != (h.tw & ~ignore)) return false;
    if (e.tw & kTwHostClass) return ProductClassId(em, e) == ProductClassId(hm, h);
    if (e.tw & (kTwType | kTwClass))
        return e.second && h.second && SameNamedType(em, e.second, hm, h.second);
    if (e.tw & kTwFixed) return e.second == h.second;
    return true;
}

}  // namespace

std::uint16_t CheckEventHandler(ClassSymbol cls, ClassSymbol handler, std::uint16_t ev,
                                ClassSymbol& resolved) {
    ScriptModule* hm = handler.module;
    std::uint16_t hs = handler.symbol;
    if (SymbolFlags(*hm, hs) & kSymFlagReference) {
        ScriptModule* found = nullptr;
        hs = ResolveExternalName(hs, found, *hm);
        hm = found;
    }
    // Set before the checks, so the caller has the defining symbol even when the answer is an
    // error.
    resolved = {hm, hs};
    ScriptModule& cm = *cls.module;
    const std::uint16_t args = cm.symbols.u16(ev + sym::kEventArgCount);
    std::vector<ArgType> eventTypes;
    if (args)
        eventTypes =
            ListEntries(cm, ev + sym::kEventTypes, cm.symbols.u16(ev + sym::kEventWordCount));
    std::vector<ArgType> params;
    const std::uint8_t kind = SymbolKind(*hm, hs);
    if (kind == kSymExternal || kind == kSymHostMethod) {
        params = ListEntries(*hm, hs + sym::kTypeList, hm->symbols.u16(hs + sym::kTypeListCount));
        // The list starts with the result type; dropping it makes entry 0 the event source, as in
        // the branch below.
        if (!params.empty()) params.erase(params.begin());  // the result
    } else {
        ForEachParameter(*hm, hs, [&](std::uint16_t p) {
            params.push_back(
                {hm->symbols.u16(p + sym::kTypeWord), hm->symbols.u16(p + sym::kSecondWord)});
        });
    }
    // An event with 2 arguments needs 3 parameters, the source being the first. Passing this test
    // also guarantees that params[0] and every index used below exist.
    if (params.size() != static_cast<std::size_t>(args) + 1 || eventTypes.size() < args) return 42;
    // The test for 0 is needed because a source that is no product object has id 0, which would
    // match a class whose id is 0.
    if (ProductClassId(*hm, params[0]) != cm.symbols.u16(cls.symbol + hostclass::kClassId) ||
        ProductClassId(*hm, params[0]) == 0)
        return 167;
    for (std::uint16_t i = 0; i < args; ++i)
        if (!SameArg(cm, eventTypes[i], *hm, params[i + 1u])) return 167;
    return 0;
}

}  // namespace merok::script
