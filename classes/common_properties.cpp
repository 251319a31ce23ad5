// The rules of the common properties (common_properties.h).
#include "classes/common_properties.h"

#include <strings.h>

#include <array>

#include <string>

#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"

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

std::int16_t Boolean(bool b) {
    return b ? -1 : 0;
}

// The types whose line style and width are their own bytes.
bool HasOwnLine(std::uint16_t type) {
    return type == kObjectRectangle || type == kObjectLine || type == kObjectEllipse ||
           type == kObjectGroup;
}

enum : std::uint16_t {
    kIdTransparent = 4,
    kIdJustify = 5,
    kIdState = 6,
    kIdLineStyle = 7,
    kIdLineWidth = 8,
    kIdName = 18,
    kIdHwnd = 19,
    kIdFontName = 23,
    kIdFontSize = 24,
    kIdTabStop = 46,
    kIdParent = 48,
};

std::uint16_t SetState(ScreenObjectRecord& o, std::int32_t value) {
    const std::int16_t before = DrawGetObjectValue(&o);
    if (const std::uint16_t code = CheckStateValue(value, o.type, o.style)) return code;
    // The drawing module hands the value to the control's window.
    if (DrawSetObjectValue(&o, static_cast<std::int8_t>(value)) == kDrawStateAborted) return 0;
    if (LinkOleHasLinks(&o)) LinkOleNotifyLinks(&o);
    if (DrawGetObjectValue(&o) != before)
        if (ScreenObjectRecord* group = DrawGetOwnerGroup(&o))
            ScriptFireEvent(group, kEventCheckStateChanged);
    return 0;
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
        case 5:
        case 6:
        case 7:
        case 8:
        case 18:
        case 20:
        case 23:
        case 24:
        case 25:
        case 40:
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

bool GetObjectField(ScreenObjectRecord& o, std::uint16_t id, PropertyValue& value) {
    switch (id) {
        case kIdTransparent:
            if (o.type == kObjectDataObjectTable) return false;
            value.integer = Boolean(o.transparent != 0);
            return true;
        case kIdJustify:
            value.integer = JustifyFromDrawing(o.justify);
            return true;
        case kIdState:
            value.integer = StateReading(DrawGetObjectValue(&o), o.type, o.style);
            return true;
        case kIdLineStyle:
            value.integer = HasOwnLine(o.type) ? o.line_style : 0;
            return true;
        case kIdLineWidth:
            value.integer = HasOwnLine(o.type) ? o.line_width : 0;
            return true;
        case kIdHwnd:
            value.integer = static_cast<std::int32_t>(o.window);
            return true;
        case kIdFontName:
            value.text = o.font_name.c_str();
            return true;
        case kIdFontSize:
            value.integer = o.font_size;
            return true;
        case kIdTabStop:
            value.integer = Boolean(o.tab_stop != 0);
            return true;
        case kIdParent: {
            ScreenObjectRecord* group = DrawGetOwnerGroup(&o);
            if (group && group->type != kObjectAppWindow) {
                value.text = group->name.c_str();
            } else {
                value.text = o.screen ? o.screen->name.c_str() : "";
            }
            return true;
        }
        default:
            return false;
    }
}

std::uint16_t SetObjectField(ScreenObjectRecord& o, std::uint16_t id, const PropertyValue& value,
                             bool& handled) {
    handled = true;
    const std::int32_t v = value.integer;
    switch (id) {
        case kIdTransparent:
            if (o.type == kObjectDataObjectTable) break;
            if (o.type != kObjectStaticText) o.transparent = static_cast<std::uint8_t>(v);
            DrawRepaintObject(&o);
            return 0;
        case kIdJustify:
            o.justify = JustifyToDrawing(v);
            DrawRepaintObject(&o);
            return 0;
        case kIdState:
            return SetState(o, v);
        case kIdLineStyle:
        case kIdLineWidth:
            (id == kIdLineStyle ? o.line_style : o.line_width) = static_cast<std::uint8_t>(v);
            DrawRepaintObject(&o);
            return 0;
        case kIdName:
            return OBJADTNAMESET(
                &o, std::string(value.text ? value.text : "", value.text ? value.length : 0).c_str());
        case kIdHwnd:
        case kIdParent:
            return 0;
        case kIdFontSize:
            if (const std::uint16_t code = CheckFontSize(v)) return code;
            o.font_size = static_cast<std::int16_t>(v);
            DrawRepaintObject(&o);
            return 0;
        case kIdTabStop:
            if (o.type != kObjectAppWindow) o.tab_stop = v ? 1 : 0;
            return 0;
        default:
            break;
    }
    handled = false;
    return 0;
}

}  // namespace merok::adt

extern "C" std::uint16_t OBJADTNAMESET(ScreenObjectRecord* object, const char* name) {
    using namespace merok::adt;
    try {
        if (!object || !name || object->type == kObjectAppWindow) return kErrBadName;
        ScreenRecord* screen = object->screen;
        const std::int16_t mode = screen ? screen->mode : std::int16_t{kScreenDesign};
        switch (ClassifyRename(object->name, name, mode)) {
            case RenameStep::kUnchanged:
                return 0;
            case RenameStep::kRunning:
                return kErrRenameRunning;
            case RenameStep::kCheck: {
                ScreenObjectRecord* holder = screen ? ScreenFindObject(screen, name) : nullptr;
                if ((holder && holder != object) || !LangCheckObjectName(name, screen))
                    return kErrBadName;
                break;
            }
            case RenameStep::kStore:
                break;
        }
        object->name = name;
        if (screen && screen->designer) screen->designer->names_checked = 0;
        return 0;
    } catch (...) {
        return kErrBadName;
    }
}
