// Copies to the clipboard: one object in a given form, and the design screen's selection as
// private designer objects with their AFID records, links and connections.
#include <memory>

#include "host/clipboard_internal.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "qrlhost/neighbour_links.h"

using namespace merok;
using namespace merok::host::clip;

namespace {

// The DDE application name of the program's links.
constexpr const char* kLinkApplication = "Jor";

// Releases the list and leaves its elements alone: the lists held this way contain screen objects
// that must outlive the copy.
struct ListDeleter {
    void operator()(UtilList* list) const { DestroyList(list); }
};
using ListPtr = std::unique_ptr<UtilList, ListDeleter>;

bool PutLinkData(ScreenObjectRecord* object) {
    ScreenRecord* screen = object->screen;
    if (!screen || !screen->application) return false;
    const ApplicationRecord* app = screen->application;
    LinkStrings link;
    link.application = kLinkApplication;
    // File and screen name joined by a comma: file C:\A.APP, screen Main and object Text1 give the
    // topic "C:\A.APP,Main" and the item "Text1".
    link.topic = ((app->flags & kApplicationUsesAltPath) ? app->alt_path : app->file_path) + "," +
                 screen->name;
    link.item = object->name;
    OpenBoard board(OwnerWindow());
    if (!board.ok()) return false;
    kernel::HGLOBAL block = user::NewGlobalBlock(
        BuildLinkData(link), kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE | kernel::GMEM_ZEROINIT);
    if (!block) return false;
    if (user::SetClipboardData(Formats().link, block)) return true;
    kernel::GlobalFree(block);
    return false;
}

// The source of the text depends on the type: list and combo boxes give their contents, OLE-like
// objects have none, data objects on a running screen are asked for their current value, and the
// rest give their drawn text.
bool CopyText(ScreenObjectRecord* object) {
    const std::uint16_t type = object->type;
    if (type == kObjectListBox || type == kObjectComboBox) {
        char* text = LinkOleGetContentsText(object);
        const bool ok = CBCLIPBOARDSETTEXT(user::HWND{}, text) & 0xFF;
        UtilStringFree(&text);
        return ok;
    }
    if (IsOleLike(type)) return false;
    if (IsDataObject(type) && object->screen && object->screen->mode == kScreenRun) {
        const host::DataObjectLinks& data = host::DataObject();
        ScriptStringValue value{};
        if (!data.contents_get || !data.contents_get(object, object->screen, &value)) return false;
        const bool ok = CBCLIPBOARDSETTEXT(user::HWND{}, value.text) & 0xFF;
        // Cleared only after the text has been handed over, since value.text is read by the call
        // above.
        LangClearValue(&value);
        return ok;
    }
    return CBCLIPBOARDSETTEXT(user::HWND{}, DrawGetObjectText(object)) & 0xFF;
}

bool CopyFormat(std::uint16_t format, ScreenObjectRecord* object);

// Writes one object as private data from the value's current position.
bool CopyPrivate(ScreenObjectRecord* object) {
    if (object->type == kObjectAppWindow) return false;
    ContainerDataHandle value = Value();
    if (!value) return false;
    // The object count that opens the private data; CopySelection writes the same layout with its
    // own count.
    WriteU16(value, 1);
    {
        // The field reads 0 just while the object is written and is restored at the end of the
        // block, even if the write throws.
        OleFieldCleared cleared(object);
        if (DrawWriteObject(value, object) != 0) throw TrapError{};
    }
    ListPtr one(UtilListNew(1));
    UtilListAppend(one.get(), object);
    if (LinkWriteLinks(value, one.get()) != 0) throw TrapError{};
    // Announced last, so the private format appears only after object and links have been written.
    return PutFormatName(user::HWND{}, kPrivateFormatName);
}

bool CopyBest(std::uint16_t code, ScreenObjectRecord* object) {
    if (code == kCbPrivateThenBest) {
        // Besides emptying the clipboard this rewinds the private value, so CopyPrivate writes
        // from its start.
        CBCLIPBOARDEMPTY();
        CopyFormat(kCbPrivate, object);
    }
    bool picture = false;
    for (std::uint16_t f : {kCbBitmap, kCbDib, kCbMetafile})
        picture = CopyFormat(f, object) || picture;
    CopyFormat(kCbText, object);
    if (code != kCbBestWithoutLink && (LinkOleOffersLink(object) == 1 || picture))
        CopyFormat(kCbLink, object);
    return true;
}

// Calls CopyBest for the combined codes, and CopyBest calls back with single formats only, so the
// recursion ends there. Apart from kCbPrivateThenBest, nothing is emptied first, which lets
// several formats gather on the clipboard.
bool CopyFormat(std::uint16_t format, ScreenObjectRecord* object) {
    const std::uint16_t type = object->type;
    switch (format) {
        case kCbText:
            return CopyText(object);
        case kCbBitmap:
        case kCbDib:
        case kCbMetafile:
            if (HasPictureForms(type)) {
                Picture* picture = DrawGetObjectPicture(object);
                return PictureKindOf(picture) != 0 &&
                       (CBCLIPBOARDSETPICTURE(user::HWND{}, format, picture) & 0xFF);
            }
            // A chart has a metafile form only, and its window makes the copy.
            if (type == kObjectChart && format == kCbMetafile)
                return LinkOleCopyObject(object->window) & 0xFF;
            return false;
        case kCbPalette:
            if (type == kObjectRectangle || type == kObjectEllipse || type == kObjectGroup ||
                type == kObjectCommandButton) {
                Picture* picture = DrawGetObjectPicture(object);
                return PictureKindOf(picture) != 0 && PutPicturePalette(picture);
            }
            return false;
        case kCbLink:
            if (IsOleLike(type) || type == kObjectGroup) return false;
            return PutLinkData(object);
        case kCbPrivate:
            return CopyPrivate(object);
        case kCbBest:
        case kCbPrivateThenBest:
        case kCbBestWithoutLink:
            return CopyBest(format, object);
        default:
            return false;
    }
}

bool CopySelection(std::uint16_t no_link) {
    ScreenRecord* screen = UtilGetDesignScreen();
    if (!screen || screen->mode != kScreenDesign) return false;
    // With nothing selected, the screen's application window is copied instead, if there is one;
    // the answer is true either way.
    if (!DrawScreenHasSelection(screen)) {
        CBCLIPBOARDEMPTY();
        if (screen->app_window) CopyFormat(kCbBest, screen->app_window);
        return true;
    }
    ListPtr selection(DrawGetSelection(screen));
    const std::vector<ScreenObjectRecord*> objects = ObjectsOf(selection.get());
    if (objects.empty() || !screen->current_object) return false;
    CBCLIPBOARDEMPTY();
    ContainerDataHandle value = Value();
    if (!value) return false;
    // Must equal the number of objects written below, because it precedes them without any other
    // end mark.
    WriteU16(value, static_cast<std::uint16_t>(objects.size()));
    {
        // Copied before DropLeftOutAfids and WriteAfids, which free records of the screen's own
        // list. If the copy fails, the screen has not been changed yet.
        UtilList* kept = CopyAfidList(screen->afid_list, screen->heap);
        if (!kept) return false;
        // The screen's list is written with what the objects add, then replaced by the copy
        // kept here, on every path out.
        AfidSwap swap(screen, screen->afid_list ? screen->afid_list : UtilListNew(0), kept);
        DropLeftOutAfids(screen->afid_list);
        for (ScreenObjectRecord* object : objects) {
            OleFieldCleared cleared(object);
            if (DrawWriteObject(value, object) != 0) throw TrapError{};
        }
        WriteAfids(value, screen->afid_list);
    }
    if (LinkWriteLinks(value, selection.get()) != 0) throw TrapError{};
    PutFormatName(user::HWND{}, kPrivateFormatName);
    // A single object is offered in the general formats too. These calls do not empty the
    // clipboard, so the private entry stays; timers and links have nothing but that entry.
    if (objects.size() == 1) {
        ScreenObjectRecord* only = objects.front();
        if (IsOleLike(only->type))
            LinkOleCopyObject(only->window);
        else if (only->type != kObjectTimer && only->type != kObjectLink)
            CopyFormat(no_link ? kCbBestWithoutLink : kCbBest, only);
    }
    const host::DataObjectLinks& data = host::DataObject();
    // A missing hook or application skips this step and is no error, while a nonzero result makes
    // the copy answer false.
    if (data.reg_save && screen->application &&
        data.reg_save(screen->application->connections, CONTAINERGETCNTRFROMDATA(value)) != 0)
        return false;
    return true;
}

// Runs a copy with the hourglass under a container error trap; a trapped error empties the
// clipboard and answers false.
template <class F>
std::uint16_t TrappedCopy(F&& copy) {
    HourGlass busy;
    bool failed = false;
    bool ok = false;
    {
        // The inner block ends this trap before the clipboard is emptied, so ClearPrivateData sets
        // up its own without the failed one still in place.
        Trap trap;
        try {
            ok = copy();
            trap.Check();
        } catch (const TrapError&) {
            failed = true;
        }
    }
    // A plain false leaves in place whatever formats were already put on the clipboard; only a
    // trapped error empties it.
    if (!failed) return ok ? 1 : 0;
    CBCLIPBOARDEMPTY();
    return 0;
}

}  // namespace

extern "C" {

std::uint16_t CBCOPYFORMATDATATOCLIPBOARD(std::uint16_t format, ScreenObjectRecord* object) {
    if (!object) return 0;
    return TrappedCopy([&] { return CopyFormat(format, object); });
}

// A nonzero no_link matters only when one object is selected: its general formats then go out
// without the link.
std::uint16_t CBCOPYAUTHTOCLIPBOARD(std::uint16_t no_link) {
    return TrappedCopy([&] { return CopySelection(no_link); });
}

}  // extern "C"
