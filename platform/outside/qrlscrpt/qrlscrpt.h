// Stand-in for the outside script event module QRLSCRPT, as far as the host services call it:
// firing an object's script events. The stand-in records each call (ScrptCalls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"

extern "C" {

// Events of the controls' event tables.
enum : std::uint16_t {
    kScriptEventLeftPress = 0,
    kScriptEventRightPress = 1,
    kScriptEventDoubleClick = 2,
    kScriptEventChange = 6,
};

// Fires the event of the sender's event table.
void ScrptFireEvent(ScreenObjectRecord* sender, std::uint16_t event);
}

namespace merok::outside {
// The stand-in's record of calls, one line each.
std::vector<std::string>& ScrptCalls();
}  // namespace merok::outside
