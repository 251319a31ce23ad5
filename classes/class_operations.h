// What every class's property operations and method exports share: the get and set operation
// that serve objects of each type (each class's file registers its own when the library
// loads; the common OBJADTGET and OBJADTSET serve the rest), the prologue of a get and of a
// set, the report of a failed set, and how a method's reference stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "classes/cells.h"
#include "classes/design_time.h"
#include "classes/qrladt.h"

namespace merok::adt {

using PropertyOperation = std::uint16_t (*)(std::uint32_t, std::uint16_t, PropertyValue*);
struct PropertyOperations {
    PropertyOperation get = nullptr;
    PropertyOperation set = nullptr;
};

// Registers the class's get and set for objects of the types (a namespace-scope object of a
// class's file, so that the registration is made as the library loads).
struct PropertyOperationsRegistrar {
    PropertyOperationsRegistrar(std::initializer_list<std::uint16_t> types, PropertyOperation get,
                                PropertyOperation set);
};
// The operations that serve objects of the type: the registered ones, else the common ones
// (no set for the ClipboardObject); none for type 0 and unknown types.
PropertyOperations OperationsForType(std::uint16_t type);

// A cell that holds a link (the designer's current link reached through another class) is
// read or set by the Link class's operation, unless that is self: true, the access done.
bool PassedToLinkClass(const AdtCell& cell, bool read, PropertyOperation self, std::uint16_t id,
                       PropertyValue* value);
// The prologue of a class's get: the live object, or null when the call is done (a null or
// unknown reference; a class reference, read in the designer through self; an empty one,
// 5030 raised).
ScreenObjectRecord* GetTarget(std::uint32_t reference, PropertyOperation self, std::uint16_t id,
                              PropertyValue* value);
// The prologue of a set: as for a get, except that ids 0 and 99 are never handed to the
// designer nor raise 5030; a live object's screen in design mode is marked modified.
ScreenObjectRecord* SetTarget(std::uint32_t reference, PropertyOperation self, std::uint16_t id,
                              PropertyValue* value);
// Reports a failed set of the property (kind 2, flags 16, the id as extra); the report's answer.
std::uint16_t ReportSetError(ScreenObjectRecord* object, std::uint16_t id, std::uint16_t code);

// How a method's reference stands: a live object, a class reference or an empty one (5030
// already raised).
enum class Held { kLive, kClass, kEmpty };
Held Hold(std::uint32_t reference, AdtCell*& cell, ScreenObjectRecord*& object);

// A class reference takes the design-time member with the method's pending byte.
template <typename Member, typename... Args>
auto ThroughDesigner(AdtCell& cell, std::uint8_t pending, Member member, Args... args) {
    cell.pending = pending;
    return member(args...);
}

// The pending byte of a method that hands a class reference on without touching it.
inline constexpr std::uint8_t kKeepPending = 0xFF;

// A method on its reference: the live object's answer, the design-time application of the
// same method with the pending byte for a class reference, failed for an empty one.
template <class R, class Live, class... A>
R RunObjectMethod(std::uint32_t reference, std::uint8_t pending, R failed, Live&& live,
                  R (*self)(std::uint32_t, A...), A... args) {
    try {
        AdtCell* cell = nullptr;
        ScreenObjectRecord* object = nullptr;
        switch (Hold(reference, cell, object)) {
            case Held::kLive:
                return live(*object);
            case Held::kClass:
                if (pending != kKeepPending) cell->pending = pending;
                return ApplyAll(self, reference, args...);
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    return failed;
}

// A text answer kept until the next text answer on the thread.
const char* KeepText(std::string text);

}  // namespace merok::adt
