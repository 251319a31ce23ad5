// Undo areas in the clipboard's temporary container: made, freed, rewound and emptied; the
// designer's selection saved before a deletion and restored once, on the screen it came from.
#include <memory>

#include "host/clipboard_internal.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/util_screens.h"

using namespace merok;
using namespace merok::host::clip;

namespace {

// Saves the designer's selected objects into an undo area and puts them back on request. The
// saving call writes a header of kind, object count and screen serial, followed by the objects and
// their links. The restoring call checks these values before it changes the selection, and the
// menu call reads the same header to decide whether Undo is enabled. An area marked kUndoNothing
// has nothing to restore. The area's read and write position is shared by these calls, so each one
// seeks to 0 before it starts.
struct ListDeleter {
    void operator()(UtilList* list) const { DestroyList(list); }
};
using ListPtr = std::unique_ptr<UtilList, ListDeleter>;

// Null unless there is a design screen and it is in design mode; saving and undoing then answer 0.
ScreenRecord* DesignScreen() {
    ScreenRecord* screen = UtilGetDesignScreen();
    return screen && screen->mode == kScreenDesign ? screen : nullptr;
}

// Empties the area when the scope ends, on every path.
class EmptiedAtEnd {
public:
    explicit EmptiedAtEnd(UndoArea area) : area_(area) {}
    ~EmptiedAtEnd() { EmptyUndoArea(area_); }
    EmptiedAtEnd(const EmptiedAtEnd&) = delete;
    EmptiedAtEnd& operator=(const EmptiedAtEnd&) = delete;

private:
    UndoArea area_;
};

bool Restore(ScreenRecord* screen, UndoArea area) {
    Seek(area, 0);
    if (ReadU16(area) != kUndoDesignerObjects) return false;
    AfidSwap swap(screen, ReadAfids(area, screen->heap));
    const std::uint16_t count = ReadU16(area);
    // The checks come before the selection is cleared, so a refused undo leaves the user's
    // selection as it was.
    if (count < 1 || ReadU32(area) != ScreenSerial(screen)) return false;

    ListPtr selection(DrawGetSelection(screen));
    for (ScreenObjectRecord* o : ObjectsOf(selection.get())) DrawSetObjectSelected(o, 0);
    ReadObjects read;
    for (std::uint16_t i = 0; i < count; ++i) {
        ScreenObjectRecord* o = DrawReadObject(area, screen, 0, 0, kClipboardDataVersion);
        // Reading stops at the first null, but earlier objects still count: with a count of 3 and
        // a null on the third, two objects are restored and the result is true.
        if (!o) break;
        read.all().push_back(o);
        // OLE-like objects are activated right after reading; the others wait until the placing
        // loop has put them into their list.
        if (IsOleLike(o->type)) {
            DrawActivatePastedObject(o);
            o->ole_field = 0;
        }
    }
    if (read.all().empty()) return false;
    // Links are read after the objects, because the reader is given the list of objects just read.
    ListPtr read_list(UtilListNew(count));
    for (ScreenObjectRecord* o : read.all()) UtilListAppend(read_list.get(), o);
    LinkReadLinks(screen, area, kClipboardDataVersion, read_list.get());

    for (std::size_t i = 0; i < read.all().size(); ++i) {
        ScreenObjectRecord* o = read.all()[i];
        // The name is settled before the object joins a list. Groups skip this step and go through
        // RenameClashes once they are added.
        if (o->type != kObjectGroup && !DrawIsNameFree(screen, o)) DrawMakeObjectName(screen, o);
        read.Placed(i);
        ScreenObjectRecord* owner = DrawGetOwnerGroup(o);
        // An object without an owner group, or whose owner has no member list, goes to the end of
        // the screen's own objects.
        std::vector<ScreenObjectRecord*>* members = owner ? DrawGetGroupMembers(owner) : nullptr;
        (members ? *members : screen->objects).push_back(o);
        TellAdded(screen, o);
        if (o->type == kObjectGroup) RenameClashes(screen, o);
        o->placed_flag = 0;
        DrawSetObjectSelected(o, 1);
        if (!IsOleLike(o->type)) DrawActivatePastedObject(o);
    }
    // At least one object was read, or the function would have returned above.
    DrawSelectObject(static_cast<ScreenObjectRecord*>(UtilListFirst(read_list.get())), 1);
    if (screen->designer) screen->designer->names_checked = 0;
    ScreenInvalidate(screen, nullptr, 0);
    screen->modified = 1;
    return true;
}

}  // namespace

namespace merok::host::clip {

bool EmptyUndoArea(UndoArea area) {
    // Private data goes first; if clearing it fails, the kind word is left unwritten and the
    // answer is false.
    if (!area || !ClearPrivateData(area)) return false;
    Trap trap;
    try {
        Seek(area, 0);
        WriteU16(area, kUndoNothing);
        trap.Check();
        return true;
    } catch (const TrapError&) {
        return false;
    }
}

std::uint32_t ScreenSerial(ScreenRecord* screen) {
    static std::uint32_t next = 0;
    if (!screen) return 0;
    // A serial is handed out on first request, starting at 1, which leaves 0 for a null screen.
    if (!screen->serial) screen->serial = ++next;
    return screen->serial;
}

}  // namespace merok::host::clip

