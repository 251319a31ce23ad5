// Calls that leave the script for the host or a library: registered host procedures (event
// 30), methods and properties of host classes through their control procedure (codes 41 to
// 49), NEW of a host class, and DECLARE ... LIB procedures and library methods.
//
// The frame instructions call these with the frame's slots: for a function the result slot
// first, then (for a method) the object slot, then the arguments. Each call runs to its end;
// the caller returns the frame afterwards (its slots are released as usual).
#pragma once

#include <cstdint>

#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

// Puts argument slots into the host's form in place: script objects as the address of their
// data (type 34), host objects as their ZSIOBJECTCONTEXT in bytes 0-9 (type 35, EMPTY for
// Nothing), property references as the property's value (91 for a dead object).
void ConvertArgumentsForHost(ValueSlot* first, std::uint16_t count, ScriptThread& t);

// BC_CALL of symbol kind 15: a host procedure through event 30 (error 5 when the host answers
// nonzero, 164 for a result type it may not leave), or a library procedure. slots: the
// result slot of a function, then the arguments; count: all of them.
void CallRegisteredProcedure(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                             ValueSlot* slots, std::uint16_t count);

// BC_CALL of symbol kind 18: a method of a host class, through code 49 or in its library.
// slots: [result,] object, arguments. A null object uses the session's default class (a
// keyless object of it), else raises 91; a deleted object raises 91.
void CallHostMember(ScriptThread& t, ScriptModule& m, std::uint16_t symbol, ValueSlot* slots,
                    std::uint16_t count);

// NEW of a host class (code 41): out becomes the object (type 35), or EMPTY when the host
// made none.
void NewHostObject(ValueSlot& out, ScriptModule& m, std::uint16_t class_symbol, ValueSlot* args,
                   std::uint16_t argc, ScriptThread& t);

// Properties of host objects by their property symbol (kind 17) in module m. object is the
// object's handle (the payload of a type 35 slot).
std::uint16_t GetHostPropertyValue(ScriptThread& t, ScriptModule& m, std::uint16_t property,
                                   std::uint32_t object, ValueSlot& dest);
void SetHostPropertyValue(ScriptThread& t, ScriptModule& m, std::uint16_t property,
                          std::uint32_t object, ValueSlot& value);
// A value in the form the host reads with code 48: a STRING with its length in bytes 8-9 and
// the session in bytes 12-15, a host object as its ZSIOBJECTCONTEXT with type 0x4020.
void PrepareValueForHost(ScriptSession& s, ValueSlot& value);

// The library call of a kind-15 or kind-18 symbol: args are the argument slots (argc of them),
// result the frame's result slot for a function (else null); object: the host object key a
// library method receives first (methods only). Raises 48, 156, 161, 162, 164, 165.
void CallExternalProcedure(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                           ValueSlot* result, ValueSlot* args, std::uint16_t argc,
                           const std::uint32_t* object = nullptr);

}  // namespace merok::script
