// Value formatting over the run time's FORMAT: the predefined format codes are its named
// formats.
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstring>

#include "zsi.h"

namespace {

// Turns a value into text in two choices: kind selects the run time's type tag, and code selects
// the pattern, before one call to the run time does the formatting. The result is the text length,
// or -1 with an empty buffer when there is a buffer to empty.
enum : std::uint16_t {
    kKindLong = 10,
    kKindDouble = 11,
    kKindDateTime = 12,
    kKindString = 13,
};
// Code 0 uses the caller's own pattern, and 14 to 30 index the table below, so 17 gives entry 3,
// "Standard". Code 31 passes a null pattern.
enum : std::uint16_t { kCodeCustom = 0, kCodeFirst = 14, kCodeGeneral = 31 };

// Codes 14 to 30, in order.
constexpr const char* kPredefined[] = {
    "General Number", "Currency",   "Fixed",       "Standard",     "Percent",      "Scientific",
    "Yes/No",         "True/False", "On/Off",      "General Date", "Long Time",    "Medium Time",
    "Short Time",     "Short Date", "Medium Date", "Long Date",    "dddddd ttttt",
};

}  // namespace

extern "C" std::int16_t UtilFormatValue(const void* value, std::uint16_t kind, const char* format,
                                        std::uint16_t code, char* buffer, std::uint16_t size) {
    if (!buffer || !size) return -1;
    buffer[0] = 0;
    std::uint16_t type = 0;
    switch (kind) {
        case kKindLong:
            type = ZSI_FORMAT_LONG;
            break;
        case kKindDouble:
            type = ZSI_FORMAT_DOUBLE;
            break;
        case kKindDateTime:
            type = ZSI_FORMAT_DATE;
            break;
        case kKindString:
            type = ZSI_FORMAT_STRING;
            break;
        default:
            return -1;
    }
    const char* pattern = nullptr;
    if (code == kCodeCustom)
        pattern = format;
    else if (code >= kCodeFirst && code < kCodeGeneral)
        pattern = kPredefined[code - kCodeFirst];
    else if (code != kCodeGeneral)
        return -1;
    if (ZSIFORMATVALUE(0, type, value, pattern, size, buffer) != ZSI_S_OK) {
        // Clears whatever the failed call may have written.
        buffer[0] = 0;
        return -1;
    }
    return static_cast<std::int16_t>(std::strlen(buffer));
}