extern "C" {

UndoArea CBCREATENEWUNDOAREA(std::uint8_t write_marker) {
    ContainerDataHandle value = Value();
    if (!value) return nullptr;
    Trap trap;
    try {
        ContainerHandle container = CONTAINERGETCNTRFROMDATA(value);
        char name[40] = {};
        CONTAINERGENERATEUNIQUENAME(container, kObjectScreen, name);
        ContainerObjectHandle object = CONTAINEROBJECTNEW(container, kObjectScreen, name);
        trap.Check();
        UndoArea area = object ? CONTAINERDATANEW(object, 1, 0) : nullptr;
        trap.Check();
        if (!area) return nullptr;
        // With the marker, the first word reads as kUndoNothing, so the menu and undo calls find
        // nothing to restore.
        if (write_marker) WriteU16(area, kUndoNothing);
        trap.Check();
        return area;
    } catch (const TrapError&) {
        return nullptr;
    }
}

void CBFREEUNDOAREA(UndoArea area) {
    if (!area) return;
    Trap trap;
    ClearPrivateData(area);
    // The object is found through the data handle, so the lookup must come before the data is
    // deleted.
    ContainerObjectHandle object = CONTAINERGETOBJECTFROMDATA(area);
    CONTAINERDATADELETE(area);
    CONTAINEROBJECTDELETE(object);
}

void CBRESETUNDOAREA(UndoArea area) {
    if (!area) return;
    Trap trap;
    CONTAINERSEEK(area, 0, 0);
}

std::uint16_t CBCOPYAUTHTOUNDO() {
    HourGlass busy;
    ScreenRecord* screen = DesignScreen();
    if (!screen) return 0;
    // With nothing selected the call succeeds and leaves the area's previous contents in place.
    if (!DrawScreenHasSelection(screen)) return 1;
    ListPtr selection(DrawGetSelection(screen));
    const std::vector<ScreenObjectRecord*> objects = ObjectsOf(selection.get());
    UndoArea area = screen->application ? screen->application->undo_area : nullptr;
    if (objects.empty() || !screen->current_object || !area) return 0;
    Trap trap;
    try {
        if (!EmptyUndoArea(area)) return 0;
        Seek(area, 0);
        WriteU16(area, kUndoDesignerObjects);
        WriteU16(area, static_cast<std::uint16_t>(objects.size()));
        WriteU32(area, ScreenSerial(screen));
        {
            // Only the AFID records the written objects bring are saved; the screen's own
            // list comes back on every path.
            AfidSwap swap(screen, UtilListNew(0));
            for (ScreenObjectRecord* object : objects) {
                OleFieldCleared cleared(object);
                // Throwing sends a failed write down the same path as a trapped error: the scope
                // objects are destroyed on the way out, then the answer is 0.
                if (DrawWriteObject(area, object) != 0) throw TrapError{};
            }
            WriteAfids(area, screen->afid_list);
        }
        if (LinkWriteLinks(area, selection.get()) != 0) throw TrapError{};
        trap.Check();
        return 1;
    } catch (const TrapError&) {
        return 0;
    }
}

std::uint16_t CBUNDODELETEQLOBJECTS() {
    HourGlass busy;
    ScreenRecord* screen = DesignScreen();
    UndoArea area = screen && screen->application ? screen->application->undo_area : nullptr;
    if (!area) return 0;
    // An undo is done once: the area is emptied however the restore ends.
    EmptiedAtEnd emptied(area);
    Trap trap;
    try {
        const bool restored = Restore(screen, area);
        trap.Check();
        return restored ? 1 : 0;
    } catch (const TrapError&) {
        return 0;
    }
}

void CBINITAUTHUNDOMENU(merok::user::HMENU menu, ApplicationRecord* application) {
    bool enabled = false;
    ScreenRecord* screen = UtilGetDesignScreen();
    UndoArea area = application ? application->undo_area : nullptr;
    if (screen && area && !UtilGetAppGlobals()->edit_lock) {
        Trap trap;
        try {
            Seek(area, 0);
            if (ReadU16(area) == kUndoDesignerObjects) {
                // Count and serial must be read in the order the saving call wrote them. A screen
                // that gets its first serial here receives a new number, so it does not match the
                // saved one.
                const std::uint16_t count = ReadU16(area);
                enabled = ReadU32(area) == ScreenSerial(screen) && count >= 1;
            }
            trap.Check();
        } catch (const TrapError&) {
            enabled = false;
        }
    }
    user::EnableMenuItem(menu, kMenuUndo,
                         user::MF_BYCOMMAND | (enabled ? user::MF_ENABLED : user::MF_GRAYED));
}

}  // extern "C"
