// Pastes into design screens: a clipboard form into one object, into the screen's selection or
// its own object; the designer's Paste and Paste Link; and private designer objects read back
// with their AFID records, links and connections, named uniquely, put into the selected group
// and kept visible.
#include <algorithm>
#include <cstring>
#include <memory>

#include "host/clipboard_internal.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/neighbour_links.h"
#include "qrlhost/pictures.h"
#include "qrlhost/window_helpers.h"

using namespace merok;
using namespace merok::host::clip;
using kernel::RECT;

namespace {

// The DDE client record of a pasted link: its rate and mode as the DDE module wants them.
constexpr std::uint16_t kLinkRate = 50;
constexpr std::uint8_t kLinkMode = 3;
// A text box style bit: several lines.
constexpr std::uint32_t kTextBoxMultiLine = 0x0004;
// Where an object that lies wholly outside its new group goes.
constexpr int kGroupMargin = 10;

// Lets ListPtr free the list on every way out, so the early returns and the throws below need no
// clean-up of their own.
struct ListDeleter {
    void operator()(UtilList* list) const { DestroyList(list); }
};
using ListPtr = std::unique_ptr<UtilList, ListDeleter>;

// A line's rectangle holds its two end points, so left may exceed right and top may exceed bottom.
// Code that measures or moves a line has to go through this test first.
bool IsLine(const ScreenObjectRecord* o) {
    return o->type == kObjectLine;
}

// Puts the smaller coordinate first on each axis: end points {50, 10, 20, 40} become {20, 10, 50,
// 40}. The direction of the line is lost, so the result serves for measuring and is not stored
// back.
RECT Normalised(const RECT& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// Rectangles that merely touch do not intersect: a right edge of 10 against a left edge of 10
// gives i.left == i.right and answers false. In that case out is left untouched, so read it only
// after a true.
bool Intersect(const RECT& a, const RECT& b, RECT* out = nullptr) {
    RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (i.left >= i.right || i.top >= i.bottom) return false;
    if (out) *out = i;
    return true;
}

// Replaces the object's text or contents with the clipboard's text, by a route chosen from the
// object's type. The answer is true once there was text to paste; what the calls on the object
// return is not looked at. The text belongs to this function, which may therefore cut it in place
// and must free it.
bool PasteText(ScreenObjectRecord* object) {
    char* text = CBCLIPBOARDGETTEXT(user::HWND{});
    if (!text) return false;
    const std::uint16_t type = object->type;
    user::HWND window{object->window};
    // List and combo boxes are emptied first, so the pasted text replaces the old entries instead
    // of joining them.
    if (type == kObjectListBox || type == kObjectComboBox) {
        user::SendMessage(
            window, type == kObjectListBox ? user::LB_RESETCONTENT : user::CB_RESETCONTENT, 0, 0);
        LinkOleSetContentsText(object, text);
        DrawRepaintObject(object);
    } else if (IsDataObject(type) && object->screen && object->screen->mode == kScreenRun) {
        const host::DataObjectLinks& data = host::DataObject();
        if (data.contents_set) data.contents_set(object, text);
    } else {
        // Outside a multi-line text box the text ends at its first CR or LF, so "ab\r\ncd" is set
        // as "ab". Data objects on a screen that is not running come through here too.
        if (!(type == kObjectTextBox && (object->style & kTextBoxMultiLine)))
            if (char* end = std::strpbrk(text, "\r\n")) *end = 0;
        DrawSetObjectText(object, text);
        DrawRepaintObject(object);
        if (type == kObjectAppWindow && object->screen)
            WINSETWINDOWTEXT(user::HWND{object->screen->window}, text);
    }
    UtilStringFree(&text);
    return true;
}

// Fetches the picture into a local one and offers it to the object, which is reached only when the
// fetch succeeded. Only the low byte of the fetch's answer counts, hence the mask. The picture is
// initialised before the fetch because it is deleted on success and failure alike.
bool PastePicture(std::uint16_t format, ScreenObjectRecord* object) {
    if (!HasPictureForms(object->type)) return false;
    Picture picture{};
    QLINITPICTURE(&picture);
    bool ok = (CBCLIPBOARDGETPICTURE(user::HWND{}, format, &picture) & 0xFF) &&
              DrawSetObjectPicture(object, &picture) == 0;
    // Whatever the object did not take goes.
    QLDELETEPICTURE(&picture);
    if (!ok) return false;
    DrawRepaintObject(object);
    if (LinkOleHasLinks(object) & 0xFF) LinkOleNotifyLinks(object);
    return true;
}

// Fills the object's DDE record from the clipboard's link and starts the link. Groups, objects
// without a DDE record and objects that cannot take a link are refused before the clipboard is
// read.
bool PasteLink(ScreenObjectRecord* object) {
    if (object->type == kObjectGroup || !object->dde || !(LinkOleCanTakeLink(object) & 0xFF))
        return false;
    char *application = nullptr, *topic = nullptr, *item = nullptr;
    const bool ok = GetLinkData(user::HWND{}, &application, &topic, &item);
    if (ok) {
        object->dde->application = application ? application : "";
        object->dde->topic = topic ? topic : "";
        object->dde->item = item ? item : "";
        object->dde->rate = kLinkRate;
        object->dde->mode = kLinkMode;
        // The record must be complete by now, since the call gets nothing but the object to find
        // the link's names, rate and mode.
        LinkOleStartLink(object);
    }
    // The three strings are freed whether or not a link was found; they start as null so that a
    // failed read leaves nothing undefined here.
    UtilStringFree(&application);
    UtilStringFree(&topic);
    UtilStringFree(&item);
    return ok;
}

ScreenRecord* DesignScreen() {
    ScreenRecord* screen = UtilGetDesignScreen();
    return screen && screen->mode == kScreenDesign ? screen : nullptr;
}

// Sends one format to its paste. Text, pictures and links go into the given object, while the
// private and "best" formats ignore it and work on the design screen. The best case returns here
// through PasteFormatIntoScreen, but with a concrete format, so the recursion ends there.
bool PasteIntoObject(std::uint16_t format, ScreenObjectRecord* object) {
    switch (format) {
        case kCbText:
            return PasteText(object);
        case kCbBitmap:
        case kCbDib:
        case kCbMetafile:
            return PastePicture(format, object);
        case kCbLink:
            return PasteLink(object);
        case kCbPrivate:
            if (ScreenRecord* screen = DesignScreen()) return PasteDesignerObjects(screen);
            return false;
        case kCbBest:
            if (ScreenRecord* screen = DesignScreen()) {
                // Pictures are tried before text, and the first format that PasteFormatIntoScreen
                // reports as pasted ends the search.
                for (std::uint16_t f : {kCbBitmap, kCbDib, kCbMetafile, kCbText})
                    if (PasteFormatIntoScreen(f, screen)) return true;
            }
            return false;
        case kCbPrivateThenBest:
            return CBPASTEFROMCLIPBOARD() & 0xFF;
        default:
            return false;
    }
}

// Moves an object that lies wholly outside the screen window to its top-left corner.
void KeepVisible(ScreenRecord* screen, ScreenObjectRecord* object) {
    RECT client{};
    if (!user::GetClientRect(user::HWND{screen->window}, &client)) return;
    const RECT n = IsLine(object) ? Normalised(object->rect) : object->rect;
    // A partial overlap is enough to leave the object where it is.
    if (Intersect(n, client)) return;
    RECT r = object->rect;
    const int width = n.right - n.left, height = n.bottom - n.top;
    if (!IsLine(object)) {
        r = {0, 0, width, height};
    } else {
        // A line keeps its direction when moved. With a 200 by 150 client area, a line from (300,
        // 200) to (250, 260) has width 50 and height 60 and runs leftwards and down, so it becomes
        // (50, 0) to (0, 60).
        const bool rightwards = r.left <= r.right, downwards = r.top <= r.bottom;
        r.left = rightwards ? 0 : width;
        r.right = rightwards ? width : 0;
        r.top = downwards ? 0 : height;
        r.bottom = downwards ? height : 0;
    }
    DrawSetObjectRect(object, &r);
}

// Puts the object into the group: owner, parent window, rectangle fitted into the group's.
void PutIntoGroup(ScreenObjectRecord* object, ScreenObjectRecord* group) {
    // The object's rectangle is taken as already measured from the group's origin; only its fit is
    // corrected. The caller still has to add the object to the group's member list.
    object->group = group;
    if (IsOleLike(object->type) && object->window)
        user::SetParent(user::HWND{object->window}, user::HWND{group->window});
    // The fit is worked out on a copy and handed to DrawSetObjectRect, so the object's own
    // rectangle changes through that call and not behind its back.
    RECT r = object->rect;
    FitRectIntoGroup(&r, &group->rect, IsLine(object));
    DrawSetObjectRect(object, &r);
}

// The temporary connection registry of a paste, ended on every path.
class TempRegistry {
public:
    ~TempRegistry() {
        // Either sign is enough: an init that succeeded, or one that failed but left a handle
        // behind.
        if (registry_ || made_) {
            if (const auto& data = host::DataObject(); data.reg_term) data.reg_term(&registry_);
        }
    }
    // Starts the registry and loads into it the connections kept in the clipboard value's
    // container. False means it must not be used; the destructor still ends whatever was begun.
    bool Make(ScreenRecord* screen, ContainerHandle container) {
        const host::DataObjectLinks& data = host::DataObject();
        if (!data.reg_init || !data.reg_load) return false;
        const auto application =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(screen->application));
        if (data.reg_init(&registry_, application) != 0) return false;
        // Set before the load, so a registry whose load fails is ended as well.
        made_ = true;
        return data.reg_load(registry_, container) == 0;
    }
    void* get() const { return registry_; }

private:
    void* registry_ = nullptr;
    bool made_ = false;
};

// Brings a pasted data object's connection into the application and gives the object its
// name there; false stops the paste.
bool TakeConnection(ScreenRecord* screen, ScreenObjectRecord* object, void* registry,
                    AfidSwap& swap) {
    // Takes the alias read with the object, finds the name to use in this application, resets the
    // object's connection info and then sets that name. A missing entry point that a step needs
    // counts as failure.
    const host::DataObjectLinks& data = host::DataObject();
    DataObjectState* state = object->data_state;
    const char* alias =
        state && data.get_connection_alias ? data.get_connection_alias(state, 1) : nullptr;
    if (!state || !alias) return false;
    char name[256] = {};
    // Copied so that the later calls into the data module do not depend on the pointer it
    // returned.
    std::string kept_alias = alias;
    // With a database, the connection is copied from the temporary registry into the
    // application's, and the copy call supplies the name. Otherwise the alias itself is the name,
    // cut to 255 characters; the zeroed buffer keeps it terminated.
    if (data.has_database && (data.has_database(object) & 0xFF)) {
        if (!data.reg_copy_connection || !screen->application ||
            data.reg_copy_connection(registry, screen->application->connections, kept_alias.c_str(),
                                     name) != 0)
            return false;
    } else {
        std::strncpy(name, kept_alias.c_str(), sizeof name - 1);
    }
    if (!data.reset_connection_info || data.reset_connection_info(state, 1) != 0) return false;
    // The data object sees the screen's own AFID list while it takes its name.
    UtilList* read = screen->afid_list;
    screen->afid_list = swap.kept();
    const std::int16_t set =
        data.set_connection_alias ? data.set_connection_alias(state, 1, name) : -1;
    // Put back before the result is tested, so success and failure both leave the pasted list in
    // place, as the AfidSwap still in force expects.
    screen->afid_list = read;
    return set == 0;
}

}  // namespace

