// The rules of the common properties (common_properties.h).
#include "classes/common_properties.h"

#include <strings.h>

#include <array>

#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

// Drawing codes by script value.
constexpr std::array<std::uint16_t, 9> kJustifyCodes = {4, 0, 8, 6, 2, 10, 5, 1, 9};

constexpr std::uint32_t kThreeStateBits = 0x6;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsThreeStateCheckBox(std::uint16_t type, std::uint32_t style) {
    return type == kObjectCheckBox && (style & kThreeStateBits) == kThreeStateBits;
}

}  // namespace

std::uint16_t JustifyToDrawing(std::int32_t value) {
    if (value < 0 || value >= static_cast<std::int32_t>(kJustifyCodes.size())) return 0;
    return kJustifyCodes[static_cast<std::size_t>(value)];
}

std::int16_t JustifyFromDrawing(std::uint16_t code) {
    for (std::size_t i = 0; i < kJustifyCodes.size(); ++i)
        if (kJustifyCodes[i] == code) return static_cast<std::int16_t>(i);
    return 0;
}

bool IsThreeStateStyle(std::uint32_t style) {
    return (style & kThreeStateBits) == kThreeStateBits;
}

std::int16_t StateReading(std::int32_t state, std::uint16_t type, std::uint32_t style) {
    if (state == 0) return 0;
    if (state == 2 && IsThreeStateCheckBox(type, style)) return 2;
    return -1;
}

std::uint16_t CheckStateValue(std::int32_t value, std::uint16_t type, std::uint32_t style) {
    if (value < -1 || value > 2) return kErrBadPropertyValue;
    if (value == 2 && !IsThreeStateCheckBox(type, style)) return kErrBadPropertyValue;
    return 0;
}

std::uint16_t CheckFontSize(std::int32_t size) {
    return size >= 1 && size <= 255 ? 0 : kErrBadPropertyValue;
}

std::uint16_t CheckFontStyle(std::int32_t style) {
    return style >= 0 && style <= 15 ? 0 : kErrBadPropertyValue;
}

std::uint16_t FontStyleBits(bool bold, bool italic, bool underline, bool strikeout) {
    return static_cast<std::uint16_t>((bold ? kFontBold : 0) | (italic ? kFontItalic : 0) |
                                      (underline ? kFontUnderline : 0) |
                                      (strikeout ? kFontStrikeout : 0));
}

bool SetReportsError(std::uint16_t id) {
    switch (id) {
        case 5: case 6: case 7: case 8: case 18: case 20: case 23: case 24: case 25: case 40:
            return true;
        default:
            return false;
    }
}

RenameStep ClassifyRename(std::string_view current, std::string_view wanted,
                          std::int16_t screen_mode) {
    if (current == wanted) return RenameStep::kUnchanged;
    if (screen_mode == kScreenRun) return RenameStep::kRunning;
    return SameIgnoringCase(current, wanted) ? RenameStep::kStore : RenameStep::kCheck;
}

}  // namespace merok::adt
