// Stand-in for the outside DDE and OLE module LINKOLE, as far as the host services call it:
// the OLE object behind an OLE control window (made, painted, offered the window's messages,
// closed). The stand-in records each call (LinkOleCalls) and answers the message offer with a
// value the caller sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"

extern "C" {

// Creates, or reloads, the OLE object the window shows for the object's type.
void LinkOleCreateWindowObject(std::uint32_t window, ScreenObjectRecord* object,
                               std::uint16_t type);
void LinkOleCloseWindowObject(std::uint32_t window);
void LinkOlePaintWindowObject(std::uint32_t window, std::uint32_t dc);
// Offers a message of the current OLE window; nonzero: the module took it.
std::int16_t LinkOleWindowMessage(std::uint32_t window, std::uint32_t message, std::uint32_t wParam,
                                  std::intptr_t lParam);
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer the message offer gives.
std::vector<std::string>& LinkOleCalls();
void LinkOleSetMessageAnswer(std::int16_t answer);
}  // namespace merok::outside
