// The drawing module's side of the designer's clipboard: object text, rectangles,
// the selection, unique names, groups, and objects written to and read from container values.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "merok/bytes.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace {

// Carries out the designer's clipboard work on screen objects: text, rectangles, selection, unique
// names, and a byte form that takes an object with its nested members through a container value.
// WriteOne and ReadOne handle the same fields in the same order, depth first, so a change to one
// needs the same change in the other. Objects made by reading are kept in one shared set until
// FreeTree deletes them, and DrawFreeObject ignores objects outside it. Two optional watchers are
// told of moves and frees.
void (*g_move_watcher)(ScreenObjectRecord*) = nullptr;
void (*g_free_watcher)(ScreenObjectRecord*) = nullptr;
// Members read inside a group are entered as well, so a group with two plain members counts as 3
// in DrawLiveReadObjects.
std::set<ScreenObjectRecord*>& ReadObjects() {
    static std::set<ScreenObjectRecord*> made;
    return made;
}

// The largest length that still fits the signed 16-bit count ReadExact compares with.
constexpr std::size_t kMaxTextBytes = 0x7FFF;
constexpr std::uint16_t kMaxMembers = 1024;
// The outermost object has depth 0, so 17 levels are accepted and the next one throws; this bounds
// the recursion on the data read.
constexpr int kMaxDepth = 16;

void Record(std::string line) {
    merok::outside::DrawCalls().push_back(std::move(line));
}

// Ignores case, so "Button1" equals "BUTTON1". The sizes are compared first because std::equal
// reads b for as long as a lasts, and the casts keep negative chars out of tolower, where they are
// undefined.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Visits an object before its members, at every depth, so results come in list order with a group
// ahead of its contents.
template <class F>
void Walk(const std::vector<ScreenObjectRecord*>& list, F&& f) {
    for (ScreenObjectRecord* o : list) {
        f(o);
        Walk(o->members, f);
    }
}

// The object itself is passed over, so its present name does not block it. Members of groups and
// the application window share one name space with the screen's top-level objects.
bool NameTaken(ScreenRecord* screen, ScreenObjectRecord* object, const std::string& name) {
    bool taken = false;
    if (!screen) return false;
    auto test = [&](ScreenObjectRecord* o) {
        if (o != object && SameName(o->name, name)) taken = true;
    };
    Walk(screen->objects, test);
    if (screen->app_window && screen->app_window != object) test(screen->app_window);
    return taken;
}

void WriteOne(merok::ByteWriter& w, const ScreenObjectRecord* o) {
    w.u16(o->type);
    w.pstr16(o->name);
    w.pstr16(o->text);
    w.i16(static_cast<std::int16_t>(o->rect.left)).i16(static_cast<std::int16_t>(o->rect.top));
    w.i16(static_cast<std::int16_t>(o->rect.right)).i16(static_cast<std::int16_t>(o->rect.bottom));
    w.u32(o->style);
    w.u16(static_cast<std::uint16_t>(o->members.size()));
    for (const ScreenObjectRecord* m : o->members) WriteOne(w, m);
}

// Reads exactly count bytes from the value, else throws.
void ReadExact(void* value, void* out, std::uint16_t count) {
    if (count && UtilValueRead(value, out, count) != static_cast<std::int16_t>(count))
        throw merok::ByteRangeError("short value");
}
std::uint16_t ReadU16(void* value) {
    std::uint8_t b[2];
    ReadExact(value, b, 2);
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
std::string ReadText(void* value) {
    std::uint16_t n = ReadU16(value);
    if (n > kMaxTextBytes) throw merok::ByteRangeError("text too long");
    std::string s(n, '\0');
    ReadExact(value, s.data(), n);
    return s;
}

// Members go first, so when the watcher is called the object is still whole but the pointers in
// its member list are already dead. Leaving the set before the delete keeps it free of stale
// pointers.
void FreeTree(ScreenObjectRecord* o) {
    for (ScreenObjectRecord* m : o->members) FreeTree(m);
    if (g_free_watcher) g_free_watcher(o);
    delete o->dde;
    delete o->ole;
    ReadObjects().erase(o);
    delete o;
}

// The result points to its screen and group, but is not entered in the screen's object list here.
// With empty name and text and no members it takes 20 bytes: type 2, two lengths 4, rectangle and
// style 12, member count 2.
ScreenObjectRecord* ReadOne(void* value, ScreenRecord* screen, ScreenObjectRecord* group,
                            int depth) {
    if (depth > kMaxDepth) throw merok::ByteRangeError("groups nested too deep");
    auto o = std::make_unique<ScreenObjectRecord>();
    o->screen = screen;
    o->group = group;
    o->type = ReadU16(value);
    o->name = ReadText(value);
    o->text = ReadText(value);
    std::uint8_t b[12];
    ReadExact(value, b, sizeof b);
    merok::ByteReader r(b, sizeof b);
    // The cast to signed restores negative edges: 0xFFFB is read back as -5.
    o->rect.left = static_cast<std::int16_t>(r.u16());
    o->rect.top = static_cast<std::int16_t>(r.u16());
    o->rect.right = static_cast<std::int16_t>(r.u16());
    o->rect.bottom = static_cast<std::int16_t>(r.u16());
    o->style = r.u32();
    o->dde = new DdeClientRecord;
    if (o->type == kObjectOle || o->type == kObjectDraw || o->type == kObjectChart)
        o->ole = new OleRecord;
    // Up to here unique_ptr deletes the object on a throw; from here FreeTree does, as it also
    // releases the members and the set entry.
    ScreenObjectRecord* made = o.release();
    ReadObjects().insert(made);
    try {
        std::uint16_t members = ReadU16(value);
        if (members > kMaxMembers) throw merok::ByteRangeError("too many members");
        for (std::uint16_t i = 0; i < members; ++i)
            made->members.push_back(ReadOne(value, screen, made, depth + 1));
    } catch (...) {
        // A member that fails has freed itself and was not yet in this list, so only finished
        // members are freed here. The rethrow lets each enclosing group do the same.
        FreeTree(made);
        throw;
    }
    return made;
}

std::string Key(const ScreenObjectRecord* o) {
    return o ? o->name : "0";
}

}  // namespace

