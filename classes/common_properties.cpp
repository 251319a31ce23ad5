// The rules of the common properties (common_properties.h).
#include "classes/common_properties.h"

#include <strings.h>

#include <array>

#include <string>

#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"

namespace merok::adt {
using namespace property_id;
namespace {

namespace kernel = merok::kernel;
namespace user = merok::user;

// Drawing codes by script value.
constexpr std::array<std::uint16_t, 9> kJustifyCodes = {4, 0, 8, 6, 2, 10, 5, 1, 9};

// Both bits must be set: a style of 0x2 or 0x4 alone is not three-state, and the tests mask with
// this value and compare with it rather than with zero.
constexpr std::uint32_t kThreeStateBits = 0x6;

// The lengths are compared first because a string_view need not end in a NUL and strncasecmp must
// be given a bound; without that test "Ok" would match the start of "okay".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsThreeStateCheckBox(std::uint16_t type, std::uint32_t style) {
    return type == kObjectCheckBox && (style & kThreeStateBits) == kThreeStateBits;
}

// Script booleans are -1 for true and 0 for false, so a getter must not hand out a raw 1.
std::int16_t Boolean(bool b) {
    return b ? -1 : 0;
}

// The types whose line style and width are their own bytes.
bool HasOwnLine(std::uint16_t type) {
    return type == kObjectRectangle || type == kObjectLine || type == kObjectEllipse ||
           type == kObjectGroup;
}

// Reads the state before and after the set, so the event depends on what the drawing module kept
// and not on the value asked for. A refused value returns its code before anything is touched.
std::uint16_t SetState(ScreenObjectRecord& o, std::int32_t value) {
    const std::int16_t before = DrawGetObjectValue(&o);
    if (const std::uint16_t code = CheckStateValue(value, o.type, o.style)) return code;
    // The drawing module hands the value to the control's window.
    if (DrawSetObjectValue(&o, static_cast<std::int8_t>(value)) == kDrawStateAborted) return 0;
    // Links are told of each set that went through, even one that leaves the state as it was; only
    // the group's event below needs a real change.
    if (LinkOleHasLinks(&o)) LinkOleNotifyLinks(&o);
    if (DrawGetObjectValue(&o) != before)
        if (ScreenObjectRecord* group = DrawGetOwnerGroup(&o))
            ScriptFireEvent(group, kEventCheckStateChanged);
    return 0;
}

// The DDE module's setting behind a DDE property id; false for another id.
bool DdeSetting(std::uint16_t id, std::uint16_t& what) {
    // what is written only for a DDE id. Both field functions ask here before their own switch, so
    // an id listed here never reaches the cases there.
    switch (id) {
        case 26: what = kDdeServer; return true;
        case 27: what = kDdeTopic; return true;
        case 28: what = kDdeItem; return true;
        case 29: what = kDdeMode; return true;
        case 30: what = kDdeTimeOut; return true;
        case 32: what = kDdeServerEnable; return true;
        case 33: what = kDdeServerActive; return true;
        case 41: what = kDdeDataType; return true;
        case 44: what = kDdeStatus; return true;
        default: return false;
    }
}
bool IsDdeText(std::uint16_t what) {
    return what == kDdeServer || what == kDdeTopic || what == kDdeItem;
}

// Copies exactly length bytes, since the script's text is taken by its length and not by a
// terminator. A null text gives an empty string, and the length is then ignored.
std::string TextOf(const PropertyValue& value) {
    return std::string(value.text ? value.text : "", value.text ? value.length : 0);
}

bool IsAppWindow(const ScreenObjectRecord& o) {
    return o.type == kObjectAppWindow;
}

// Visible: the flag with the object's window; then the window it is painted on is updated.
std::uint16_t SetVisible(ScreenObjectRecord& o, std::int32_t value) {
    // The application window object stands for the screen itself, so its visibility is set through
    // the screen, with any non-zero value turned into -1.
    if (IsAppWindow(o)) {
        ScreenSetVisible(o.screen, value ? -1 : 0);
        return 0;
    }
    // The flag is compared in its script form, -1 or 0, so setting -1 on a visible object or 0 on
    // a hidden one ends here with no redraw.
    if (Boolean(o.visible != 0) == value) return 0;
    DrawSetObjectVisible(&o, static_cast<std::uint8_t>(value & 0xFF));
    // An object directly on the screen is painted on the screen's window, one inside a group on
    // the group's window. If that group has no window, the handle stays 0 and the update is
    // skipped.
    ScreenObjectRecord* group = DrawGetOwnerGroup(&o);
    std::uint32_t window = 0;
    if (!group || group->type == kObjectAppWindow)
        window = o.screen ? o.screen->window : 0;
    else if (DrawHasWindow(group))
        window = DrawGetObjectWindow(group);
    if (window) user::UpdateWindow(user::HWND{window});
    return 0;
}

// One edge or the size of the rectangle: Left and Top move the object, Right and Bottom move
// that edge, Width and Height size it.
void SetGeometry(ScreenObjectRecord& o, std::uint16_t id, std::int32_t v) {
    kernel::RECT r = o.rect;
    // The size is taken before any edge moves, because Left and Top need it to carry the opposite
    // edge along. With edges 10 and 50, Left = 30 gives 30 and 70, while Right = 70 gives 10 and
    // 70.
    const std::int32_t width = r.right - r.left, height = r.bottom - r.top;
    switch (id) {
        case kIdLeft:
            r.left = v;
            r.right = v + width;
            break;
        case kIdTop:
            r.top = v;
            r.bottom = v + height;
            break;
        case kIdRight:
            r.right = v;
            break;
        case kIdBottom:
            r.bottom = v;
            break;
        case kIdWidth:
            r.right = r.left + v;
            break;
        // Height lands here: SetObjectField passes only the six geometry ids, so a new id sent to
        // this function would need its own case.
        default:
            r.bottom = r.top + v;
            break;
    }
    DrawSetObjectRect(&o, &r);
    // On a screen that keeps twips, the stored twips rectangle must follow each pixel change, or
    // the two would describe different places. All four edges are converted again, whichever one
    // was set.
    if (o.screen && o.screen->scale_twips) {
        o.twips = {UtilPixelsToTwipsX(static_cast<std::int16_t>(r.left)),
                   UtilPixelsToTwipsY(static_cast<std::int16_t>(r.top)),
                   UtilPixelsToTwipsX(static_cast<std::int16_t>(r.right)),
                   UtilPixelsToTwipsY(static_cast<std::int16_t>(r.bottom))};
    }
}

// Changes one of face, size and style and passes the object's current values for the others; a
// null face goes with a size or style change. The value is checked first, so a bad one leaves the
// font as it was.
std::uint16_t SetFont(ScreenObjectRecord& o, std::uint16_t id, const PropertyValue& value) {
    const std::int32_t v = value.integer;
    switch (id) {
        case kIdFontName: {
            const std::string face = TextOf(value);
            if (!DrawIsFontFace(face.c_str())) return kErrBadPropertyValue;
            return static_cast<std::uint16_t>(
                DrawSetObjectFont(&o, face.c_str(), o.font_size, o.font_style));
        }
        case kIdFontSize:
            if (const std::uint16_t code = CheckFontSize(v)) return code;
            return static_cast<std::uint16_t>(
                DrawSetObjectFont(&o, nullptr, static_cast<std::int16_t>(v), o.font_style));
        default:
            if (const std::uint16_t code = CheckFontStyle(v)) return code;
            return static_cast<std::uint16_t>(
                DrawSetObjectFont(&o, nullptr, o.font_size, static_cast<std::uint16_t>(v)));
    }
}

// The focus property: whether the object's window has the focus; set while the screen is not
// designed, the focus goes to the object's window (a non-zero value) or the screen's.
std::int16_t HasFocus(ScreenObjectRecord& o) {
    // The window test comes first: GetFocus can return null, and an object without a window must
    // not compare equal to that.
    return Boolean(DrawHasWindow(&o) && user::GetFocus() == user::HWND{DrawGetObjectWindow(&o)});
}
void SetFocusTo(ScreenObjectRecord& o, std::int32_t value) {
    if (!o.screen || o.screen->mode == kScreenDesign) return;
    // A non-zero value on an object without a window also falls back to the screen's window.
    const std::uint32_t window =
        value && DrawHasWindow(&o) ? DrawGetObjectWindow(&o) : o.screen->window;
    // SetFocus with a null handle would take the keyboard focus away from every window, so a
    // missing window leaves the focus where it is.
    if (window) user::SetFocus(user::HWND{window});
}

}  // namespace