namespace merok::host::clip {

// Tells the designer of a group before its members, down through nested groups.
void TellAdded(ScreenRecord* screen, ScreenObjectRecord* object) {
    AuthObjectAdded(screen, object);
    for (ScreenObjectRecord* m : object->members) TellAdded(screen, m);
}

// Works from the innermost members outwards, so a group's own name is tested after its members'
// names are settled. Names that are free stay as they were.
void RenameClashes(ScreenRecord* screen, ScreenObjectRecord* object) {
    for (ScreenObjectRecord* m : object->members) RenameClashes(screen, m);
    if (!DrawIsNameFree(screen, object)) DrawMakeObjectName(screen, object);
}

// Slots cleared by Placed are skipped, because those objects belong to the screen or a group by
// then.
ReadObjects::~ReadObjects() {
    for (ScreenObjectRecord* o : objects_)
        if (o) DrawFreeObject(o);
}

void FitRectIntoGroup(RECT* rect, const RECT* group_rect, bool line) {
    // Only the group's size matters: a group at {100, 50, 300, 150} gives {0, 0, 200, 100}.
    const RECT g{0, 0, group_rect->right - group_rect->left, group_rect->bottom - group_rect->top};
    const RECT n = line ? Normalised(*rect) : *rect;
    if (UtilRectWithin(&n, &g)) return;
    int dx = 0, dy = 0;
    RECT inter{};
    if (!Intersect(n, g, &inter)) {
        // In that group a rectangle {250, 20, 290, 60} lies wholly outside, so dx is -240 and dy
        // is -10 and it lands on {10, 10, 50, 50}.
        dx = kGroupMargin - n.left;
        dy = kGroupMargin - n.top;
    } else {
        dx = (inter.right - inter.left) - (n.right - n.left);
        dy = (inter.bottom - inter.top) - (n.bottom - n.top);
    }
    // Both edges of an axis move by the same amount, which keeps the size and, for a line, the
    // direction.
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

bool PasteFormatIntoScreen(std::uint16_t format, ScreenRecord* screen) {
    if (!screen || screen->mode != kScreenDesign) return false;
    bool ok = false;
    switch (format) {
        case kCbText:
        case kCbBitmap:
        case kCbDib:
        case kCbMetafile: {
            // Without a selection the screen's own object takes the paste, and this return skips
            // the modified mark below.
            if (!DrawScreenHasSelection(screen))
                return screen->app_window &&
                       (CBPASTEFORMATDATAFROMCLIPBOARD(format, screen->app_window) & 0xFF);
            ListPtr selection(DrawGetSelection(screen));
            ok = true;
            // The call stands left of the &&, so each selected object is offered the format even
            // after another has refused it. One refusal makes the whole answer false.
            for (ScreenObjectRecord* o : ObjectsOf(selection.get()))
                ok = (CBPASTEFORMATDATAFROMCLIPBOARD(format, o) & 0xFF) && ok;
            break;
        }
        case kCbPrivate:
            ok = PasteDesignerObjects(screen);
            break;
        default:
            return false;
    }
    if (ok) screen->modified = 1;
    return ok;
}

// The answer says that there was a design screen to work on, not that a link was taken: the
// results of the single pastes are dropped.
bool PasteLinkIntoSelection(ScreenRecord* screen) {
    if (!screen || screen->mode != kScreenDesign) return false;
    if (!DrawScreenHasSelection(screen)) {
        if (screen->app_window) CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, screen->app_window);
        return true;
    }
    ListPtr selection(DrawGetSelection(screen));
    for (ScreenObjectRecord* o : ObjectsOf(selection.get()))
        CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, o);
    return true;
}

