/*
 * Binds the names a module takes from other modules. When a name is found elsewhere,
 * MakeReferenceSymbol or MakeMemberReference puts a record in the asking module: a reference with
 * a prefix that says where it leads, or a copy for constants, host classes and registered
 * procedures. ResolveExternalName later follows such a reference, finds the defining module
 * through the use entry, checks that the definition agrees and keeps its offset. ResetModuleLinks
 * drops the links between modules. Symbols are passed as 16-bit offsets into a module's block, so
 * an offset means nothing without its module.
 */
#include "script/core/linker.h"

#include <string>
#include <vector>

#include <merok/bytes.h>

#include "script/core/host_class_layout.h"
#include "script/core/script_error.h"
#include "script/core/session_link.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"

namespace merok::script {

namespace {

// Two words stand before a reference record. At -4 is the use entry that leads to the defining
// module, or for a member reference the owning class reference; at -2 is the offset of the
// definition in the defining module, 0 while it is unresolved.
std::uint16_t EntryOf(const ScriptModule& m, std::uint16_t ref) {
    return m.symbols.u16(ref - 4u);
}
std::uint16_t ResolvedOf(const ScriptModule& m, std::uint16_t ref) {
    return m.symbols.u16(ref - 2u);
}
void SetResolved(ScriptModule& m, std::uint16_t ref, std::uint16_t v) {
    m.symbols.set_u16(ref - 2u, v);
}

[[noreturn]] void RaiseNamed(std::uint16_t number, std::string_view name, ScriptModule& module) {
    if (module.session != nullptr) module.session->SetErrorInsert(name);
    RaiseRunError(number);
}

std::string_view NameOf(const ScriptModule& m, std::uint16_t rec) {
    return NameAt(m.names, SymbolName(m, rec));
}

std::uint16_t InternIn(ScriptModule& m, std::string_view text) {
    std::uint16_t out = 0;
    InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), out, m.names);
    return out;
}

// Reserves a record of n bytes (reference records: the prefix first) and chains it.
std::uint16_t NewRecord(ScriptModule& m, std::uint16_t n, std::uint16_t prefix, std::uint8_t kind,
                        std::uint8_t flags, std::string_view name, TableRef table) {
    // The offset returned is that of the record, not of the reserved space: with space at 200 and
    // a prefix of 4, the record is at 204 and EntryOf reads its word at 200.
    const std::uint16_t at = ReserveSymbolSpace(n, m);
    const std::uint16_t rec = static_cast<std::uint16_t>(at + prefix);
    const std::uint16_t nameOffset = InternIn(m, name);
    AddSymbolRecord(m, rec, HashName(name), kind, flags, table);
    SetSymbolName(m, rec, nameOffset);
    return rec;
}

bool IsProcedure(std::uint8_t kind) {
    return kind == kSymFunction || kind == kSymSub || kind == kSymProperty;
}

// Second word of a typed variable-like record as the asking module must hold it: a named
// type is made known there first.
std::uint16_t SecondWordFor(ScriptModule& asking, ScriptModule& defining, std::uint16_t tw,
                            std::uint16_t second) {
    // Only a named type has a symbol as its second word; the second word of a fixed type passes
    // unchanged, and so does 0. The import may itself add records to the asking module.
    if ((tw & kTwNamedMask) && second != 0) return ImportSymbol(asking, defining, second);
    return second;
}

// Where a reference goes: table 1 with a UseEntry, or a class reference's member table with
// that reference as owner.
struct Placement {
    std::uint16_t prefix;  // UseEntry, or the owning class reference
    TableRef table;
    bool member;
    // A plain reference loses kFlPublic, so the asking module does not hold it as a public name of
    // its own. A member keeps the flag of its definition and gets kFlMemberRef, which sends
    // ResolveExternalName to ResolveMember.
    std::uint8_t Flags(std::uint8_t defined) const {
        return member ? static_cast<std::uint8_t>(defined | kSymFlagReference | kFlMemberRef)
                      : static_cast<std::uint8_t>((defined & ~kFlPublic) | kSymFlagReference);
    }
};

