// Stand-in for the outside drawing module QRLDRAW, as far as the host services call it: the
// drawing of command buttons and groups, repaints of screen objects, the default-button mark,
// a group's value and the click of a button. The stand-in records each call (DrawCalls) and
// answers the click handling with a value the caller sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"

extern "C" {

// Bits of the state word a command button is drawn with.
enum : std::uint16_t {
    kDrawButtonPressed = 0x0001,
    kDrawButtonDisabled = 0x0006,
    kDrawButtonFocused = 0x0010,
};

// Draws a command button in dc (0: the module takes the window's own context).
void DrawCommandButton(ScreenObjectRecord* object, std::uint32_t dc, std::uint16_t state);
// Draws a group object through its device, already bound to the paint context.
void DrawGroup(ScreenObjectRecord* group, void* device);
void DrawRepaintObject(ScreenObjectRecord* object);
// Takes the default-button mark of the screen back to its default button.
void DrawResetDefaultButton(ScreenRecord* screen);
// The group's value becomes the button's.
void DrawSetGroupValue(ScreenObjectRecord* group, ScreenObjectRecord* button);
// A release inside a button at (x, y) of its client area: nonzero lets the control see it.
std::int16_t DrawClickObject(ScreenObjectRecord* object, std::int16_t x, std::int16_t y);
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer the click handling gives.
std::vector<std::string>& DrawCalls();
void DrawSetClickAnswer(std::int16_t answer);
}  // namespace merok::outside