// Works in stages: read the connections, the AFID records, the objects and their links, then take
// over the connections, and only then place, name and select the objects. The value is read in
// sequence, a u16 count, the objects, then the links, so the reading steps cannot be reordered.
bool PasteDesignerObjects(ScreenRecord* screen) {
    if (!screen || !screen->application || !Formats().priv ||
        !user::IsClipboardFormatAvailable(Formats().priv))
        return false;
    ContainerDataHandle value = Value();
    if (!value) return false;
    // Declared outside the try block, so it is still installed while the locals inside are
    // unwound.
    Trap trap;
    try {
        TempRegistry registry;
        if (!registry.Make(screen, CONTAINERGETCNTRFROMDATA(value))) return false;
        Seek(value, 0);
        const std::uint16_t count = ReadU16(value);
        if (count == 0) return false;
        // From here to the end screen->afid_list is the list read from the clipboard, except for
        // the moment in TakeConnection. Locals declared later, such as the read objects, are
        // destroyed before the screen's own list returns.
        AfidSwap swap(screen, ReadAfids(value, screen->heap));

        ListPtr selection(DrawGetSelection(screen));
        const std::vector<ScreenObjectRecord*> selected = ObjectsOf(selection.get());
        // Noted before the selection is cleared, as it decides the target group further down. With
        // none or several objects selected there is no target group.
        ScreenObjectRecord* single = selected.size() == 1 ? selected.front() : nullptr;
        for (ScreenObjectRecord* o : selected) DrawSetObjectSelected(o, 0);

        // Every object is read before any connection is copied, and none is placed before
        // all are read: a paste that stops part-way leaves the screen and the application as
        // they were, and frees what it read.
        ReadObjects read;
        for (std::uint16_t i = 0; i < count; ++i) {
            ScreenObjectRecord* o = DrawReadObject(value, screen, 0, 0, kClipboardDataVersion);
            trap.Check();
            if (!o) return false;
            read.all().push_back(o);
            // OLE-like objects are activated as soon as they are read; the placing loop leaves
            // them out of its own activation for that reason.
            if (IsOleLike(o->type)) {
                DrawActivatePastedObject(o);
                o->ole_field = 0;
            }
        }
        // A second view of the same objects, in the list form LinkReadLinks takes. The objects
        // still belong to read until they are placed.
        ListPtr read_list(UtilListNew(count));
        for (ScreenObjectRecord* o : read.all()) UtilListAppend(read_list.get(), o);
        if (LinkReadLinks(screen, value, kClipboardDataVersion, read_list.get()) != 0) return false;
        trap.Check();
        for (ScreenObjectRecord* o : read.all())
            if (IsDataObject(o->type) && !TakeConnection(screen, o, registry.get(), swap))
                return false;

        ScreenObjectRecord* target_group = nullptr;
        bool orphan = false;  // the selected object's group cannot be had
        // A selected group takes the objects itself; a selected member passes them to its owning
        // group, so pasting beside a member stays inside the group.
        if (single && single->type == kObjectGroup) {
            target_group = single;
        } else if (single && single->group) {
            ScreenObjectRecord* owner = DrawGetOwnerGroup(single);
            if (owner && DrawGetGroupMembers(owner))
                target_group = owner;
            else
                orphan = true;
        }

        for (std::size_t i = 0; i < read.all().size(); ++i) {
            ScreenObjectRecord* o = read.all()[i];
            if (o->type != kObjectGroup && !DrawIsNameFree(screen, o))
                DrawMakeObjectName(screen, o);
            // Ownership is given up before the screen or group takes the pointer, or the
            // destructor of read would free an object in use. The slot is null from here on, so
            // use o.
            read.Placed(i);
            if (orphan) {
                screen->objects.push_back(o);
                TellAdded(screen, o);
                continue;
            }
            if (target_group) {
                PutIntoGroup(o, target_group);
                DrawGetGroupMembers(target_group)->push_back(o);
            } else {
                screen->objects.push_back(o);
            }
            TellAdded(screen, o);
            // The naming step above passes over groups. Here the members' names are checked along
            // with the group's own.
            if (o->type == kObjectGroup) RenameClashes(screen, o);
            o->placed_flag = 0;
            DrawSelectObject(o, 1);
            if (!IsOleLike(o->type)) DrawActivatePastedObject(o);
            // Objects in a group were already fitted by PutIntoGroup, and their rectangles are
            // measured from the group, not from the screen window.
            if (!target_group) KeepVisible(screen, o);
        }
        // The loop leaves the last object as the latest one selected; this selects the first one
        // read again.
        DrawSelectObject(read_list.get()->first
                             ? static_cast<ScreenObjectRecord*>(read_list.get()->first->element)
                             : nullptr,
                         1);
        if (screen->designer) screen->designer->names_checked = 0;
        ScreenInvalidate(screen, nullptr, 0);
        return true;
    } catch (const TrapError&) {
        // By now the registry, the AFID swap and the unplaced objects have been cleaned up by
        // their destructors.
        return false;
    }
}

}  // namespace merok::host::clip