// Records the declaration as it is now, so that Agrees can compare it with the definition when the
// reference is bound. The fields written here and those read there must stay in step.
std::uint16_t MakeVariableReference(ScriptModule& asking, ScriptModule& defining,
                                    std::uint16_t symbol, const Placement& at) {
    const ModuleBlock& d = defining.symbols;
    const std::uint16_t tw = d.u16(symbol + sym::kTypeWord);
    const bool typed = (tw & (kTwNamedMask | kTwFixed)) != 0;
    const bool array = (tw & kTwArray) != 0;
    const std::uint16_t size = array   ? kArrayVariableRefSize
                               : typed ? kTypedVariableRefSize
                                       : kVariableRefSize;
    const std::uint16_t second = typed || array ? d.u16(symbol + sym::kSecondWord) : 0;
    // For a named type kRefImported holds an offset in the asking module, while kStorage keeps the
    // second word as the definition has it.
    const std::uint16_t imported = typed ? SecondWordFor(asking, defining, tw, second) : 0;
    std::uint8_t dims = 0;
    if (array) {
        const std::uint16_t desc = d.u16(symbol + sym::kArrayDescriptorRef);
        if (desc) dims = d.u8(desc + sym::kDimensions);
    }
    const std::uint8_t flags = at.Flags(SymbolFlags(defining, symbol));
    const std::uint16_t rec = NewRecord(asking, size, sym::kReferencePrefix, kSymVariable, flags,
                                        NameOf(defining, symbol), at.table);
    ModuleBlock& s = asking.symbols;
    s.set_u16(rec - 4u, at.prefix);
    s.set_u16(rec - 2u, symbol);
    s.set_u16(rec + sym::kTypeWord, tw);
    if (typed || array) s.set_u16(rec + sym::kStorage, second);
    if (typed) s.set_u16(rec + kRefImported, imported);
    if (array) s.set_u8(rec + kRefDimensions, dims);
    return rec;
}

struct TypeEntry {
    std::uint16_t tw;
    std::uint16_t second;
};

// Result and parameter types of a procedure half, in order.
std::vector<TypeEntry> ProcedureTypes(const ScriptModule& m, std::uint16_t proc) {
    std::vector<TypeEntry> out;
    // Entry 0 is the result type taken from the procedure itself, present for a Sub too, so the
    // list is never empty and the parameter count is its size less 1.
    out.push_back({m.symbols.u16(proc + sym::kTypeWord), m.symbols.u16(proc + sym::kResultSecond)});
    bool result = SymbolKind(m, proc) == kSymFunction;  // its first parameter record is the result
    ForEachSymbol(m, TableRef::InBlock(proc + sym::kLocalTable), [&](std::uint16_t rec) {
        if ((SymbolFlags(m, rec) & kFlStorageMask) != kStoreParameter) return;
        // In a function the first parameter record stands for the result, which is entry 0
        // already, so it is skipped once. Records with storage 0xFFFF are left out as well. A
        // function with two parameters thus has three parameter records and gives three entries.
        if (m.symbols.u16(rec + sym::kStorage) == 0xFFFF || result) {
            result = false;
            return;
        }
        const std::uint16_t tw = m.symbols.u16(rec + sym::kTypeWord);
        const bool typed = (tw & (kTwNamedMask | kTwFixed)) != 0;
        out.push_back({tw, typed ? m.symbols.u16(rec + sym::kSecondWord) : std::uint16_t(0)});
    });
    return out;
}

std::uint16_t MakeProcedureReference(ScriptModule& asking, ScriptModule& defining,
                                     std::uint16_t symbol, const Placement& at) {
    const std::uint8_t kind = SymbolKind(defining, symbol);
    const std::uint8_t flags = at.Flags(SymbolFlags(defining, symbol));
    // A property is two procedure records side by side, the get half at the symbol and the set
    // half kProcedureSize further on. kFlDeclared in the flag byte at +1 tells whether a half
    // exists.
    if (kind == kSymProperty) {
        const std::uint16_t rec = NewRecord(asking, kPropertyRefSize, sym::kReferencePrefix, kind,
                                            flags, NameOf(defining, symbol), at.table);
        ModuleBlock& s = asking.symbols;
        s.set_u16(rec - 4u, at.prefix);
        s.set_u16(rec - 2u, symbol);
        const ModuleBlock& d = defining.symbols;
        const bool hasGet = d.u8(symbol + 1u) & kFlDeclared;
        const std::uint16_t half =
            hasGet ? symbol : static_cast<std::uint16_t>(symbol + sym::kProcedureSize);
        s.set_u16(rec + sym::kTypeWord, d.u16(half + sym::kTypeWord));
        // A half that is not declared is stored as 0, and Agrees then leaves that half unchecked.
        s.set_u16(rec + kRefGetHalf, hasGet ? symbol : 0);
        s.set_u16(rec + kRefSetHalf, (d.u8(symbol + sym::kProcedureSize + 1u) & kFlDeclared)
                                         ? static_cast<std::uint16_t>(symbol + sym::kProcedureSize)
                                         : 0);
        return rec;
    }
    std::vector<TypeEntry> types = ProcedureTypes(defining, symbol);
    // The size must be known before the record is reserved, so named types are counted first.
    // kProcedureRefBase has to cover the result's type word: two parameters, with one named type
    // in the whole list, take the base plus 4 plus 2 bytes.
    std::uint16_t named = 0;
    for (const TypeEntry& t : types)
        if (t.tw & kTwNamedMask) ++named;
    const std::uint16_t params = static_cast<std::uint16_t>(types.size() - 1);
    const std::uint16_t size =
        static_cast<std::uint16_t>(kProcedureRefBase + 2 * params + 2 * named);
    const std::uint16_t rec = NewRecord(asking, size, sym::kReferencePrefix, kind, flags,
                                        NameOf(defining, symbol), at.table);
    ModuleBlock& s = asking.symbols;
    s.set_u16(rec - 4u, at.prefix);
    s.set_u16(rec - 2u, symbol);
    s.set_u16(rec + sym::kTypeWord, types[0].tw);
    s.set_u16(rec + sym::kParamCount, params);
    std::uint32_t pos = rec + kRefTypeList;
    // Each entry is its type word, followed by an imported second word for a named type only; the
    // second word of a fixed type is not kept. Agrees walks the list by the same rule.
    for (const TypeEntry& t : types) {
        s.set_u16(pos, t.tw);
        pos += 2;
        if (t.tw & kTwNamedMask) {
            const std::uint16_t imported = SecondWordFor(asking, defining, t.tw, t.second);
            // The import can reserve more space in the asking module, so the word is written by
            // offset after the import is done.
            asking.symbols.set_u16(pos, imported);
            pos += 2;
        }
    }
    return rec;
}