std::uint16_t JustifyToDrawing(std::int32_t value) {
    // The fallback code 0 is also the code of script value 1. Setting 9 therefore stores 0 and
    // reads back as 1, while setting 2 stores 8 and reads back as 2.
    if (value < 0 || value >= static_cast<std::int32_t>(kJustifyCodes.size())) return 0;
    return kJustifyCodes[static_cast<std::size_t>(value)];
}

std::int16_t JustifyFromDrawing(std::uint16_t code) {
    // Searches the same table in reverse, so the two directions cannot drift apart. Code 6 is
    // found at index 3; code 7 is not in the table and gives 0, the same answer as code 4.
    for (std::size_t i = 0; i < kJustifyCodes.size(); ++i)
        if (kJustifyCodes[i] == code) return static_cast<std::int16_t>(i);
    return 0;
}

bool IsThreeStateStyle(std::uint32_t style) {
    return (style & kThreeStateBits) == kThreeStateBits;
}

std::int16_t StateReading(std::int32_t state, std::uint16_t type, std::uint32_t style) {
    if (state == 0) return 0;
    // State 2 on an ordinary check box falls through and reads -1, as state 1 does for every type.
    if (state == 2 && IsThreeStateCheckBox(type, style)) return 2;
    return -1;
}

std::uint16_t CheckStateValue(std::int32_t value, std::uint16_t type, std::uint32_t style) {
    // Both -1 and 1 are accepted for a set state, though StateReading reports either as -1.
    if (value < -1 || value > 2) return kErrBadPropertyValue;
    if (value == 2 && !IsThreeStateCheckBox(type, style)) return kErrBadPropertyValue;
    return 0;
}

