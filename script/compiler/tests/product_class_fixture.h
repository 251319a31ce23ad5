// Product (host) classes written into a module the way host registration lays them out, with
// their class ids entered in a session's class-id table, for the member lookup tests.
#pragma once

#include <initializer_list>
#include <string>

#include "script/core/module_image.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"
#include "script/runtime/interpreter/run_state.h"
#include "script/runtime/objects/host_registration.h"

namespace decl_test {

using namespace merok::script;

// Common start of the class, property and method records. Interning the name also yields its hash,
// which AddSymbolRecord needs, so it comes first. The result is the record's offset in the symbol
// block, and the callers write their own fields relative to it.
inline std::uint16_t AddRecord(ScriptModule& m, std::uint16_t size, std::uint8_t kind,
                               std::uint8_t flags, const std::string& name, TableRef table) {
    const std::uint16_t rec = ReserveSymbolSpace(size, m);
    std::uint16_t hash = 0;
    const std::uint16_t off = InternNameUpper(name, &hash, m.names);
    AddSymbolRecord(m, rec, hash, kind, flags, table);
    SetSymbolName(m, rec, off);
    return rec;
}

inline std::uint16_t AddProductClass(ScriptSession& s, ScriptModule& m, const std::string& name,
                                     std::uint16_t id, std::uint16_t parentId = 0,
                                     std::uint16_t parentSymbol = 0) {
    const std::uint16_t rec =
        AddRecord(m, sym::kHostClassSize, kSymHostClass, kFlPublic, name, TableRef::Module(2));
    m.symbols.set_u16(rec + hostclass::kClassId, id);
    m.symbols.set_u16(rec + hostclass::kParentId, parentId);
    m.symbols.set_u16(rec + hostclass::kParentSymbol, parentSymbol);
    m.symbols.set_u16(rec + hostclass::kConstructor, 0x44);  // offsets into this block only
    m.symbols.set_u16(rec + hostclass::kLibraryEntry, 0x48);
    // Ties the class id to the module and the record's offset, so that the session can get from an
    // id to the class.
    ClassIdEntry* e = s.class_ids.add(id);
    e->module = m.id();
    e->classSymbol = rec;
    return rec;
}

// The member table lies inside the class record itself, so a member belongs to a class by the
// offset of that table in the block.
inline TableRef Members(std::uint16_t cls) {
    return TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers));
}

inline std::uint16_t AddProperty(ScriptModule& m, std::uint16_t cls, const std::string& name,
                                 std::uint16_t tw, std::uint16_t id, std::uint16_t second = 0) {
    // A type word with a second word needs two more bytes. The same test guards the write of
    // second below; if the two differed, that write would run past the reserved record.
    const std::uint16_t size =
        static_cast<std::uint16_t>(sym::kHostPropertySize + (HasSecondWord(tw) ? 2 : 0));
    const std::uint16_t rec = AddRecord(m, size, kSymHostProperty, kFlPublic, name, Members(cls));
    m.symbols.set_u16(rec + sym::kTypeWord, tw);
    m.symbols.set_u16(rec + hostprop::kId, id);
    // Read back from the class record, so the class has to be added before its properties.
    m.symbols.set_u16(rec + hostprop::kClassId, m.symbols.u16(cls + hostclass::kClassId));
    if (HasSecondWord(tw)) m.symbols.set_u16(rec + hostprop::kSecond, second);
    return rec;
}

// A method bound by number; words: the compact type list, result first.
inline std::uint16_t AddMethod(ScriptModule& m, std::uint16_t cls, const std::string& name,
                               std::uint16_t params, std::initializer_list<std::uint16_t> words) {
    const std::uint16_t n = static_cast<std::uint16_t>(words.size());
    // The record grows by two bytes per type word. With words {a, b} it is kTypeList + 4 long, the
    // type word is a, the count is 2, and a and b follow from kTypeList on.
    const std::uint16_t rec =
        AddRecord(m, static_cast<std::uint16_t>(sym::kTypeList + 2 * n), kSymHostMethod,
                  kFlPublic | kFlDeclared, name, Members(cls));
    // The result type stands here and again as the first entry of the list, so words must not be
    // empty.
    m.symbols.set_u16(rec + sym::kTypeWord, *words.begin());
    m.symbols.set_u16(rec + sym::kExternalParams, params);
    m.symbols.set_u16(rec + sym::kTypeListCount, n);
    std::uint32_t at = rec + sym::kTypeList;
    for (std::uint16_t w : words) {
        m.symbols.set_u16(at, w);
        at += 2;
    }
    return rec;
}

// Appends an event to the class's list; words: the compact type list of its arguments.
inline std::uint16_t AddEvent(ScriptModule& m, std::uint16_t cls, const std::string& name,
                              std::uint16_t id, std::uint16_t args,
                              std::initializer_list<std::uint16_t> words) {
    const std::uint16_t n = static_cast<std::uint16_t>(words.size());
    // Events have no symbol record of their own: only space is reserved, and the class's chain
    // leads to them. Without arguments the record ends before kEventWordCount, which is why the
    // count and types are written only if args is not zero.
    const std::uint16_t rec = ReserveSymbolSpace(
        static_cast<std::uint16_t>(args ? sym::kEventTypes + 2 * n : sym::kEventWordCount), m);
    std::uint16_t hash = 0;
    m.symbols.set_u16(rec + sym::kEventName, InternNameUpper(name, &hash, m.names));
    m.symbols.set_u16(rec + sym::kEventId, id);
    m.symbols.set_u16(rec + sym::kEventArgCount, args);
    if (args) {
        m.symbols.set_u16(rec + sym::kEventWordCount, n);
        std::uint32_t at = rec + sym::kEventTypes;
        for (std::uint16_t w : words) {
            m.symbols.set_u16(at, w);
            at += 2;
        }
    }
    // link is the offset of the word that holds the next event's offset, first the class's
    // kEvents, then the kEventNext of each event. The walk stops at a 0 word and the new record
    // goes there, so events keep the order in which they were added.
    std::uint32_t link = cls + hostclass::kEvents;
    while (m.symbols.u16(link) != 0) link = m.symbols.u16(link) + sym::kEventNext;
    m.symbols.set_u16(link, rec);
    return rec;
}

}  // namespace decl_test
