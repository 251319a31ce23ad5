// References of any class: a class word in place of a cell, reaching the designer's objects.
#include "classes/any_class.h"

#include <functional>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/class_table.h"
#include "classes/properties.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {
namespace {

constexpr std::uint16_t kNotHandled = 16;
constexpr std::uint32_t kInvertedBit = 0x1000;
constexpr std::uint32_t kTypeBits = 0x7F;

// The designer's object for the class word: get takes a selected object for type 0 and any
// object of another type, set a selected one of the type; the last in the list fits first.
ScreenObjectRecord* Target(std::uint32_t class_word, bool set) {
    ScreenRecord* screen = UtilGetDesignScreen();
    if (!screen) return nullptr;
    const std::uint16_t type = static_cast<std::uint16_t>(class_word & kTypeBits);
    if (type == kObjectAppWindow || type == kObjectLink) return nullptr;
    for (auto it = screen->objects.rbegin(); it != screen->objects.rend(); ++it) {
        ScreenObjectRecord* o = *it;
        const bool fits = set ? o->selected && (type == 0 || o->type == type)
                              : (type == 0 ? o->selected != 0 : o->type == type);
        if (fits) return o;
    }
    return nullptr;
}

// The designer's current link for a Link class word; null for another class.
LinkRecord* TargetLink(std::uint32_t class_word) {
    ScreenRecord* screen = UtilGetDesignScreen();
    return screen && (class_word & kTypeBits) == kObjectLink ? ScreenGetCurrentLink(screen) : nullptr;
}

// Runs the call with a temporary reference to the class word's target (the designer's object,
// or its current link) and the target's type, freed after it.
void WithTemporary(std::uint32_t class_word, bool set,
                   const std::function<void(std::uint32_t, std::uint16_t)>& call) {
    LinkRecord* link = TargetLink(class_word);
    ScreenObjectRecord* object = link ? nullptr : Target(class_word, set);
    if (!link && !object) return;
    AdtCell* cell = NewCell(link ? kClassIdBase + kObjectLink : kClassIdBase);
    if (!cell) return;
    cell->temporary = true;
    if (link) {
        cell->link = LinkKey(link);
        call(cell->id, kObjectLink);
    } else if (SetCellObject(*cell, object)) {
        call(cell->id, object->type);
    }
    FreeCell(cell);
}

}  // namespace

std::uint16_t AnyClassControl(ZSISESSION session, std::uint16_t code, ZSIOBJECTCONTEXT& reference,
                              std::uintptr_t block) {
    switch (code) {
        case ZSI_ADT_CREATE: {
            const auto* b = reinterpret_cast<const ZSIADTCREATEBLOCK*>(block);
            if (b && b->count) return 0;
            return ANYADTCREATE(code, &reference, reference.class_id ^ kInvertedBit);
        }
        case ZSI_ADT_BIND:
            ANYADTCREATE(ZSI_ADT_CREATE, &reference, reference.class_id ^ kInvertedBit);
            return 0;
        case ZSI_ADT_DESTROY:
        case 44:
        case ZSI_ADT_REFERENCED:
        case ZSI_ADT_RELEASED:
            return 0;
        case ZSI_ADT_GETPROPERTY:
        case ZSI_ADT_SETPROPERTY: {
            auto* b = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
            if (!b || !b->slot) return 0;
            auto& slot = *static_cast<ZSIVALUESLOT*>(b->slot);
            const bool set = code == ZSI_ADT_SETPROPERTY;
            WithTemporary(reference.key, set, [&](std::uint32_t key, std::uint16_t) {
                if (set)
                    SetPropertyFromSlot(session, key, b->property_id, slot);
                else
                    GetPropertyIntoSlot(key, b->property_id, slot);
            });
            return 0;
        }
        default:
            return kNotHandled;
    }
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::uint16_t ANYADTCREATE(std::uint16_t code, ZSIOBJECTCONTEXT* reference, std::uint32_t class_word) {
    if (code == ZSI_ADT_CREATE && reference && reference->key == 0) reference->key = class_word;
    return 0;
}

std::uint16_t ANYADTGET(std::uint32_t class_word, std::uint16_t id, PropertyValue* value) {
    try {
        WithTemporary(class_word, false, [&](std::uint32_t key, std::uint16_t type) {
            if (PropertyOperation get = OperationsForType(type).get) get(key, id, value);
        });
    } catch (...) {
    }
    return 0;
}

std::uint16_t ANYADTSET(std::uint32_t class_word, std::uint16_t id, PropertyValue* value) {
    try {
        WithTemporary(class_word, true, [&](std::uint32_t key, std::uint16_t type) {
            if (PropertyOperation set = OperationsForType(type).set) set(key, id, value);
        });
    } catch (...) {
    }
    return 0;
}

void ANYADTASSIGN(ZSIOBJECTCONTEXT*, const ZSIOBJECTCONTEXT*) {}
}