std::uint16_t CopyConstant(ScriptModule& asking, ScriptModule& defining, std::uint16_t symbol) {
    const std::uint16_t rec =
        NewRecord(asking, sym::kConstantSize, 0, kSymConstant,
                  static_cast<std::uint8_t>(SymbolFlags(defining, symbol) & ~kFlPublic),
                  NameOf(defining, symbol), TableRef::Module(0));
    for (std::uint32_t i = 8; i < sym::kConstantSize; ++i)
        asking.symbols.set_u8(rec + i, defining.symbols.u8(symbol + i));
    // A text constant holds the pool offset of its text.
    if (asking.symbols.u8(rec + sym::kConstValue + 10) == VtString)
        asking.symbols.set_u16(
            rec + sym::kConstValue,
            TranslateName(defining, defining.symbols.u16(symbol + sym::kConstValue), asking));
    return rec;
}

// Copies the body byte by byte from offset 8. Offsets in it still refer to the source's block and
// names, so the caller must rewrite them, as CopyRegisteredProcedure does for the alias, the
// library entry and the type list.
std::uint16_t CopyRecord(ScriptModule& asking, const ScriptModule& defining, std::uint16_t symbol,
                         std::uint16_t size, TableRef table) {
    const std::uint16_t rec =
        NewRecord(asking, size, 0, SymbolKind(defining, symbol),
                  static_cast<std::uint8_t>(SymbolFlags(defining, symbol) & ~kFlPublic),
                  NameOf(defining, symbol), table);
    for (std::uint32_t i = 8; i < size; ++i)
        asking.symbols.set_u8(rec + i, defining.symbols.u8(symbol + i));
    return rec;
}

// Follows references in `m` until the defining symbol.
std::uint16_t Defining(ScriptModule*& m, std::uint16_t symbol) {
    // Module and symbol move together, since the offset found is one in the module found. A link
    // that cannot be bound raises its error from here.
    while (SymbolFlags(*m, symbol) & kSymFlagReference) {
        ScriptModule* found = nullptr;
        symbol = ResolveExternalName(symbol, found, *m);
        m = found;
    }
    return symbol;
}

}  // namespace

std::uint16_t TranslateName(const ScriptModule& source, std::uint16_t nameOffset,
                            ScriptModule& module) {
    if (nameOffset == 0 || nameOffset == 0xFFFF) return nameOffset;
    return InternIn(module, NameAt(source.names, nameOffset));
}

namespace {

// A product class copied into the using module: its parent first, then the record with an
// empty member table (members are copied in as they are looked up, class_members.h) and the
// class data; the fields that are offsets into the defining module's block are rewritten
// (names, event list, parent) or cleared (library entry, constructor), so that nothing in the
// copy points into another block. The run time reaches those through the class-id table.
std::uint16_t CopyProductClass(ScriptModule& asking, ScriptModule& defining, std::uint16_t symbol) {
    const ModuleBlock& d = defining.symbols;
    // The import goes up the line of parents until one is 0 or already known in the asking module,
    // so a copy is made after its parent and can hold the parent's new offset.
    std::uint16_t parent = d.u16(symbol + hostclass::kParentSymbol);
    if (parent != 0) parent = ImportSymbol(asking, defining, parent);
    const std::uint16_t rec =
        NewRecord(asking, sym::kHostClassSize, 0, kSymHostClass,
                  static_cast<std::uint8_t>(SymbolFlags(defining, symbol) & ~kFlPublic),
                  NameOf(defining, symbol), TableRef::Module(2));
    ModuleBlock& s = asking.symbols;
    s.set_u16(rec + sym::kTypeWord, d.u16(symbol + sym::kTypeWord));
    // The copy starts at offset 70 and so passes over the member table at 12, whose contents
    // belong to the defining block. The offset fields after 70 are copied too and replaced below.
    for (std::uint32_t i = hostclass::kClassValue; i < sym::kHostClassSize; ++i)
        s.set_u8(rec + i, d.u8(symbol + i));
    s.set_u16(rec + hostclass::kParentSymbol, parent);
    s.set_u16(rec + hostclass::kLibraryEntry, 0);
    s.set_u16(rec + hostclass::kConstructor, 0);
    if (s.u16(rec + hostclass::kByOrdinal) == 0)
        s.set_u16(rec + hostclass::kEntry,
                  TranslateName(defining, d.u16(symbol + hostclass::kEntry), asking));
    const std::uint16_t events =
        CopyEventList(defining, d.u16(symbol + hostclass::kEvents), asking);
    asking.symbols.set_u16(rec + hostclass::kEvents, events);
    return rec;
}

}  // namespace

