// The drawing module's objects on a screen: command buttons drawn for the host's button
// control, the objects without a window (static texts, rectangles, lines, ellipses) painted on
// the screen window and hit by the mouse there, repaints, text and value, and the release of
// an object, which resets every cell that refers to it. Each call the host services make is
// also noted in DrawCalls.
#include "platform/kernel/module_loader.h"
#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/outside/qrldraw/draw_pictures.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/user/painting.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

using namespace merok;
using user::HWND;

namespace {

// Draws the objects of a screen and answers questions about them. Painting and hit tests share
// Walk, which visits each object before its members, so what is painted later also wins the hit.
// Changes reach the display through DrawInvalidateObject, which invalidates the object's own
// window or, lacking one, its area of the screen window; a later paint then runs DrawPaintObjects
// or DrawCommandButton. Calls are logged in the list DrawCalls returns, which the module's other
// files also append to. DrawReleaseObject cuts the links to an object, and MerokModuleDefinition
// lists the entry points by ordinal.
std::int16_t g_click_answer = 1;

void Record(std::string line) {
    merok::outside::DrawCalls().push_back(std::move(line));
}
std::string Key(const ScreenObjectRecord* o) {
    return o ? std::to_string(o->key) : "0";
}

// Picks the objects that PaintOne draws and the mouse test considers. A timer object is not among
// them, so it is neither painted nor hit.
bool Windowless(const ScreenObjectRecord* o) {
    return o->type == kObjectStaticText || o->type == kObjectRectangle ||
           o->type == kObjectLine || o->type == kObjectEllipse;
}

// A solid brush or pen that goes again when the scope ends.
template <typename T>
struct Owned {
    // The handle must no longer be selected in a device context when the scope ends, since GDI
    // does not delete a selected pen or brush. Copying an Owned would delete the same handle
    // twice.
    T handle;
    ~Owned() {
        if (handle) gdi::DeleteObject(handle);
    }
};

int PenStyle(const ScreenObjectRecord* o) {
    return o->line_style == kLineDash ? gdi::PS_DASH : o->line_style == kLineDot ? gdi::PS_DOT : 0;
}

// Placement codes to DrawText's: bits 0-1 vertical (0 centre, 1 bottom, 2 top), 2-3
// horizontal (0 centre, 1 left, 2 right).
user::UINT TextFormat(std::uint16_t justify) {
    user::UINT f = gdi::DT_SINGLELINE;
    // A justify of 6 is binary 0110: the low pair is 2, top, and the next pair is 1, left. The
    // unused code 3 falls through to centre in either pair.
    const auto v = justify & 0x3, h = (justify >> 2) & 0x3;
    f |= v == 1 ? gdi::DT_BOTTOM : v == 2 ? gdi::DT_TOP : gdi::DT_VCENTER;
    f |= h == 1 ? gdi::DT_LEFT : h == 2 ? gdi::DT_RIGHT : gdi::DT_CENTER;
    return f;
}

// The rectangle within a frame of the width.
kernel::RECT Inside(const kernel::RECT& r, int width) {
    return {r.left + width, r.top + width, r.right - width, r.bottom - width};
}

// Paints one windowless object in the screen window's coordinates. What it selects is put back
// before the Owned pen and brush are deleted, and an object type outside the cases draws nothing.
void PaintOne(gdi::HDC dc, const ScreenObjectRecord* o) {
    const kernel::RECT r = o->rect;
    // A line_width of 0 or less still gives a pen one unit wide.
    Owned<gdi::HPEN> pen{gdi::CreatePen(PenStyle(o), std::max<int>(1, o->line_width), o->text_color)};
    gdi::HGDIOBJ old_pen = gdi::SelectObject(dc, pen.handle);
    switch (o->type) {
        case kObjectStaticText: {
            if (!o->transparent) {
                Owned<gdi::HBRUSH> back{gdi::CreateSolidBrush(o->back_color)};
                gdi::FillRect(dc, r, back.handle);
            }
            // Keeps the text call from filling behind the letters, so a transparent static text
            // lets what lies under it show through.
            gdi::SetBkMode(dc, gdi::TRANSPARENT);
            gdi::SetTextColor(dc, o->text_color);
            kernel::RECT text = r;
            gdi::DrawText(dc, o->text, &text, TextFormat(o->justify));
            break;
        }
        case kObjectRectangle:
        case kObjectEllipse: {
            Owned<gdi::HBRUSH> back{o->transparent ? gdi::HBRUSH{} : gdi::CreateSolidBrush(o->back_color)};
            // The null brush leaves the inside of a transparent shape untouched while the pen
            // still draws its outline.
            gdi::HGDIOBJ old_brush = gdi::SelectObject(
                dc, back.handle ? gdi::HGDIOBJ(back.handle) : gdi::GetStockObject(gdi::NULL_BRUSH));
            if (o->type == kObjectRectangle)
                gdi::Rectangle(dc, r.left, r.top, r.right, r.bottom);
            else
                gdi::Ellipse(dc, r.left, r.top, r.right, r.bottom);
            // Must come before the end of this case, where the Owned brush is deleted.
            gdi::SelectObject(dc, old_brush);
            // Painted after the fill, which would otherwise cover it, and inset by the pen's
            // width. A rectangle of 0,0,100,50 with a line_width of 3 leaves 3,3,97,47 for the
            // picture.
            outside::PaintPictureOf(o, dc.value, Inside(r, std::max<int>(1, o->line_width)));
            break;
        }
        case kObjectLine:
            gdi::MoveTo(dc, r.left, r.top);
            gdi::LineTo(dc, r.right, r.bottom);
            break;
        default:
            break;
    }
    // Runs for every type, before the pen's destructor, so the pen is free to be deleted and the
    // caller gets its context back with its own pen.
    gdi::SelectObject(dc, old_pen);
}

// Goes depth first through the members of members. The callable is handed down as the same object,
// so what it captures by reference builds up over the whole walk. There is no early stop; a
// callback that is done has to ignore the remaining calls.
template <typename F>
void Walk(const std::vector<ScreenObjectRecord*>& list, F&& f) {
    for (ScreenObjectRecord* o : list) {
        f(o);
        Walk(o->members, f);
    }
}

// Accepts corners in either order. The right and bottom edges lie outside: a rectangle from 10 to
// 20 contains 10 to 19, so two that touch never share a point.
bool Contains(const kernel::RECT& r, kernel::POINT p) {
    return p.x >= std::min(r.left, r.right) && p.x < std::max(r.left, r.right) &&
           p.y >= std::min(r.top, r.bottom) && p.y < std::max(r.top, r.bottom);
}

}  // namespace

