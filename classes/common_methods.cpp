// The rules of the common methods and the script utility functions (common_methods.h).
#include "classes/common_methods.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

constexpr std::array<const char*, 34> kClassNames = {
    "",         "AppWindow",   "StaticText",    "Rectangle",     "LineObject",
    "Ellipse",  "TimerObject", "CommandButton", "PushBitmapADT", "OptionButton",
    "CheckBox", "ListBox",     "ComboBox",      "TextBox",       "ScrollBar",
    "Group",    "Table",       "Table",         "Link",          "Form",
    "",         "Table",       "Form",          "Table",         "Form",
    "Table",    "Form",        "Ole",           "Window",        "",
    "Draw",     "Chart",       "ClipboardObject", "Data",
};

constexpr std::uint16_t kFirstPlacedType = 2;
constexpr std::uint16_t kLastPlacedType = 33;

bool IsContainer(const ScreenObjectRecord* object) {
    return !object || object->type == kObjectGroup || object->type == kObjectAppWindow;
}

}  // namespace

const char* ClassNameForType(std::uint16_t type) {
    return type < kClassNames.size() ? kClassNames[type] : "";
}

bool ResolvePlacement(bool missing, bool separator, std::string_view screen_name,
                      std::string_view object_name, const PlacementLookup& lookup,
                      Placement& out) {
    out = {};
    if (missing || (!separator && object_name.empty())) {
        out.screen = lookup.design_screen();
    } else if (separator) {
        out.screen = screen_name.empty() ? lookup.design_screen() : lookup.find_screen(screen_name);
        if (out.screen && !object_name.empty()) {
            out.container = lookup.find_object(out.screen, object_name);
            if (!out.container) return false;
        }
    } else if (!(out.screen = lookup.find_screen(object_name))) {
        out.screen = lookup.owner_screen();
        if (!out.screen) return false;
        out.container = lookup.find_object(out.screen, object_name);
        if (!out.container) return false;
    }
    return out.screen && IsContainer(out.container);
}

bool CanCreate(std::uint16_t type, std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && type >= kFirstPlacedType && type <= kLastPlacedType;
}

merok::kernel::RECT OrientedRect(const merok::kernel::RECT& current, std::int32_t x,
                                 std::int32_t y, std::int32_t width, std::int32_t height) {
    merok::kernel::RECT r{x, y, x + width, y + height};
    if (current.right < current.left) std::swap(r.left, r.right);
    if (current.bottom < current.top) std::swap(r.top, r.bottom);
    return r;
}

std::int32_t FindEventIndex(std::int32_t count, bool has_name, std::int32_t named_index,
                            std::int16_t direction) {
    if (!has_name && direction == -4) direction = -1;
    if (!has_name && direction == -3) direction = -2;
    const bool known = has_name && named_index >= 0 && named_index < count;
    switch (direction) {
        case -1:
            return count > 0 ? 0 : kNoEventFound;
        case -2:
            return count > 0 ? count - 1 : kNoEventFound;
        case -4:
            return known && named_index + 1 < count ? named_index + 1 : kNoEventFound;
        case -3:
            return known && named_index > 0 ? named_index - 1 : kNoEventFound;
        default:
            return kBadEventDirection;
    }
}

std::uint16_t DoEventAnswer(std::int16_t fired) {
    if (fired == 0) return 0;
    return fired == kUnwind ? kErrEventUnwind : kErrEventFailed;
}

std::uint16_t DoEventArgsAnswer(std::int16_t fired) {
    if (fired == kUnwind) return kErrEventUnwind;
    return fired < 0 ? kErrEventFailed : 0;
}

std::int16_t UnknownEventAnswer(std::int16_t report) {
    return report == kUnwind ? kUnwind : static_cast<std::int16_t>(kErrNoEvent);
}

HelpData HelpDataForCommand(std::uint16_t command) {
    switch (command) {
        case 1: case 5: case 8: case 0x201: case 0x203:
            return HelpData::kNumber;
        case 2: case 3: case 4: case 9:
            return HelpData::kZero;
        case 0x101: case 0x102: case 0x105:
            return HelpData::kKey;
        default:
            return HelpData::kRefused;
    }
}

}  // namespace merok::adt

extern "C" {

char* OBJGETCLASSNAMEFROMID(std::uint8_t type, char* output) {
    if (!output) return output;
    const char* name = merok::adt::ClassNameForType(type);
    std::memcpy(output, name, std::strlen(name) + 1);
    return output;
}

std::int32_t QLRGB(std::int16_t red, std::int16_t green, std::int16_t blue) {
    const auto in_range = [](std::int16_t v) { return v >= 0 && v <= 255; };
    if (!in_range(red) || !in_range(green) || !in_range(blue)) return 0;
    return red + 256 * green + 65536 * blue;
}
}