// Gives the offset under which the asking module knows a type, class or host class, and makes a
// record when no fitting one is found. Types and classes become references in table 3, host
// classes become copies in table 2.
std::uint16_t ImportSymbol(ScriptModule& asking, ScriptModule& definingIn, std::uint16_t symbol) {
    ScriptModule* defining = &definingIn;
    // References are followed first, so that the new record leads straight to the definition and
    // not to a module in between. When A imports from B a type that B took from C, the link is
    // made to C; when the type is A's own, its own offset comes back.
    symbol = Defining(defining, symbol);
    if (defining == &asking) return symbol;
    const std::string_view name = NameOf(*defining, symbol);
    const std::uint16_t hash = HashName(name);
    const std::uint8_t kind = SymbolKind(*defining, symbol);
    const std::uint16_t known = FindName(name, asking.names);
    if (known != kNoName) {
        if (kind == kSymHostClass) {
            // For a host class the name alone is enough. A reference below must also have the same
            // resolved offset and the same module id, since two modules can each define a type of
            // that name.
            const std::uint16_t r = FindSymbol(asking, hash, known, TableRef::Module(2));
            if (r && SymbolKind(asking, r) == kSymHostClass) return r;
        } else {
            const std::uint16_t r = FindSymbol(asking, hash, known, TableRef::Module(3));
            if (r && ResolvedOf(asking, r) == symbol) {
                const std::uint16_t e = EntryOf(asking, r);
                if (asking.symbols.u32(e + kUseEntryModule) == defining->id()) return r;
            }
        }
    }
    if (kind == kSymHostClass) return CopyProductClass(asking, *defining, symbol);
    if (kind != kSymType && kind != kSymClass) RaiseNamed(kErrExternalMismatch, name, asking);
    const std::uint16_t entry = AddUseLink(*defining, asking);
    const std::uint16_t size = kind == kSymType ? kTypeRefSize : kClassRefSize;
    const std::uint8_t flags = static_cast<std::uint8_t>(
        (SymbolFlags(*defining, symbol) & ~kFlPublic) | kSymFlagReference);
    const std::uint16_t rec =
        NewRecord(asking, size, sym::kReferencePrefix, kind, flags, name, TableRef::Module(3));
    ModuleBlock& s = asking.symbols;
    s.set_u16(rec - 4u, entry);
    // The reference starts out resolved: the definition is at hand, so its offset is stored at
    // once, and the search above can recognize the record on the next import.
    s.set_u16(rec - 2u, symbol);
    s.set_u16(rec + sym::kInstanceSize, defining->symbols.u16(symbol + sym::kInstanceSize));
    s.set_u16(rec + sym::kClassId, defining->symbols.u16(symbol + sym::kClassId));
    if (kind == kSymClass) {
        s.set_u16(rec + sym::kParentClassId, defining->symbols.u16(symbol + sym::kParentClassId));
        if (const std::uint16_t parent = defining->symbols.u16(symbol + sym::kParentClass)) {
            const std::uint16_t p = ImportSymbol(asking, *defining, parent);
            asking.symbols.set_u16(rec + sym::kParentClass, p);
        }
    }
    return rec;
}

std::uint16_t MakeReferenceSymbol(ScriptModule& asking, ScriptModule& defining,
                                  std::uint16_t symbol) {
    const std::uint8_t kind = SymbolKind(defining, symbol);
    switch (kind) {
        case kSymConstant:
            return CopyConstant(asking, defining, symbol);
        case kSymType:
        case kSymClass:
        case kSymHostClass:
            return ImportSymbol(asking, defining, symbol);
        case kSymExternal:
            return CopyRegisteredProcedure(defining, symbol, asking, TableRef::Module(0));
        default:
            break;
    }
    // The use link is made only here, since the cases above add a link themselves where they need
    // one.
    const Placement at{AddUseLink(defining, asking), TableRef::Module(1), false};
    if (kind == kSymVariable) return MakeVariableReference(asking, defining, symbol, at);
    if (IsProcedure(kind)) return MakeProcedureReference(asking, defining, symbol, at);
    RaiseNamed(kErrExternalMismatch, NameOf(defining, symbol), asking);
}