std::uint16_t CheckFontSize(std::int32_t size) {
    return size >= 1 && size <= 255 ? 0 : kErrBadPropertyValue;
}

std::uint16_t CheckFontStyle(std::int32_t style) {
    // 15 is the sum of the four style bits, 1 + 2 + 4 + 8, so the range admits every combination
    // and no other bit.
    return style >= 0 && style <= 15 ? 0 : kErrBadPropertyValue;
}

// Bold with underline gives 1 | 4 = 5. The result stays within 0 to 15 and so passes
// CheckFontStyle.
std::uint16_t FontStyleBits(bool bold, bool italic, bool underline, bool strikeout) {
    return static_cast<std::uint16_t>((bold ? kFontBold : 0) | (italic ? kFontItalic : 0) |
                                      (underline ? kFontUnderline : 0) |
                                      (strikeout ? kFontStrikeout : 0));
}

bool SetReportsError(std::uint16_t id) {
    // These literals are property_id values; renumbering an id there means changing it here as
    // well.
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
    // The order decides the result. An identical name succeeds even on a running screen, but a
    // change of case alone, such as "Ok" to "OK", is refused there because the running test comes
    // before the case comparison.
    if (current == wanted) return RenameStep::kUnchanged;
    if (screen_mode == kScreenRun) return RenameStep::kRunning;
    return SameIgnoringCase(current, wanted) ? RenameStep::kStore : RenameStep::kCheck;
}

