// Text of PRINT # and WRITE # items and lines, and the reads of LOF and INPUT$ over an open
// file's handle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// PRINT #: a number with a blank in front (unless it has a sign) and one behind, a DATE as
// its date text, a STRING unchanged, EMPTY as nothing, NULL as "#NULL#".
std::string PrintItemText(ValueSession& s, const ValueSlot& item);
// The column a comma moves to from column (counted from 1): the next multiple of 14 above it.
std::uint16_t NextPrintZone(std::uint16_t column);

// WRITE #: numbers bare, STRING in double quotes, DATE as #yyyy-mm-dd hh:mm:ss# (or its date
// or time part), EMPTY as nothing, NULL as "#NULL#"; items joined by commas, then CRLF.
std::string WriteItemText(ValueSession& s, const ValueSlot& item);
std::string WriteLineText(ValueSession& s, const std::vector<ValueSlot>& items);

// The FILE service's seek on an open handle: answers the new position, or an FM_ code in the
// low word with 0xFFFF above it.
using FileSeek = std::function<std::uint32_t(std::int32_t offset, std::uint16_t origin)>;
using FileRead = std::function<std::uint16_t(void* buf, std::uint16_t count)>;

// LOF: the length of the open file itself (not of a name, which may mean another file after
// CHDIR); the position is kept. Error 51 when the service fails.
std::int32_t LengthOfOpenFile(const FileSeek& seek);

// INPUT$ (count, file of mode): error 5 for a count above 65,534, 102 for a mode other than
// INPUT (3) or BINARY (2); 62 when fewer bytes come, or, in an INPUT file, a Ctrl-Z among them.
std::string InputFromFile(std::int32_t count, std::uint8_t mode, const FileRead& read);

}  // namespace merok::script