std::uint16_t MakeMemberReference(ScriptModule& asking, ScriptModule& defining,
                                  std::uint16_t member, std::uint16_t owner) {
    // The owner must be a class reference of the asking module: its offset fills the prefix in
    // place of a use entry, and the new record is chained in its member table. ResolveMember later
    // reaches the defining module through it.
    const Placement at{
        owner, TableRef::InBlock(static_cast<std::uint16_t>(owner + sym::kMemberTable)), true};
    const std::uint8_t kind = SymbolKind(defining, member);
    if (kind == kSymVariable) return MakeVariableReference(asking, defining, member, at);
    if (IsProcedure(kind)) return MakeProcedureReference(asking, defining, member, at);
    RaiseNamed(kErrExternalMismatch, NameOf(defining, member), asking);
}

// Turns a number of entries into a number of words. Three entries of which only the middle one has
// a second word give 1 + 2 + 1 = 4, so the reads must go by the word position and not by the entry
// index.
std::uint16_t TypeListWords(std::uint16_t count, const ModuleBlock& block, std::uint32_t list) {
    std::uint32_t words = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t tw = block.u16(list + 2u * words);
        words += HasSecondWord(tw) ? 2 : 1;
    }
    return static_cast<std::uint16_t>(words);
}

// The block dest has to be that of module, because type words are written through dest and second
// words through module.symbols. The length is in words, as TypeListWords gives it, not in entries.
void CopyTypeList(ModuleBlock& dest, std::uint32_t to, const ScriptModule& source,
                  std::uint32_t from, std::uint16_t words, ScriptModule& module) {
    for (std::uint16_t i = 0; i < words; ++i) {
        const std::uint16_t tw = source.symbols.u16(from + 2u * i);
        dest.set_u16(to + 2u * i, tw);
        if (!HasSecondWord(tw) || i + 1 >= words) continue;
        ++i;
        std::uint16_t second = source.symbols.u16(from + 2u * i);
        if (SecondIsSymbol(tw) && second != 0)
            second = ImportSymbol(module, const_cast<ScriptModule&>(source), second);
        module.symbols.set_u16(to + 2u * i, second);
    }
}

std::uint16_t CopyRegisteredProcedure(const ScriptModule& source, std::uint16_t symbol,
                                      ScriptModule& module, TableRef table) {
    const std::uint16_t words = source.symbols.u16(symbol + sym::kTypeListCount);
    const std::uint32_t size = sym::kTypeList + 2u * words;
    // Record sizes are 16-bit: a larger size would be cut off by the cast below, and the type list
    // would then be written past the end of its record.
    if (size > 0xFFFF) RaiseRunError(kErrInternal);
    const std::uint16_t rec =
        CopyRecord(module, source, symbol, static_cast<std::uint16_t>(size), table);
    const std::uint8_t flags = SymbolFlags(source, symbol);
    if (!(flags & kProcByNumber))  // an ordinal or method id stays a number
        module.symbols.set_u16(
            rec + sym::kAliasName,
            TranslateName(source, source.symbols.u16(symbol + sym::kAliasName), module));
    // The copy binds through a library entry of its own module, afresh; a host procedure keeps
    // its number.
    module.symbols.set_u32(
        rec + sym::kEntryHandle,
        (flags & kProcHost) ? source.symbols.u32(symbol + sym::kEntryHandle) : 0);
    std::uint16_t library = 0;
    // The library entry is found by name, as the source's entry offset means nothing in this
    // module. With no entry, or a name word of 0xFFFF, the copy gets library 0.
    if (const std::uint16_t lib = source.symbols.u16(symbol + sym::kLibraryEntry)) {
        const std::uint16_t name = source.symbols.u16(lib + 2u);
        if (name != 0xFFFF) library = FindOrAddLibraryEntry(NameAt(source.names, name), module);
    }
    module.symbols.set_u16(rec + sym::kLibraryEntry, library);
    CopyTypeList(module.symbols, rec + sym::kTypeList, source, symbol + sym::kTypeList, words,
                 module);
    return rec;
}

std::uint16_t CopyEventList(const ScriptModule& source, std::uint16_t first, ScriptModule& module) {
    std::vector<std::uint16_t> events;
    // Bounds the walk on a list that loops: at 8 bytes an event, a block with 80 bytes in use
    // allows at most 11 steps.
    std::uint32_t steps = source.symbols.used / 8u + 1;
    for (std::uint16_t e = first; e && steps--; e = source.symbols.u16(e + sym::kEventNext))
        events.push_back(e);
    std::uint16_t head = 0;
    // From the last to the first, each put at the front: the copy keeps the order.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const std::uint16_t e = *it;
        const std::uint16_t args = source.symbols.u16(e + sym::kEventArgCount);
        // An event without arguments ends before its word count, so that field is neither read,
        // reserved nor written for it.
        const std::uint16_t words = args ? source.symbols.u16(e + sym::kEventWordCount) : 0;
        const std::uint32_t size = args ? sym::kEventTypes + 2u * words : sym::kEventWordCount;
        if (size > 0xFFFF) RaiseRunError(kErrInternal);
        const std::uint16_t rec = ReserveSymbolSpace(static_cast<std::uint16_t>(size), module);
        ModuleBlock& s = module.symbols;
        s.set_u16(rec + sym::kEventNext, head);
        s.set_u16(rec + sym::kEventName,
                  TranslateName(source, source.symbols.u16(e + sym::kEventName), module));
        s.set_u16(rec + sym::kEventId, source.symbols.u16(e + sym::kEventId));
        s.set_u16(rec + sym::kEventArgCount, args);
        if (args) {
            s.set_u16(rec + sym::kEventWordCount, words);
            CopyTypeList(module.symbols, rec + sym::kEventTypes, source, e + sym::kEventTypes,
                         words, module);
        }
        head = rec;
    }
    return head;
}