bool GetObjectField(ScreenObjectRecord& o, std::uint16_t id, PropertyValue& value) {
    if (std::uint16_t what = 0; DdeSetting(id, what)) {
        if (IsDdeText(what))
            value.text = LinkOleGetDdeText(&o, what);
        else
            value.integer = LinkOleGetDdeValue(&o, what);
        return true;
    }
    switch (id) {
        case kIdTransparent:
            // The data object table's Transparent is left to the caller, here and in
            // SetObjectField.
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
            // The pointer leads into the object's own string, so a later change of the face can
            // invalidate it. Description below is handed out the same way.
            value.text = o.font_name.c_str();
            return true;
        case kIdFontSize:
            value.integer = o.font_size;
            return true;
        case kIdTabStop:
            value.integer = Boolean(o.tab_stop != 0);
            return true;
        case kIdLineColor:
            value.integer = static_cast<std::int32_t>(o.line_color);
            return true;
        case kIdEnabled:
            value.integer = Boolean(DrawIsEnabled(&o) != 0);
            return true;
        case kIdCursor:
            value.integer = DrawGetObjectCursor(&o);
            return true;
        case kIdDescription:
            value.text = o.description.c_str();
            return true;
        case kIdLayer:
            value.integer = IsAppWindow(o) ? 0 : DrawGetObjectLayer(&o);
            return true;
        case kIdFontStyle:
            value.integer = o.font_style;
            return true;
        case kIdPictureJustify:
            // The drawing module answers with its own code, which has to go back through the table
            // to become a script value.
            value.integer = JustifyFromDrawing(DrawGetPictureJustify(&o));
            return true;
        case kIdFocus:
            value.integer = HasFocus(o);
            return true;
        case kIdTabIndex:
            value.integer = IsAppWindow(o) ? 0 : AuthGetTabIndex(&o);
            return true;
        case kIdPictureAutoSize:
            value.integer = DrawGetPictureAutoSize(&o);
            return true;
        case kIdParent: {
            // An object inside a real group names that group; one owned by the application window,
            // or by nothing, names the screen. Without a screen the text is empty.
            ScreenObjectRecord* group = DrawGetOwnerGroup(&o);
            if (group && group->type != kObjectAppWindow) {
                value.text = group->name.c_str();
            } else {
                value.text = o.screen ? o.screen->name.c_str() : "";
            }
            return true;
        }
        // Text, Visible, the fore and back colors and the geometry ids are set by SetObjectField
        // but not read here; false leaves them to the caller.
        default:
            return false;
    }
}

