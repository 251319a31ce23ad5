// Layouts of the symbol records the compiler makes, by kind. Offsets are from the record's
// head (kind, flags, next, next in hash chain, name: symbol_table.h); the fields the run time
// reads already stand in symbol_layout.h and are not repeated here. Compiled module
// files carry these records byte for byte; docs/declarations.md draws them.
#pragma once

#include <cstdint>

#include "script/core/symbol_layout.h"

namespace merok::script {

// Type word (16 bits): low byte the data type, high byte the flags below.
inline constexpr std::uint8_t kDtVariant = 0, kDtInteger = 1, kDtLong = 2, kDtSingle = 3,
                              kDtDouble = 4, kDtCurrency = 5, kDtString = 6, kDtAny = 8,
                              kDtNamed = 9;
// A SUB's result; also "not set" in the DEFtype table.
inline constexpr std::uint8_t kDtNoResult = 10;
inline constexpr std::uint16_t kTwType = 0x0100;
inline constexpr std::uint16_t kTwHostClass = 0x0200;
inline constexpr std::uint16_t kTwClass = 0x0400;
inline constexpr std::uint16_t kTwByValue = 0x0800;
inline constexpr std::uint16_t kTwFixed = 0x1000;
inline constexpr std::uint16_t kTwArray = 0x2000;
inline constexpr std::uint16_t kTwList = 0x4000;
inline constexpr std::uint16_t kTwClassId = 0x8000;
inline constexpr std::uint16_t kTwNamedMask = kTwType | kTwHostClass | kTwClass;
// A type word followed by a second word in compact type lists: a named type or class (by
// symbol or, with 0x8000, by class id) or a fixed-length String.
inline bool HasSecondWord(std::uint16_t tw) {
    return ((tw >> 8) & 0x17) != 0;
}
// A second word that is a class or type symbol of the list's module (not a class id).
inline bool SecondIsSymbol(std::uint16_t tw) {
    return (tw & kTwNamedMask) != 0 && (tw & kTwClassId) == 0;
}

// Dimensions an array may have at most.
inline constexpr int kMaxArrayDimensions = 8;

// Declaration flags as stored in a symbol's flags byte.
inline constexpr std::uint8_t kFlStorageMask = 0x03;
inline constexpr std::uint8_t kFlForward = 0x04;   // procedure declared forward / used only
inline constexpr std::uint8_t kFlDeclared = 0x08;  // PROPERTY half declared; array dynamic
inline constexpr std::uint8_t kFlPublic = 0x10;
inline constexpr std::uint8_t kFlStatic = 0x20;
inline constexpr std::uint8_t kFlMemberRef =
    0x03;  // on a reference: member of another module's class

namespace sym {
// Record sizes.
inline constexpr std::uint16_t kPlainVariableSize = 12;
inline constexpr std::uint16_t kTypedVariableSize = 14;  // with a second word
inline constexpr std::uint16_t kArrayVariableSize = 16;  // with a second word and a descriptor
inline constexpr std::uint16_t kConstantSize = 26;
inline constexpr std::uint16_t kAliasSize = 14;
inline constexpr std::uint16_t kIterationSize = 12;
inline constexpr std::uint16_t kPropertySize = 276;
inline constexpr std::uint16_t kTypeSize = 72;
inline constexpr std::uint16_t kClassSize = 80;
inline constexpr std::uint16_t kLabelSize = 12;
inline constexpr std::uint16_t kExternalBaseSize = 26;  // plus 2 per further type-list word
inline constexpr std::uint16_t kHostClassSize = 92;
inline constexpr std::uint16_t kReferencePrefix = 4;

// Variable (kind 3): type word +8, storage +10 and second word +12 (symbol_layout.h).
inline constexpr std::size_t kArrayDescriptorRef = 14;
// Procedure halves (kinds 7, 8, 9): result type +8 and the run time's fields.
inline constexpr std::size_t kResultSecond = 10;  // second word of the result type
inline constexpr std::size_t kOwnerClass = 76;    // class symbol of a method, 0 at module level
// TYPE (10) and CLASS (11).
inline constexpr std::size_t kInstanceSize = 8;
inline constexpr std::size_t kMemberTable = 10;  // SymbolTable, 58 bytes
inline constexpr std::size_t kClassId = 68;
inline constexpr std::size_t kParentClassId = 70;  // CLASS: the parent's class data word
inline constexpr std::size_t kParentClass = 72;    // CLASS: parent class symbol
inline constexpr std::size_t kSubNew = 74;
inline constexpr std::size_t kSubDelete = 76;
inline constexpr std::size_t kNewParamCount = 78;
inline constexpr std::size_t kClassFlags = 79;  // 1: derives from a product class
// Label (13).
inline constexpr std::size_t kLabelCode = 8;
inline constexpr std::size_t kLabelFixups = 10;
// Array descriptor (14): kind byte, dimension count, 6 free bytes, then per dimension
// {i16 lower bound, u16 element count}.
inline constexpr std::size_t kDimensions = 1;
inline constexpr std::size_t kBounds = 8;
// External procedure (15) and product method (18); DECLARE ... LIB and host registration
// make the same record.
inline constexpr std::size_t kEntryHandle =
    10;  // u32: bound entry (0 until bound), or host procedure number
inline constexpr std::size_t kAliasName =
    14;  // ALIAS / entry name offset, or the ordinal (flag 0x08)
inline constexpr std::size_t kMethodClass = 16;   // method: its class symbol
inline constexpr std::size_t kLibraryEntry = 18;  // 0: a host procedure
inline constexpr std::size_t kTypeListCount = 20;
inline constexpr std::size_t kExternalParams = 22;
inline constexpr std::size_t kTypeList = 24;
// Product (host) class (16) and property (17): host_class_layout.h. A property
// record is 14 bytes, 16 with a second word.
inline constexpr std::uint16_t kHostPropertySize = 14;
// Event list record: u16 next, u16 name, u16 event id, u16 argument count, and with
// arguments u16 number of type words and the compact type list.
inline constexpr std::size_t kEventNext = 0;
inline constexpr std::size_t kEventName = 2;
inline constexpr std::size_t kEventId = 4;
inline constexpr std::size_t kEventArgCount = 6;
inline constexpr std::size_t kEventWordCount = 8;
inline constexpr std::size_t kEventTypes = 10;
}  // namespace sym

}  // namespace merok::script
