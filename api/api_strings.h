// What the library's operations share: results made as script strings of a screen's session,
// and the message of an unknown object or event.
#pragma once

#include <cstdint>
#include <string>

#include "platform/outside/qrllang/qrllang.h"

struct ScreenRecord;

namespace merok::api {

inline constexpr const char* kBogusNameFormat = "Bogus Object Name(%s) or Event Name(%s)";

// The screen's script session; 0 without a screen.
ZSISESSION SessionOf(const ScreenRecord* screen);
// The text (null: empty) made into result with the screen's session.
ScriptStringValue* Answer(const ScreenRecord* screen, const char* text, ScriptStringValue* result);
// The message formatted with both names, whatever their length.
std::string BogusNameText(const char* object_name, const char* event_name);
// A copy of the window title, cut to 95 characters and "..." when it has 100 or more.
std::string CutTitle(const char* title);
// The directory of base with name appended; empty when either is missing or too long.
std::string ExpandedPath(std::int16_t base, const char* name);

}  // namespace merok::api