std::uint16_t SetObjectField(ScreenObjectRecord& o, std::uint16_t id, const PropertyValue& value,
                             bool& handled) {
    // Assumed handled from the start: each case that returns keeps this, and only a break out of
    // the switch reaches the end where it is cleared.
    handled = true;
    const std::int32_t v = value.integer;
    if (std::uint16_t what = 0; DdeSetting(id, what)) {
        if (IsDdeText(what))
            LinkOleSetDdeText(&o, what, TextOf(value).c_str());
        else
            LinkOleSetDdeValue(&o, what, static_cast<std::int16_t>(v));
        // Runs after the new setting is stored, whether it turns the server on or off, since the
        // call is given only the object and not the value.
        if (what == kDdeServerEnable) LinkOleDdeServe(&o);
        return 0;
    }
    switch (id) {
        case kIdTransparent:
            if (o.type == kObjectDataObjectTable) break;
            // A StaticText keeps its flag and is only repainted. For other types -1 is stored as
            // 255, which GetObjectField reads back as -1.
            if (o.type != kObjectStaticText) o.transparent = static_cast<std::uint8_t>(v);
            DrawRepaintObject(&o);
            return 0;
        case kIdJustify:
            // A value outside 0 to 8 is no error here; it is stored as code 0.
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
        // Setting these read-only properties is accepted and ignored: the answer is 0 with handled
        // left true, so the caller does not try them elsewhere.
        case kIdHwnd:
        case kIdParent:
            return 0;
        case kIdFontName:
        case kIdFontSize:
        case kIdFontStyle:
            return SetFont(o, id, value);
        case kIdTabStop:
            // The flag is kept as 1 or 0, and an object that may not be a tab stop ignores the set
            // without an error.
            if (!IsAppWindow(o) && DrawAllowsTabStop(&o)) o.tab_stop = v ? 1 : 0;
            return 0;
        case kIdBackColor:
            if (IsAppWindow(o))
                ScreenSetLook(o.screen, kLookBackColor, v);
            else
                DrawSetObjectBackColor(&o, static_cast<kernel::COLORREF>(v));
            return 0;
        case kIdForeColor:
            DrawSetObjectForeColor(&o, static_cast<kernel::COLORREF>(v));
            return 0;
        case kIdLineColor:
            DrawSetObjectLineColor(&o, static_cast<kernel::COLORREF>(v));
            return 0;
        case kIdText:
            if (IsAppWindow(o)) {
                ScreenSetCaption(o.screen, TextOf(value).c_str());
            } else {
                DrawSetObjectText(&o, TextOf(value).c_str());
                DrawRepaintObject(&o);
            }
            return 0;
        case kIdEnabled:
            DrawSetObjectEnabled(&o, static_cast<std::uint8_t>(v & 0xFF));
            return 0;
        case kIdVisible:
            return SetVisible(o, v);
        case kIdTop:
        case kIdBottom:
        case kIdLeft:
        case kIdRight:
        case kIdWidth:
        case kIdHeight:
            // The application window's geometry is not changed here; the set counts as handled and
            // answers 0.
            if (IsAppWindow(o)) return 0;
            SetGeometry(o, id, v);
            return 0;
        case kIdCursor:
            return static_cast<std::uint16_t>(DrawSetObjectCursor(&o, static_cast<std::int16_t>(v)));
        case kIdDescription:
            o.description = TextOf(value);
            return 0;
        case kIdLayer:
            // Layer and TabIndex have no meaning for the application window: they read as 0, and a
            // set is ignored.
            if (!IsAppWindow(o)) DrawSetObjectLayer(&o, static_cast<std::int16_t>(v));
            return 0;
        case kIdPictureJustify:
            return static_cast<std::uint16_t>(DrawSetPictureJustify(&o, JustifyToDrawing(v)));
        case kIdFocus:
            SetFocusTo(o, v);
            return 0;
        case kIdTabIndex:
            if (!IsAppWindow(o)) AuthSetTabIndex(&o, static_cast<std::int16_t>(v));
            return 0;
        case kIdPictureAutoSize:
            DrawSetPictureAutoSize(&o, static_cast<std::int16_t>(v));
            return 0;
        default:
            break;
    }
    handled = false;
    return 0;
}

}  // namespace merok::adt

// Object names set through SetObjectField come here too. The name is stored only after every
// check, so a refused rename leaves the old one in place.
extern "C" std::uint16_t OBJADTNAMESET(ScreenObjectRecord* object, const char* name) {
    using namespace merok::adt;
    // The function has C linkage, so an exception, such as a failed allocation while the name is
    // copied, is turned into an error code and does not reach the caller.
    try {
        if (!object || !name || object->type == kObjectAppWindow) return kErrBadName;
        ScreenRecord* screen = object->screen;
        // An object without a screen counts as being designed, so it can be renamed; the search
        // for a holder of the name is skipped, but the script's name check still runs.
        const std::int16_t mode = screen ? screen->mode : std::int16_t{kScreenDesign};
        switch (ClassifyRename(object->name, name, mode)) {
            case RenameStep::kUnchanged:
                return 0;
            case RenameStep::kRunning:
                return kErrRenameRunning;
            case RenameStep::kCheck: {
                ScreenObjectRecord* holder = screen ? ScreenFindObject(screen, name) : nullptr;
                // Finding the object itself under the new name is no conflict; only another holder
                // refuses it. The language check runs last, and a zero answer refuses the name.
                if ((holder && holder != object) || !LangCheckObjectName(name, screen))
                    return kErrBadName;
                break;
            }
            case RenameStep::kStore:
                break;
        }
        object->name = name;
        // Any stored name, even one differing only in case, clears the designer's mark that names
        // were checked. An unchanged name returned earlier and leaves the mark alone.
        if (screen && screen->designer) screen->designer->names_checked = 0;
        return 0;
    } catch (...) {
        return kErrBadName;
    }
}