extern "C" {

// PasteFormatIntoScreen calls this again for each selected object, so hourglasses can nest.
std::uint16_t CBPASTEFORMATDATAFROMCLIPBOARD(std::uint16_t format, ScreenObjectRecord* object) {
    if (!format || !object) return 0;
    HourGlass busy;
    return PasteIntoObject(format, object) ? 1 : 0;
}

// Tries private designer objects first, then an OLE paste into a selected OLE object, then
// pictures and text. It answers 1 whenever there is a design screen, even if nothing was pasted,
// and the kCbPrivateThenBest case passes that answer on.
std::uint16_t CBPASTEFROMCLIPBOARD() {
    HourGlass busy;
    ScreenRecord* screen = UtilGetDesignScreen();
    if (!screen) return 0;
    if (PasteFormatIntoScreen(kCbPrivate, screen)) return 1;
    ScreenObjectRecord* current = screen->current_object;
    if (current && current->selected && current->type == kObjectOle) {
        const bool ok = LinkOlePasteObject(current->window) & 0xFF;
        // A successful paste leaves 2 here and a successful paste link leaves 1; a failure of
        // either leaves 0.
        if (current->ole) current->ole->paste_state = ok ? 2 : 0;
        return 1;
    }
    for (std::uint16_t f : {kCbBitmap, kCbDib, kCbMetafile, kCbText})
        if (PasteFormatIntoScreen(f, screen)) break;
    return 1;
}

std::uint16_t CBPASTELINKFROMCLIPBOARD() {
    HourGlass busy;
    ScreenRecord* screen = UtilGetDesignScreen();
    if (!screen) return 0;
    ScreenObjectRecord* current = screen->current_object;
    // A selected OLE object settles the matter: if it refuses the link, the rest of the selection
    // is not tried.
    if (current && current->selected && current->type == kObjectOle) {
        const bool ok = LinkOlePasteLinkObject(current->window) & 0xFF;
        if (current->ole) current->ole->paste_state = ok ? 1 : 0;
        return ok ? 1 : 0;
    }
    return PasteLinkIntoSelection(screen) ? 1 : 0;
}

}  // extern "C"