namespace merok::outside {
void DrawSetMoveWatcher(void (*watcher)(ScreenObjectRecord*)) {
    g_move_watcher = watcher;
}
void DrawSetFreeWatcher(void (*watcher)(ScreenObjectRecord*)) {
    g_free_watcher = watcher;
}
std::size_t DrawLiveReadObjects() {
    return ReadObjects().size();
}
}  // namespace merok::outside

extern "C" {

// The pointer belongs to the object's text and holds only until that text changes or the object is
// deleted.
const char* DrawGetObjectText(ScreenObjectRecord* object) {
    if (!object) return nullptr;
    // A text box's text is what its window holds now.
    if (object->type == kObjectTextBox && object->window &&
        merok::user::IsWindow(merok::user::HWND{object->window})) {
        const merok::user::HWND w{object->window};
        // One more than the length leaves room for the terminator; the resize then cuts to what
        // was copied. For "Hello" that is 6 bytes, then 5.
        std::string text(static_cast<std::size_t>(merok::user::GetWindowTextLength(w)) + 1, '\0');
        text.resize(static_cast<std::size_t>(
            merok::user::GetWindowText(w, text.data(), static_cast<int>(text.size()))));
        object->text = text;
    }
    return object->text.c_str();
}

void DrawSetObjectText(ScreenObjectRecord* object, const char* text) {
    if (!object) return;
    object->text = text ? text : "";
    if (object->window && merok::user::IsWindow(merok::user::HWND{object->window}))
        merok::user::SetWindowText(merok::user::HWND{object->window}, object->text.c_str());
    else if (object->screen && object->screen->window)
        DrawInvalidateObject(object);
}

void DrawSetObjectRect(ScreenObjectRecord* object, const merok::kernel::RECT* rect) {
    if (!object || !rect) return;
    // The place it leaves and the place it takes are painted anew; a window moves along.
    DrawInvalidateObject(object);
    // The watcher is called twice, first while the object still has its old rectangle and then
    // with the new one, so it can handle both places.
    if (g_move_watcher) g_move_watcher(object);
    object->rect = *rect;
    if (g_move_watcher) g_move_watcher(object);
    if (object->window && merok::user::IsWindow(merok::user::HWND{object->window})) {
        const merok::kernel::RECT& r = *rect;
        // The rectangle is stored as given, but a window needs its upper left corner and a
        // positive size: left 50 and right 10 become x 10 and width 40.
        merok::user::MoveWindow(merok::user::HWND{object->window}, std::min(r.left, r.right),
                                std::min(r.top, r.bottom), std::abs(r.right - r.left),
                                std::abs(r.bottom - r.top), 1);
    } else {
        DrawInvalidateObject(object);
    }
    Record("rect " + Key(object) + " " + std::to_string(rect->left) + "," +
           std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
           std::to_string(rect->bottom));
}

std::uint8_t DrawScreenHasSelection(ScreenRecord* screen) {
    if (!screen) return 0;
    bool any = false;
    Walk(screen->objects, [&](ScreenObjectRecord* o) { any = any || o->selected; });
    return any;
}

std::uint8_t DrawScreenSelectionEmpty(ScreenRecord* screen) {
    return !DrawScreenHasSelection(screen);
}

// Each call makes a new list, empty when nothing is selected; only a null screen gives null.
UtilList* DrawGetSelection(ScreenRecord* screen) {
    if (!screen) return nullptr;
    UtilList* list = UtilListNew(0);
    Walk(screen->objects, [&](ScreenObjectRecord* o) {
        if (o->selected) UtilListAppend(list, o);
    });
    return list;
}

ScreenObjectRecord* DrawGetCurrentSelected(ScreenRecord* screen) {
    if (!screen) return nullptr;
    // The current object counts only while it is selected; otherwise the first selected one in
    // Walk's order is taken.
    if (screen->current_object && screen->current_object->selected) return screen->current_object;
    ScreenObjectRecord* first = nullptr;
    Walk(screen->objects, [&](ScreenObjectRecord* o) {
        if (!first && o->selected) first = o;
    });
    return first;
}

void DrawAddObjectCell(ScreenObjectRecord* object, ObjectCell* cell) {
    if (!object || !cell) return;
    if (std::find(object->cells.begin(), object->cells.end(), cell) == object->cells.end())
        object->cells.push_back(cell);
}

void DrawUnlinkObjectCell(ScreenObjectRecord* object, ObjectCell* cell) {
    if (!object) return;
    object->cells.erase(std::remove(object->cells.begin(), object->cells.end(), cell),
                        object->cells.end());
}

void DrawSetObjectSelected(ScreenObjectRecord* object, std::uint8_t selected) {
    if (!object) return;
    object->selected = selected ? 1 : 0;
    // Deselecting clears the screen's current object only if it is this one. Selecting does not
    // set it; DrawSelectObject does that, and leaves other objects selected.
    if (!selected && object->screen && object->screen->current_object == object)
        object->screen->current_object = nullptr;
}

void DrawSelectObject(ScreenObjectRecord* object, std::uint8_t select) {
    if (!object) return;
    DrawSetObjectSelected(object, select);
    if (select && object->screen) object->screen->current_object = object;
}

std::uint8_t DrawIsNameFree(ScreenRecord* screen, ScreenObjectRecord* object) {
    return object && !object->name.empty() && !NameTaken(screen, object, object->name);
}

// Trailing digits are dropped and numbers tried from 1: "Button12" becomes "Button1", or "Button2"
// if another object has the first. A name of digits alone, or an empty one, starts from "Object".
// Even a free name is numbered anew.
void DrawMakeObjectName(ScreenRecord* screen, ScreenObjectRecord* object) {
    if (!object) return;
    std::string base = object->name;
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    if (base.empty()) base = "Object";
    for (unsigned n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!NameTaken(screen, object, name)) {
            object->name = name;
            break;
        }
    }
    if (screen && screen->designer) screen->designer->names_checked = 0;
}

