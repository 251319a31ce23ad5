// The container instructions: array and LIST element values and references (86 to 101),
// REDIM [PRESERVE], ERASE, FORALL with its alias and LISTTAG, and the reference slot of a
// whole array or LIST.
//
// A whole-container reference slot: payload = the variable's storage (a fixed array's first
// element, or the 4 bytes holding a dynamic array's block handle or a LIST's header handle),
// aux = the declaring symbol, extra = the declaring module's reference; flags: array
// (0x20, with 0x40 for a dynamic array) or LIST (0x08), 0x10 for fixed-length String elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/runtime/containers/array_block.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

// Bytes of an array or LIST variable's storage: a fixed array's elements, else the 4-byte
// handle of its block or header.
std::size_t ContainerStorageBytes(ScriptModule& m, std::uint16_t symbol);

// Pushes the reference slot of a whole array or LIST variable.
void PushContainerRef(ScriptThread& t, std::uint8_t* storage, ScriptModule& m,
                      std::uint16_t symbol);

// Element instructions 86 to 101; operand: the array or LIST symbol. A LIST element access
// followed by 164 (ERASE) or 165 (ISELEMENT) consumes that opcode.
void ElementInstruction(ScriptThread& t, std::uint8_t op, std::uint16_t symbol);
void RedimInstruction(ScriptThread& t, std::uint16_t symbol, bool preserve);
void EraseInstruction(ScriptThread& t);
// FORALL: true when the jump is to be taken (init: nothing to visit; next: another element).
bool ForAllInit(ScriptThread& t, std::uint16_t alias);
bool ForAllNext(ScriptThread& t, std::uint16_t alias);
void AliasInstruction(ScriptThread& t, std::uint16_t alias, bool reference);
void ListTagInstruction(ScriptThread& t, std::uint16_t alias);

// Releases what a scope's array or LIST variable holds (its elements, block or header);
// `room` is the number of bytes of storage the scope has from the variable on.
void ReleaseContainerVariable(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                              std::uint8_t* storage, std::size_t room);

// The bounds and elements of an array variable (its symbol in module m, its storage): the
// block of a dynamic array, the declaration of a fixed one. False for a dynamic array that
// has no bounds yet.
struct ArrayView {
    ArrayDescriptor bounds;
    std::uint8_t* data = nullptr;
    std::uint16_t elementSize = 0;
};
bool ViewArray(ScriptSession& s, ScriptModule& m, std::uint16_t symbol, std::uint8_t* storage,
               ArrayView& out);

// LBOUND / UBOUND of the array that a whole-array reference slot names.
std::int32_t ArrayBoundOf(ScriptSession& s, const ValueSlot& array, int dimension, bool upper);

}  // namespace merok::script