namespace merok::outside {
std::vector<std::string>& DrawCalls() {
    // Built on first use and kept for the life of the module, so the reference handed out stays
    // valid.
    static std::vector<std::string> calls;
    return calls;
}
// Sets what later DrawClickObject calls return; until it is called they return 1.
void DrawSetClickAnswer(std::int16_t answer) {
    g_click_answer = answer;
}
}  // namespace merok::outside

extern "C" {

// Paints a button in layers: face, outer frame, the two bevel lines, then the picture or text and
// the focus mark. The call is logged before the checks, so one with a null object appears too,
// under key 0.
void DrawCommandButton(ScreenObjectRecord* object, std::uint32_t dc_value, std::uint16_t state) {
    Record("button " + Key(object) + " " + std::to_string(state));
    if (!object || !object->window) return;
    const HWND hwnd{object->window};
    gdi::HDC dc{dc_value};
    // A context of 0 means draw straight to the window. Only a context taken here is released at
    // the end; one passed in still belongs to the caller.
    const bool own = !dc;
    if (own) dc = user::GetDC(hwnd);
    if (!dc) return;
    kernel::RECT r;
    user::GetClientRect(hwnd, &r);
    Owned<gdi::HBRUSH> face{gdi::CreateSolidBrush(user::GetSysColor(user::COLOR_BTNFACE))};
    gdi::FillRect(dc, r, face.handle);
    const bool pressed = state & kDrawButtonPressed;
    // Swapping the two colours makes the bevel look sunken while the button is pressed.
    const auto light = user::GetSysColor(pressed ? user::COLOR_BTNSHADOW : user::COLOR_BTNHIGHLIGHT);
    const auto dark = user::GetSysColor(pressed ? user::COLOR_BTNHIGHLIGHT : user::COLOR_BTNSHADOW);
    Owned<gdi::HPEN> frame{gdi::CreatePen(0, 1, 0)}, lit{gdi::CreatePen(0, 1, light)},
        shade{gdi::CreatePen(0, 1, dark)};
    gdi::HGDIOBJ old = gdi::SelectObject(dc, frame.handle);
    // Without the null brush, Rectangle would fill the face again with whatever brush the context
    // held.
    gdi::HGDIOBJ old_brush = gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
    gdi::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    gdi::SelectObject(dc, old_brush);
    gdi::SelectObject(dc, lit.handle);
    // LineTo leaves out its end point. In a client area of 80 by 24 the light line runs from 1,22
    // up to 1,1 and across to 78,1. The dark one then starts at 78,1, goes down to 78,22 and back
    // to 1,22, so it covers both shared corners.
    gdi::MoveTo(dc, r.left + 1, r.bottom - 2);
    gdi::LineTo(dc, r.left + 1, r.top + 1);
    gdi::LineTo(dc, r.right - 1, r.top + 1);
    gdi::SelectObject(dc, shade.handle);
    gdi::MoveTo(dc, r.right - 2, r.top + 1);
    gdi::LineTo(dc, r.right - 2, r.bottom - 2);
    gdi::LineTo(dc, r.left, r.bottom - 2);
    // Puts the first pen back so that none of the three made here is selected when their
    // destructors run.
    gdi::SelectObject(dc, old);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    // Compares with the whole constant, so each of its bits must be set in state for the button to
    // count as disabled.
    const bool disabled = (state & kDrawButtonDisabled) == kDrawButtonDisabled;
    gdi::SetTextColor(dc, user::GetSysColor(disabled ? user::COLOR_GRAYTEXT : user::COLOR_BTNTEXT));
    kernel::RECT text = r;
    // Moves the content one pixel right and down with the press. The shifted rectangle serves the
    // picture as well as the text.
    if (pressed) {
        ++text.left;
        ++text.top;
        ++text.right;
        ++text.bottom;
    }
    // A button with a picture shows it in place of its text.
    if (object->picture)
        outside::PaintPictureOf(object, dc.value, Inside(text, 2));
    else
        gdi::DrawText(dc, object->text, &text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    if (state & kDrawButtonFocused) gdi::DrawFocusRect(dc, {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
    if (own) user::ReleaseDC(hwnd, dc);
}

void DrawGroup(ScreenObjectRecord* group, void* device) {
    Record("group " + Key(group) + (device ? " device" : " none"));
}

// Differs from DrawInvalidateObject only in the log line. Callers that should leave no "repaint"
// entry use the other one.
void DrawRepaintObject(ScreenObjectRecord* object) {
    Record("repaint " + Key(object));
    DrawInvalidateObject(object);
}

void DrawInvalidateObject(ScreenObjectRecord* object) {
    if (!object) return;
    if (object->window) {
        // A null rectangle stands for the whole client area, and the last argument asks for the
        // background to be erased.
        user::InvalidateRect(HWND{object->window}, nullptr, 1);
    } else if (object->screen && object->screen->window) {
        kernel::RECT r = object->rect;
        // An object's corners may be stored in either order, but an update area needs left before
        // right and top before bottom. With a line_width of 2, 50,10,20,40 becomes 20,10,52,42.
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        r.right += object->line_width;
        r.bottom += object->line_width;
        user::InvalidateRect(HWND{object->screen->window}, &r, 1);
    }
}

void DrawColumnDeleted(DataColumn* column) {
    Record("column-deleted " + std::to_string(reinterpret_cast<std::uintptr_t>(column) != 0));
}

void DrawMakeHandles(const merok::kernel::RECT* rect, merok::kernel::RECT* handles) {
    if (!rect || !handles) return;
    // The right and bottom edges are exclusive, so the last pixel inside is one less. For
    // 10,20,51,61 the corners are 10,20 and 50,60 and the middles are 30 and 40.
    const int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
    const int mx = (l + r) / 2, my = (t + b) / 2;
    // Order of the result: the corners bottom left, top left, bottom right and top right, then the
    // middles of the left, right, bottom and top sides. The caller's array must have room for all
    // eight.
    const int centres[8][2] = {{l, b}, {l, t}, {r, b}, {r, t}, {l, my}, {r, my}, {mx, b}, {mx, t}};
    constexpr int kHalf = kHandleSize / 2;
    for (int k = 0; k < 8; ++k) {
        const int x = centres[k][0] - kHalf, y = centres[k][1] - kHalf;
        handles[k] = merok::kernel::RECT{x, y, x + kHandleSize, y + kHandleSize};
    }
}

void DrawResetDefaultButton(ScreenRecord* screen) {
    Record("reset-default");
    // Leaves default_button as it is and only has it drawn again, which adds a "repaint" line
    // after this one.
    if (screen && screen->default_button) DrawRepaintObject(screen->default_button);
}

void DrawSetGroupValue(ScreenObjectRecord* group, ScreenObjectRecord* button) {
    Record("group-value " + Key(group) + " " + Key(button));
    if (!group) return;
    // A group's value is the position of the chosen button counted from 1, so the third member
    // gives 3. A button that is not a direct member leaves the value unchanged.
    for (std::size_t i = 0; i < group->members.size(); ++i)
        if (group->members[i] == button) group->value = static_cast<std::int16_t>(i + 1);
}

// Only logs the click and returns the answer set beforehand; the object itself is not touched.
std::int16_t DrawClickObject(ScreenObjectRecord* object, std::int16_t x, std::int16_t y) {
    Record("click " + Key(object) + " " + std::to_string(x) + "," + std::to_string(y));
    return g_click_answer;
}

void DrawPaintObjects(ScreenRecord* screen, std::uint32_t dc) {
    if (!screen || !dc) return;
    // The screen's own picture first, under its objects.
    if (screen->app_window && screen->window) {
        kernel::RECT client;
        user::GetClientRect(HWND{screen->window}, &client);
        outside::PaintPictureOf(screen->app_window, dc, client);
    }
    // Each object is judged by its own visible flag, so the members of a hidden group are still
    // painted if they are visible themselves.
    Walk(screen->objects, [&](ScreenObjectRecord* o) {
        if (Windowless(o) && o->visible) PaintOne(gdi::HDC{dc}, o);
    });
}

ScreenObjectRecord* DrawHitTest(ScreenRecord* screen, merok::kernel::POINT point) {
    if (!screen) return nullptr;
    ScreenObjectRecord* hit = nullptr;
    Walk(screen->objects, [&](ScreenObjectRecord* o) {
        // Each later match replaces the earlier one, so where objects overlap the result is the
        // one painted last, on top.
        if (Windowless(o) && o->visible && Contains(o->rect, point)) hit = o;
    });
    return hit;
}

std::int16_t DrawHandleHitTest(ScreenRecord* screen, merok::kernel::POINT point) {
    if (!screen) return 0;
    bool on = false;
    Walk(screen->objects, [&](ScreenObjectRecord* o) {
        // Once a handle is hit, the rest of the walk does nothing. Unlike DrawHitTest, this looks
        // at selected objects of every type, with or without a window.
        if (on || !o->selected) return;
        merok::kernel::RECT handles[8];
        DrawMakeHandles(&o->rect, handles);
        for (const auto& h : handles) on = on || Contains(h, point);
    });
    return on ? kDrawHitHandle : 0;
}

std::uint32_t DrawGetObjectWindow(ScreenObjectRecord* object) {
    return object ? object->window : 0;
}

std::int16_t DrawSetObjectStyle(ScreenObjectRecord* object, std::uint32_t style) {
    if (!object) return -1;
    // A handle whose window is gone fails before anything is logged or stored. A record that never
    // had a window passes and just keeps the style.
    if (object->window && !user::IsWindow(HWND{object->window})) return -1;
    Record("style " + Key(object) + " " + std::to_string(style));
    object->style = style;
    if (object->window) {
        // The window keeps its child and visible bits; the object's own bits change.
        const auto kept = static_cast<std::uint32_t>(user::GetWindowLong(HWND{object->window}, user::GWL_STYLE)) &
                          (user::WS_CHILD | user::WS_VISIBLE);
        // A style without WS_VISIBLE therefore does not hide a shown window, and one with it does
        // not show a hidden window. The record's style field still holds the value exactly as
        // passed.
        user::SetWindowLong(HWND{object->window}, user::GWL_STYLE,
                            static_cast<user::LONG>((style & ~(user::WS_CHILD | user::WS_VISIBLE)) | kept));
    }
    DrawInvalidateObject(object);
    return 0;
}

void DrawUpdateObjectAppearance(ScreenObjectRecord* object) {
    Record("appearance " + Key(object));
    DrawInvalidateObject(object);
}

std::uint8_t DrawIsEnabled(ScreenObjectRecord* object) {
    return object && object->enabled;
}

std::int16_t DrawGetObjectValue(ScreenObjectRecord* object) {
    return object ? object->value : 0;
}

// Cuts the object and, by recursion, its members off from their pictures and cells. The records
// themselves are not deleted here.
void DrawReleaseObject(ScreenObjectRecord* object) {
    if (!object) return;
    outside::ReleasePictureOf(object);
    // The cells outlive this call, so both of their pointers are cleared before the list that
    // leads to them is emptied.
    for (ObjectCell* cell : object->cells) {
        cell->object = nullptr;
        cell->screen = nullptr;
    }
    object->cells.clear();
    for (ScreenObjectRecord* m : object->members) DrawReleaseObject(m);
}

// The module's ordinal table, read by the module loader (the design's ordinals where it gives
// them, ours otherwise).
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // Static, like the definition below, because the loader receives pointers to both. Each
    // ordinal appears once, and a new entry point needs its own line here; the count follows from
    // the array's size.
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "DrawCommandButton", ExportAddress(DrawCommandButton)},
        {2, "DrawGroup", ExportAddress(DrawGroup)},
        {3, "DrawResetDefaultButton", ExportAddress(DrawResetDefaultButton)},
        {4, "DrawSetGroupValue", ExportAddress(DrawSetGroupValue)},
        {5, "DrawClickObject", ExportAddress(DrawClickObject)},
        {6, "DrawSetObjectCursor", ExportAddress(DrawSetObjectCursor)},
        {7, "DrawPaintObjects", ExportAddress(DrawPaintObjects)},
        {8, "DrawHitTest", ExportAddress(DrawHitTest)},
        {9, "DrawReleaseObject", ExportAddress(DrawReleaseObject)},
        {10, "DrawInvalidateObject", ExportAddress(DrawInvalidateObject)},
        {15, "DrawRepaintObject", ExportAddress(DrawRepaintObject)},
        {16, "DrawGetObjectText", ExportAddress(DrawGetObjectText)},
        {17, "DrawSetObjectText", ExportAddress(DrawSetObjectText)},
        {18, "DrawGetObjectPicture", ExportAddress(DrawGetObjectPicture)},
        {19, "DrawSetObjectPicture", ExportAddress(DrawSetObjectPicture)},
        {22, "DrawGetGroupMembers", ExportAddress(DrawGetGroupMembers)},
        {24, "DrawIsEnabled", ExportAddress(DrawIsEnabled)},
        {25, "DrawGetObjectValue", ExportAddress(DrawGetObjectValue)},
        {28, "DrawGetSelection", ExportAddress(DrawGetSelection)},
        {29, "DrawGetCurrentSelected", ExportAddress(DrawGetCurrentSelected)},
        {35, "DrawSetObjectRect", ExportAddress(DrawSetObjectRect)},
        {36, "DrawSetObjectSelected", ExportAddress(DrawSetObjectSelected)},
        {37, "DrawSelectObject", ExportAddress(DrawSelectObject)},
        {38, "DrawScreenHasSelection", ExportAddress(DrawScreenHasSelection)},
        {39, "DrawScreenSelectionEmpty", ExportAddress(DrawScreenSelectionEmpty)},
        {40, "DrawIsNameFree", ExportAddress(DrawIsNameFree)},
        {41, "DrawMakeObjectName", ExportAddress(DrawMakeObjectName)},
        {42, "DrawGetOwnerGroup", ExportAddress(DrawGetOwnerGroup)},
        {50, "DrawSetObjectValue", ExportAddress(DrawSetObjectValue)},
        {61, "DrawSetObjectStyle", ExportAddress(DrawSetObjectStyle)},
        {62, "DrawSetButtonStyle", ExportAddress(DrawSetButtonStyle)},
        {73, "DrawUpdateObjectAppearance", ExportAddress(DrawUpdateObjectAppearance)},
        {78, "DrawSetScrollMin", ExportAddress(DrawSetScrollMin)},
        {79, "DrawSetScrollMax", ExportAddress(DrawSetScrollMax)},
        {81, "DrawSetScrollPosition", ExportAddress(DrawSetScrollPosition)},
        {88, "DrawGetObjectWindow", ExportAddress(DrawGetObjectWindow)},
        {106, "DrawStartTimer", ExportAddress(DrawStartTimer)},
        {143, "DrawSetDefaultButton", ExportAddress(DrawSetDefaultButton)},
        {144, "DrawSetCancelButton", ExportAddress(DrawSetCancelButton)},
        {150, "DrawUnlinkObjectCell", ExportAddress(DrawUnlinkObjectCell)},
        {151, "DrawAddObjectCell", ExportAddress(DrawAddObjectCell)},
        {152, "DrawColumnDeleted", ExportAddress(DrawColumnDeleted)},
        // The common properties' calls (draw_properties.cpp).
        {170, "DrawCreateObject", ExportAddress(DrawCreateObject)},
        {58, "DrawSetObjectLineColor", ExportAddress(DrawSetObjectLineColor)},
        {59, "DrawSetObjectForeColor", ExportAddress(DrawSetObjectForeColor)},
        {66, "DrawGetObjectCursor", ExportAddress(DrawGetObjectCursor)},
        {70, "DrawSetObjectBackColor", ExportAddress(DrawSetObjectBackColor)},
        {82, "DrawGetObjectLayer", ExportAddress(DrawGetObjectLayer)},
        {83, "DrawSetObjectLayer", ExportAddress(DrawSetObjectLayer)},
        {87, "DrawSetObjectEnabled", ExportAddress(DrawSetObjectEnabled)},
        {89, "DrawSetObjectVisible", ExportAddress(DrawSetObjectVisible)},
        {90, "DrawHasWindow", ExportAddress(DrawHasWindow)},
        {92, "DrawSetPictureJustify", ExportAddress(DrawSetPictureJustify)},
        {93, "DrawGetPictureJustify", ExportAddress(DrawGetPictureJustify)},
        {97, "DrawGetPictureAutoSize", ExportAddress(DrawGetPictureAutoSize)},
        {98, "DrawSetPictureAutoSize", ExportAddress(DrawSetPictureAutoSize)},
        {104, "DrawAllowsTabStop", ExportAddress(DrawAllowsTabStop)},
        {160, "DrawIsFontFace", ExportAddress(DrawIsFontFace)},
        {161, "DrawSetObjectFont", ExportAddress(DrawSetObjectFont)},
        {153, "DrawMakeHandles", ExportAddress(DrawMakeHandles)},
        {154, "DrawHandleHitTest", ExportAddress(DrawHandleHitTest)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLDRAW", kExports, std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
