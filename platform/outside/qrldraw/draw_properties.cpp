// The drawing module's part of the common object properties: colours, enabled and visible
// with the object's window, the standard cursor, layer, fonts, picture placement and whether
// an object keeps a tab stop. Every change that shows repaints the object.
#include <strings.h>

#include <string>

#include "platform/gdi/fonts.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

using namespace merok;
using user::HWND;

namespace {

// Stores the common properties in an object's record and makes the visible ones show. A typical
// setter ignores a null object, writes the field, updates the object's window if it has one, and
// ends in DrawRepaintObject, which logs and invalidates. The cursor and font setters check their
// ranges first and return this code without storing anything. DrawCreateObject makes the records,
// and DrawIsFontFace searches the installed fonts through a callback.
constexpr std::int16_t kBadValue = 5040;

// Standard cursor codes: 0 the screen's, 1 to 11 the system's (the host's controls show them).
constexpr std::int16_t kLastCursor = 11;

// Counts timer objects too, unlike the test of the same name in draw_module.cpp, because here it
// decides about tab stops and not about painting.
bool Windowless(const ScreenObjectRecord* o) {
    return o->type == kObjectStaticText || o->type == kObjectRectangle ||
           o->type == kObjectLine || o->type == kObjectEllipse || o->type == kObjectTimer;
}

// Carries the question and the answer through the enumeration's single LPARAM. It borrows the face
// pointer and lives on the stack of DrawIsFontFace, which is enough because the enumeration ends
// before that method returns.
struct FaceSearch {
    const char* face;
    bool found;
};

int MatchFace(const gdi::LOGFONT* log, const gdi::TEXTMETRIC*, int, kernel::LPARAM data) {
    auto* search = reinterpret_cast<FaceSearch*>(data);
    // Letter case is ignored, so "arial" finds "Arial". Returning 0 below stops the enumeration at
    // the first match.
    if (strcasecmp(log->lfFaceName, search->face) == 0) search->found = true;
    return search->found ? 0 : 1;
}

}  // namespace

extern "C" {

// Returns a new record that the caller has to place, since it is not added here to the screen's
// objects or the group's members. Without a screen it returns null.
ScreenObjectRecord* DrawCreateObject(std::uint16_t type, ScreenRecord* screen,
                                     ScreenObjectRecord* container, const char* base_name) {
    if (!screen) return nullptr;
    auto* o = new ScreenObjectRecord;
    o->type = type;
    o->screen = screen;
    // A container of another type is dropped, so group is either null or a real group object.
    o->group = container && container->type == kObjectGroup ? container : nullptr;
    o->made_by_script = 1;
    o->name = base_name ? base_name : "";
    // Called once type, screen, group and base name are filled in, and before the log line, which
    // shows the name the record has by then.
    DrawMakeObjectName(screen, o);
    merok::outside::DrawCalls().push_back("create " + std::to_string(type) + " " + o->name);
    return o;
}

void DrawSetObjectBackColor(ScreenObjectRecord* object, merok::kernel::COLORREF color) {
    if (!object) return;
    object->back_color = color;
    DrawRepaintObject(object);
}

void DrawSetObjectForeColor(ScreenObjectRecord* object, merok::kernel::COLORREF color) {
    if (!object) return;
    object->text_color = color;
    DrawRepaintObject(object);
}

void DrawSetObjectLineColor(ScreenObjectRecord* object, merok::kernel::COLORREF color) {
    if (!object) return;
    object->line_color = color;
    DrawRepaintObject(object);
}

void DrawSetObjectEnabled(ScreenObjectRecord* object, std::uint8_t enabled) {
    if (!object) return;
    object->enabled = enabled ? 1 : 0;
    // Takes the stored flag, already reduced to 0 or 1. An object without a window has only its
    // record changed and its area repainted.
    if (object->window) user::EnableWindow(HWND{object->window}, object->enabled);
    DrawRepaintObject(object);
}

void DrawSetObjectVisible(ScreenObjectRecord* object, std::uint8_t visible) {
    if (!object) return;
    object->visible = visible;
    if (object->window)
        user::ShowWindow(HWND{object->window}, visible ? user::SW_SHOW : user::SW_HIDE);
    // For a windowless object this is what makes the change show: its area is erased, and
    // DrawPaintObjects then skips it if it is hidden.
    DrawRepaintObject(object);
}

std::uint8_t DrawHasWindow(ScreenObjectRecord* object) {
    return object && object->window ? 1 : 0;
}

std::uint8_t DrawAllowsTabStop(ScreenObjectRecord* object) {
    return object && !Windowless(object) && object->type != kObjectGroup ? 1 : 0;
}

std::int16_t DrawSetObjectCursor(ScreenObjectRecord* object, std::int16_t code) {
    // Logged before the checks, so calls with a null object or a refused code appear as well.
    merok::outside::DrawCalls().push_back("cursor " + std::to_string(object ? object->key : 0) +
                                          " " + std::to_string(code));
    if (!object) return 0;
    // Codes 0 to 11 pass; -1 or 12 is refused and the earlier cursor stays.
    if (code < 0 || code > kLastCursor) return kBadValue;
    object->cursor_code = code;
    return 0;
}

std::int16_t DrawGetObjectCursor(ScreenObjectRecord* object) {
    return object ? object->cursor_code : 0;
}

std::int16_t DrawGetObjectLayer(ScreenObjectRecord* object) {
    return object ? object->layer : 0;
}

void DrawSetObjectLayer(ScreenObjectRecord* object, std::int16_t layer) {
    if (!object) return;
    object->layer = layer;
    DrawRepaintObject(object);
}

std::uint16_t DrawGetPictureJustify(ScreenObjectRecord* object) {
    return object ? object->picture_justify : 0;
}

std::int16_t DrawSetPictureJustify(ScreenObjectRecord* object, std::uint16_t code) {
    if (!object) return 0;
    object->picture_justify = code;
    DrawRepaintObject(object);
    return 0;
}

std::int16_t DrawGetPictureAutoSize(ScreenObjectRecord* object) {
    // True is answered as -1, not as the stored 1: setting the flag to 5 stores 1 and reads back
    // as -1.
    return object && object->picture_auto_size ? -1 : 0;
}

void DrawSetPictureAutoSize(ScreenObjectRecord* object, std::int16_t flag) {
    if (!object) return;
    object->picture_auto_size = flag ? 1 : 0;
    DrawRepaintObject(object);
}

std::uint8_t DrawIsFontFace(const char* face) {
    if (!face || !*face) return 0;
    const gdi::HDC dc = user::GetDC(HWND{});
    if (!dc) return 0;
    FaceSearch search{face, false};
    // A null family name lists the installed families. The result is read from search, and the
    // context is released first on either outcome.
    gdi::EnumFontFamilies(dc, nullptr, &MatchFace, reinterpret_cast<kernel::LPARAM>(&search));
    user::ReleaseDC(HWND{}, dc);
    return search.found ? 1 : 0;
}

std::int16_t DrawSetObjectFont(ScreenObjectRecord* object, const char* face, std::int16_t size,
                               std::uint16_t style) {
    if (!object) return 0;
    // All checks come before the first store, so a refused call leaves the old font whole. Size 0
    // and size 255 are both accepted.
    if (size < 0 || size > 255 || style > 15) return kBadValue;
    // A null face keeps the present name, which lets a caller change only the size and style.
    if (face) object->font_name = face;
    object->font_size = size;
    object->font_style = style;
    DrawRepaintObject(object);
    return 0;
}
}
