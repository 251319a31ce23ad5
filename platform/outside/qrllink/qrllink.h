// Stand-in for the outside link module QRLLINK, as far as the host services' clipboard calls
// it: the links among a set of objects written after them into a container value and read back
// (through the utility module's value I/O). The stand-in keeps no links of its own: it writes
// the names of the objects the links were written for (u16 count, then each name as u16 length
// and bytes) and, reading, checks that they came back; each call is recorded (LinkCalls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"

extern "C" {

// objects: a UtilList of ScreenObjectRecord*. 0, or -1 when the value refused the bytes.
std::int16_t LinkWriteLinks(void* value, UtilList* objects);
// 0, or -1 when the value holds no whole link record.
std::int16_t LinkReadLinks(ScreenRecord* screen, void* value, std::uint16_t version,
                           UtilList* objects);
}

namespace merok::outside {
std::vector<std::string>& LinkCalls();
}  // namespace merok::outside
