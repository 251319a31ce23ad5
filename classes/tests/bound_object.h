// A design screen with an object of one type, bound to a fresh cell, for the tests of the
// common properties and methods.
#pragma once

#include <algorithm>
#include <string>

#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/qrladt.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"

namespace merok::adt {

// Builds a one-object design screen in its own memory and ties a new cell to that object, so a
// test can call the exported functions with the cell's id. Get, GetText and Set go through
// OBJADTGET and OBJADTSET, while tests read the record directly to see what the call changed. The
// destructor frees the cell first, then makes the screen module forget the object.
struct BoundObject {
    ScreenRecord screen;
    ScreenObjectRecord object;
    AdtCell* cell = nullptr;

    explicit BoundObject(std::uint16_t type, std::uint32_t style = 0) {
        screen.name = "Main";
        screen.mode = kScreenDesign;
        screen.scale_twips = 0;
        object.type = type;
        object.style = style;
        object.screen = &screen;
        object.name = "Thing";
        ScrnObjectKey(&object);
        cell = NewCell(kClassIdBase);
        SetCellObject(*cell, &object);
    }
    ~BoundObject() {
        FreeCell(cell);
        ScrnForgetObject(&object);
    }
    std::uint32_t Ref() const { return cell->id; }
    // A getter that writes nothing leaves the starting value, so an answer of 12345 means the
    // property was not read.
    std::int32_t Get(std::uint16_t id, std::int32_t untouched = 12345) {
        PropertyValue v{untouched, nullptr, 0};
        OBJADTGET(cell->id, id, &v);
        return v.integer;
    }
    std::string GetText(std::uint16_t id) {
        PropertyValue v{0, nullptr, 0};
        OBJADTGET(cell->id, id, &v);
        return v.text ? v.text : "(none)";
    }
    std::uint16_t Set(std::uint16_t id, std::int32_t value) {
        PropertyValue v{value, nullptr, 0};
        return OBJADTSET(cell->id, id, &v);
    }
    bool Repainted() {
        auto& calls = merok::outside::DrawCalls();
        const std::string want = "repaint " + std::to_string(object.key);
        const bool found = std::find(calls.begin(), calls.end(), want) != calls.end();
        // Empties the whole shared record, so a second call answers for later repaints alone.
        calls.clear();
        return found;
    }
};

}  // namespace merok::adt