void DrawActivatePastedObject(ScreenObjectRecord* object) {
    Record("activate " + Key(object));
}

ScreenObjectRecord* DrawGetOwnerGroup(ScreenObjectRecord* object) {
    return object ? object->group : nullptr;
}

std::vector<ScreenObjectRecord*>* DrawGetGroupMembers(ScreenObjectRecord* group) {
    return group && group->type == kObjectGroup ? &group->members : nullptr;
}

std::int16_t DrawWriteObject(void* value, ScreenObjectRecord* object) {
    if (!value || !object) return -1;
    try {
        merok::ByteWriter w;
        WriteOne(w, object);
        const auto& bytes = w.data();
        for (std::size_t at = 0; at < bytes.size();) {
            // Pieces stay below 32768 because the count written is compared as a signed 16-bit
            // number: 70000 bytes go out as 32000, 32000 and 6000.
            auto piece =
                static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size() - at, 32000));
            if (UtilValueWrite(value, bytes.data() + at, piece) != static_cast<std::int16_t>(piece))
                return -1;
            at += piece;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

ScreenObjectRecord* DrawReadObject(void* value, ScreenRecord* screen, std::uint32_t, std::uint32_t,
                                   std::uint16_t) {
    if (!value) return nullptr;
    try {
        return ReadOne(value, screen, nullptr, 0);
    } catch (...) {
        // ReadOne has already freed what it had built, so null leaves nothing for the caller to
        // release.
        return nullptr;
    }
}

void DrawFreeObject(ScreenObjectRecord* object) {
    // Membership is tested by address without touching the object, so an object made elsewhere is
    // left alone.
    if (object && ReadObjects().count(object)) FreeTree(object);
}

void AuthObjectAdded(ScreenRecord*, ScreenObjectRecord* object) {
    Record("added " + Key(object));
}

}  // extern "C"
