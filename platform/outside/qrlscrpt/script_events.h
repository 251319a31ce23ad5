// The events of the objects' event tables (ScriptEventId) and their names, as scripts and the
// application description name them.
#pragma once

#include <cstdint>

extern "C" {

enum : std::uint16_t {
    kScriptEventLeftPress = 0,
    kScriptEventRightPress = 1,
    kScriptEventDoubleClick = 2,
    kScriptEventClick = 3,
    kScriptEventGotFocus = 4,
    kScriptEventLostFocus = 5,
    kScriptEventChange = 6,
    kScriptEventSelectionSet = 8,
    kScriptEventQueryDone = 11,
    kScriptEventRowChanged = 12,
    kScriptEventTimer = 13,
    kScriptEventLoad = 14,
    kScriptEventUnload = 15,
    kScriptEventCheckChanged = 46,
    kScriptEventCellEditEnding = 55,
    kScriptEventBeforeRowSubmit = 56,
    kScriptEventRowInserted = 57,
    // A menu item of the screen chosen, or its accelerator key: on the screen's own object,
    // with the item's id as argument.
    kScriptEventMenuClick = 70,
};
}

namespace merok::outside {

// The event's name, null for an id no object has.
const char* ScriptEventName(std::uint16_t event);
// The id of the named event (case-blind); false when no event has the name.
bool ScriptEventByName(const char* name, std::uint16_t* event);

}  // namespace merok::outside