// The query has no part in the result, which depends on the symbol found and the two modules.
std::uint16_t MakeKnownByLinker(ScriptModule& asking, ScriptModule& defining, std::uint16_t symbol,
                                const NameQuery&) {
    return MakeReferenceSymbol(asking, defining, symbol);
}

ScriptModule& GetUsedModule(std::uint16_t entry, ScriptModule& module) {
    // The module id in the entry is tried first. When it leads to no module, the name kept in the
    // entry is looked up in the session, and without a session the module counts as not found.
    if (ScriptModule* m = ModuleById(module.symbols.u32(entry + kUseEntryModule))) return *m;
    const std::string_view name = NameAt(module.names, module.symbols.u16(entry + kUseEntryName));
    ScriptModule* found = module.session ? module.session->FindModule(name) : nullptr;
    // A module that finds itself under the used name is treated as not found, so it is not linked
    // to itself.
    if (found == nullptr || found == &module) RaiseNamed(kErrModuleNotFound, name, module);
    AddUseLink(*found, module);
    return *found;
}

namespace {

bool SameType(ScriptModule& ma, std::uint16_t twa, std::uint16_t sa, ScriptModule& mb,
              std::uint16_t twb, std::uint16_t sb, int depth);

// Compares the two member tables by position as well as by name, so the same members in another
// order do not match.
bool SameMembers(ScriptModule& ma, std::uint16_t a, ScriptModule& mb, std::uint16_t b, int depth) {
    std::vector<std::uint16_t> la, lb;
    ForEachSymbol(ma, TableRef::InBlock(a + sym::kMemberTable),
                  [&](std::uint16_t r) { la.push_back(r); });
    ForEachSymbol(mb, TableRef::InBlock(b + sym::kMemberTable),
                  [&](std::uint16_t r) { lb.push_back(r); });
    if (la.size() != lb.size()) return false;
    for (std::size_t i = 0; i < la.size(); ++i) {
        const std::uint16_t x = la[i], y = lb[i];
        // Members that are not variables have to agree in kind and name only; their parameters are
        // not compared.
        if (SymbolKind(ma, x) != kSymVariable || SymbolKind(mb, y) != kSymVariable) {
            if (SymbolKind(ma, x) != SymbolKind(mb, y) || NameOf(ma, x) != NameOf(mb, y))
                return false;
            continue;
        }
        if (NameOf(ma, x) != NameOf(mb, y)) return false;
        const std::uint16_t twx = ma.symbols.u16(x + sym::kTypeWord),
                            twy = mb.symbols.u16(y + sym::kTypeWord);
        // Taken from x alone but used for y too: where the type words differ, SameType returns
        // false before it looks at either second word.
        const bool typed = (twx & (kTwNamedMask | kTwFixed | kTwArray)) != 0;
        if (!SameType(ma, twx, typed ? ma.symbols.u16(x + sym::kSecondWord) : 0, mb, twy,
                      typed ? mb.symbols.u16(y + sym::kSecondWord) : 0, depth + 1))
            return false;
        if (twx & kTwArray) {
            const std::uint16_t dx = ma.symbols.u16(x + sym::kArrayDescriptorRef);
            const std::uint16_t dy = mb.symbols.u16(y + sym::kArrayDescriptorRef);
            const std::uint8_t nx = dx ? ma.symbols.u8(dx + sym::kDimensions) : 0;
            const std::uint8_t ny = dy ? mb.symbols.u8(dy + sym::kDimensions) : 0;
            if (nx != ny) return false;
            // Each dimension has 4 bytes of bounds, so two dimensions compare 8 bytes. Equal
            // counts above 0 mean both descriptors are there; with 0 the loop does not run.
            for (std::uint32_t k = 0; k < 4u * nx; ++k)
                if (ma.symbols.u8(dx + sym::kBounds + k) != mb.symbols.u8(dy + sym::kBounds + k))
                    return false;
        }
    }
    return true;
}

bool SameNamed(ScriptModule& ma0, std::uint16_t a, ScriptModule& mb0, std::uint16_t b, int depth) {
    if (depth > 32) return false;  // nesting that deep only comes from a damaged file
    ScriptModule* ma = &ma0;
    ScriptModule* mb = &mb0;
    // Both sides are followed to their definitions, each in its own module, so a reference and the
    // type it stands for are equal at the next test.
    a = Defining(ma, a);
    b = Defining(mb, b);
    if (ma == mb && a == b) return true;
    const std::uint8_t ka = SymbolKind(*ma, a), kb = SymbolKind(*mb, b);
    if (ka != kb) return false;
    // A host class is copied into the modules that use it, so offsets differ between them and the
    // class id with the name decides.
    if (ka == kSymHostClass)
        return ma->symbols.u16(a + hostclass::kClassId) ==
                   mb->symbols.u16(b + hostclass::kClassId) &&
               NameOf(*ma, a) == NameOf(*mb, b);
    if (ka != kSymType && ka != kSymClass) return false;
    return SameMembers(*ma, a, *mb, b, depth);
}

bool SameType(ScriptModule& ma, std::uint16_t twa, std::uint16_t sa, ScriptModule& mb,
              std::uint16_t twb, std::uint16_t sb, int depth) {
    if (twa != twb) return false;
    if (twa & kTwFixed) return sa == sb;
    // If either second word is 0 there is no type to compare, and the result is false even when
    // both are 0.
    if (twa & kTwNamedMask) return sa && sb && SameNamed(ma, sa, mb, sb, depth);
    return true;
}

// Checks the found symbol against the reference; false on a mismatch.
bool Agrees(ScriptModule& refm, std::uint16_t ref, ScriptModule& defm, std::uint16_t def) {
    const std::uint8_t kind = SymbolKind(refm, ref);
    if (SymbolKind(defm, def) != kind) return false;
    const ModuleBlock& r = refm.symbols;
    const ModuleBlock& d = defm.symbols;
    switch (kind) {
        case kSymVariable: {
            const std::uint16_t tw = r.u16(ref + sym::kTypeWord);
            if (d.u16(def + sym::kTypeWord) != tw) return false;
            if (tw & kTwArray) {
                const std::uint16_t desc = d.u16(def + sym::kArrayDescriptorRef);
                if ((desc ? d.u8(desc + sym::kDimensions) : 0) != r.u8(ref + kRefDimensions))
                    return false;
            }
            if (tw & kTwFixed) return d.u16(def + sym::kSecondWord) == r.u16(ref + sym::kStorage);
            if (tw & kTwNamedMask)
                return SameNamed(refm, r.u16(ref + kRefImported), defm,
                                 d.u16(def + sym::kSecondWord), 0);
            return true;
        }
        case kSymFunction:
        case kSymSub: {
            std::vector<TypeEntry> types = ProcedureTypes(defm, def);
            // The count has to match before the walk, because the loop takes its length from the
            // definition and would otherwise read past the end of the reference's list.
            if (types.size() - 1 != r.u16(ref + sym::kParamCount)) return false;
            std::uint32_t at = ref + kRefTypeList;
            for (const TypeEntry& t : types) {
                const std::uint16_t tw = r.u16(at);
                at += 2;
                if (tw != t.tw) return false;
                if (tw & kTwNamedMask) {
                    if (!SameNamed(refm, r.u16(at), defm, t.second, 0)) return false;
                    at += 2;
                }
            }
            return true;
        }
        case kSymProperty: {
            const std::uint16_t tw = r.u16(ref + sym::kTypeWord);
            // A reference made when only the get half existed still agrees after a set half is
            // added, but a half that it names must still be declared.
            for (std::size_t field : {kRefGetHalf, kRefSetHalf}) {
                if (r.u16(ref + field) == 0) continue;  // the half this reference does not name
                const std::uint16_t half = static_cast<std::uint16_t>(
                    def + (field == kRefSetHalf ? sym::kProcedureSize : 0));
                if (!(d.u8(half + 1u) & kFlDeclared)) return false;
                // The by-value bit is masked on both sides, so a difference in that bit alone is
                // accepted.
                if ((d.u16(half + sym::kTypeWord) & ~kTwByValue) != (tw & ~kTwByValue))
                    return false;
            }
            return true;
        }
        case kSymType:
        case kSymClass:
            // Members are not compared here; the class id that ImportSymbol copied has to equal
            // the definition's.
            return d.u16(def + sym::kClassId) == r.u16(ref + sym::kClassId);
        default:
            return true;
    }
}

// A member reference: its class reference is bound first (which links the defining module),
// then the member is looked up by name in that class's member table and checked.
std::uint16_t ResolveMember(std::uint16_t symbol, ScriptModule*& found, ScriptModule& module) {
    const std::uint16_t owner = EntryOf(module, symbol);
    const std::string_view name = NameOf(module, symbol);
    // The owner offset must leave room for a prefix, have its first 8 bytes within the used block
    // and name a reference that is not itself a member reference. The last point also keeps the
    // call below from coming back into this function.
    if (owner < sym::kReferencePrefix || owner + 8u > module.symbols.used ||
        (SymbolFlags(module, owner) & (kSymFlagReference | kFlMemberRef)) != kSymFlagReference)
        RaiseRunError(kErrInternal);
    ScriptModule* used = nullptr;
    const std::uint16_t cls = ResolveExternalName(owner, used, module);
    // The owner is bound even when the member's offset is known, because only that gives the
    // module the offset belongs to.
    if (const std::uint16_t resolved = ResolvedOf(module, symbol)) {
        if (resolved + 8u > used->symbols.used) RaiseRunError(kErrInternal);
        found = used;
        return resolved;
    }
    const std::uint16_t off = FindName(name, used->names);
    const std::uint16_t def =
        off == kNoName
            ? 0
            : FindSymbol(*used, HashName(name), off, TableRef::InBlock(cls + sym::kMemberTable));
    if (def == 0) RaiseNamed(kErrExternalNotFound, name, module);
    if (!Agrees(module, symbol, *used, def)) RaiseNamed(kErrExternalMismatch, name, module);
    SetResolved(module, symbol, def);
    found = used;
    return def;
}

}  // namespace

