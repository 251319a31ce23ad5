// Stand-in for the outside screen module QRLSCRN, as far as the superclassed controls use it:
// the screen and screen-object records they read, and the routing calls they hand focus
// changes, keys, design-mode mouse moves, commands and scrolls to. The stand-in records each
// call (ScrnCalls) and answers key routing with a value the caller sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"
#include "platform/outside/qrlscrn/screen_records.h"

extern "C" {

// Gives the object its key (once) and answers it; ScrnObjectFromKey finds it again until
// ScrnForgetObject.
std::uint32_t ScrnObjectKey(ScreenObjectRecord* object);
ScreenObjectRecord* ScrnObjectFromKey(std::uint32_t key);
void ScrnForgetObject(ScreenObjectRecord* object);

std::uint16_t ScrnNextChildId(ScreenObjectRecord* object);
void ScrnFocusIn(ScreenObjectRecord* object, std::uint32_t previous_window);
void ScrnFocusOut(ScreenObjectRecord* object, std::uint32_t next_window);
// 0 swallows the key; other answers pass it on (-1 and -4002: process it, for text boxes).
std::int16_t ScrnRouteKey(ScreenRecord* screen, std::uint32_t window, std::uint32_t message,
                          std::uint32_t key);
void ScrnDesignMouse(ScreenRecord* screen, std::uint16_t key_state, merok::kernel::POINT point);
void ScrnSelectObject(ScreenObjectRecord* object, std::uint16_t extend);
void ScrnRouteCommand(ScreenRecord* screen, std::uint32_t wParam, std::intptr_t lParam);
void ScrnRouteScroll(ScreenRecord* screen, ScreenObjectRecord* scroll_bar, std::uint32_t window,
                     std::uint32_t message, std::uint32_t wParam);
// Repaints the screen (rect 0: all of it).
void ScreenInvalidate(ScreenRecord* screen, const merok::kernel::RECT* rect, std::uint16_t erase);
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer key routing gives.
std::vector<std::string>& ScrnCalls();
void ScrnSetKeyAnswer(std::int16_t answer);
}  // namespace merok::outside

// The screen's alias table: the named connections its data objects use, by id. Ids are given
// per screen, from 1; true (1) means success.
extern "C" {
enum : std::uint16_t { kAliasConnection = 2 };
// A new id no entry of the screen has (0 when there is no screen).
std::uint32_t ScreenNewAliasId(ScreenRecord* screen);
std::uint8_t ScreenAddAlias(ScreenRecord* screen, std::uint32_t id, std::uint16_t kind,
                            const char* name);
std::uint8_t ScreenRenameAlias(ScreenRecord* screen, std::uint32_t id, const char* name);
// *name receives the entry's name, which stays valid until the entry is renamed or the
// screen's table freed.
std::uint8_t ScreenFindAlias(ScreenRecord* screen, std::uint32_t id, const char** name);
void ScreenFreeAliases(ScreenRecord* screen);
}
