// The object and host call instructions: NEW, DELETE, BIND, Me, fields of objects, host
// properties, method frames, ON EVENT, and the frames of host procedures and host-class
// methods, which run through the host calls (host_calls.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/object_runtime.h"

namespace merok::script {

// The session's object run time (raises 51 when the session has none).
ObjectRunTime& ObjectsOf(ScriptSession& s);

// A class or type symbol followed through imported names to its defining module; a
// symbol 0 answers {nullptr, 0}.
std::pair<ScriptModule*, std::uint16_t> DefiningSymbol(ScriptModule& m, std::uint16_t symbol);
// The defining symbol of a reference record (flag 0x40) of `m`; its module goes to found.
std::uint16_t ResolveReference(ScriptModule& m, std::uint16_t symbol, ScriptModule*& found);

// The object a slot holds directly or through a reference to an object variable; 0 none.
std::uint32_t ObjectHandleOf(const ValueSlot& v);
// The object slot (type 34 or 35) of a live object.
ValueSlot ObjectSlot(ObjectRunTime& rt, std::uint32_t handle);

// The storage of a member variable in the instance data of a script object (91 when the
// object is Nothing or deleted).
std::uint8_t* MemberStorage(ScriptThread& t, std::uint32_t object, ScriptModule& m,
                            std::uint16_t member);
// The same for a member whose storage is `size` bytes (a fixed array member's elements): the
// whole of it must lie in the instance data.
std::uint8_t* MemberStorage(ScriptThread& t, std::uint32_t object, ScriptModule& m,
                            std::uint16_t member, std::size_t size);

// Instructions.
void NewScriptObject(ScriptThread& t, std::uint16_t classSymbol);                 // 34
void NewHostObjectFrame(ScriptThread& t, std::uint16_t classSymbol);              // 35
void CallNewProduct(ScriptThread& t);                                             // 32
void OpenMethodFrame(ScriptThread& t, std::uint16_t symbol, bool me, bool late);  // 36, 37, 38
void PushMe(ScriptThread& t);                                                     // 72
void ObjectField(ScriptThread& t, std::uint8_t op, std::uint16_t operand);  // 67 to 70, 80 to 83
void LoadProductProperty(ScriptThread& t, std::uint16_t propertySymbol);    // 71
void RefProductProperty(ScriptThread& t, std::uint16_t propertySymbol);     // 84
void BindObject(ScriptThread& t, std::uint16_t classSymbol);                // 162
void DeleteObject(ScriptThread& t);                                         // 163
void OnEvent(ScriptThread& t, std::uint16_t event, std::uint16_t handler, bool remove);  // 175, 176
// The value layer's host-property store: the value converted to the property's declared
// type, then code 48.
void StoreHostProperty(ScriptSession& s, std::uint32_t object, std::uint32_t owner,
                       std::uint16_t property, ValueSlot& value);
// Variables of another module (62, 75) and members of Me of another module (64, 77).
void ExternalVariable(ScriptThread& t, std::uint16_t symbol, bool reference);

// Runs the kind 15 or 18 call whose frame record is at `record` (already taken off the
// pending chain) to completion through the host calls, drops the frame and pushes a
// function's result.
void RunHostCall(ScriptThread& t, std::uint16_t record, ScriptModule& m, std::uint16_t symbol);

// A late-bound call on an object runs the member of the object's own class that overrides
// (m, symbol); both are updated.
void LateBoundTarget(ScriptThread& t, std::uint32_t object, ScriptModule*& m,
                     std::uint16_t& symbol);

// Script instances: running the class's Delete procedure and releasing the members.
void DeleteInstanceContents(ScriptSession& s, ScriptInstance& inst);

// ZSIRAISEEVENT: runs the handlers bound to the event of the host object with that key.
std::uint16_t RaiseHostEvent(ScriptSession& s, std::uint32_t key, std::uint16_t event,
                             std::uint16_t argc, const ValueSlot* argv);

}  // namespace merok::script