bool SameNamedType(ScriptModule& ma, std::uint16_t a, ScriptModule& mb, std::uint16_t b) {
    return SameNamed(ma, a, mb, b, 0);
}

// Returns the offset of the definition and sets found to the module that holds it; the two must be
// used together. A search that fails raises an error.
std::uint16_t ResolveExternalName(std::uint16_t symbol, ScriptModule*& found,
                                  ScriptModule& module) {
    try {
        // A symbol that is no reference is its own definition. An offset too small to have a
        // prefix before it is treated the same way, since there is no full prefix to read.
        if (!(SymbolFlags(module, symbol) & kSymFlagReference) || symbol < sym::kReferencePrefix) {
            found = &module;
            return symbol;
        }
        if ((SymbolFlags(module, symbol) & kFlMemberRef) == kFlMemberRef)
            return ResolveMember(symbol, found, module);
        const std::uint16_t entry = EntryOf(module, symbol);
        const std::string_view name = NameOf(module, symbol);
        // A kept offset counts only while the use entry leads to a module that ModuleById knows;
        // then neither the search nor Agrees is run again. Otherwise the name is looked up afresh
        // below.
        if (const std::uint16_t resolved = ResolvedOf(module, symbol)) {
            if (ScriptModule* used = ModuleById(module.symbols.u32(entry + kUseEntryModule))) {
                // A resolved offset from a damaged image must still name a record there.
                if (resolved + 8u > used->symbols.used) RaiseRunError(kErrInternal);
                found = used;
                return resolved;
            }
        }
        ScriptModule& used = GetUsedModule(entry, module);
        const std::uint8_t kind = SymbolKind(module, symbol);
        const std::uint16_t flags = static_cast<std::uint16_t>(
            kSearchSelf | (kind == kSymType || kind == kSymClass ? kSearchTypes : 0));
        ScriptModule* where = nullptr;
        const std::uint16_t def = FindNameInUseGraph(name, flags, used, {}, &where);
        // A definition reported in any module other than the used one is not accepted, since the
        // use entry leads to the used module and the offset kept below is read as one in its
        // block.
        if (def == 0 || where != &used) RaiseNamed(kErrExternalNotFound, name, module);
        if (!Agrees(module, symbol, used, def)) {
            // Clears an older offset, so that a later call searches and checks again instead of
            // taking the reference as bound.
            SetResolved(module, symbol, 0);
            RaiseNamed(kErrExternalMismatch, name, module);
        }
        SetResolved(module, symbol, def);
        found = &used;
        return def;
    } catch (const ByteRangeError&) {
        // Offsets from a damaged image can point outside a block; the range error from such an
        // access becomes a script error here.
        RaiseRunError(kErrInternal);
    }
}

// Clears what holds only for the modules as they are linked now, among it the list of users and
// the module ids in the use entries. The module names in the entries stay, so GetUsedModule can
// find the modules by name again.
void ResetModuleLinks(ScriptModule& module) {
    module.first_user = nullptr;
    module.first_user_entry = 0;
    std::uint32_t steps = module.symbols.used / kUseEntrySize + 1;
    for (std::uint16_t e = module.use_list; e && steps--;
         e = module.symbols.u16(e + kUseEntryNext)) {
        module.symbols.set_u32(e + kUseEntryModule, 0);
        module.symbols.set_u32(e + kUseEntryNextUser, 0);
        module.symbols.set_u16(e + kUseEntryNextUserEntry, 0);
    }
    // Table 1 holds the references to variables and procedures, table 3 those to types and
    // classes.
    for (int table : {1, 3})
        ForEachSymbol(module, TableRef::Module(table), [&](std::uint16_t rec) {
            if (rec >= sym::kReferencePrefix) ClearReference(rec, module);
        });
    steps = module.symbols.used / kLibraryEntrySize + 1;
    for (std::uint16_t e = module.library_list; e && steps--; e = module.symbols.u16(e))
        module.symbols.set_u32(e + 4u, 0);
}

}  // namespace merok::script
