// The screen designer's Paste Special dialog, the paste tests over a screen's selection, the
// format names of the dialog's list, and the enabled states of the designer's Edit menu.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "host/clipboard_internal.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/resource_table.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/neighbour_links.h"

namespace merok::host {
// Decides which clipboard formats can be pasted into the current selection of a designed screen,
// and lets the user pick one from a list. The same tests serve two callers: the dialog filters its
// list and its OK button through CanPasteFormat, while the Edit menu combines the separate results
// as counts. The list box holds display names only, so a choice travels from format id to name and
// back to an id before it selects a paste routine. State for a running dialog sits in a map keyed
// by window handle, filled at WM_INITDIALOG and erased at WM_DESTROY.
extern const kernel::ResourceEntry kClipboardResources[];
extern const std::size_t kClipboardResourcesCount;
}  // namespace merok::host

using namespace merok;
using namespace merok::host::clip;

namespace merok::host::clip {

namespace {

// The longest registered format name fetched for the list.
constexpr int kMaxFormatName = 255;

// Compares without regard to case. The length test comes first because std::equal walks b for as
// many characters as a has. The casts to unsigned char matter, since tolower is undefined for
// negative char values.
bool SameText(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    return a.size() == n && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Lets a list from DrawGetSelection be released on every way out of a function; unique_ptr doesn't
// call it for a null list.
struct ListDeleter {
    void operator()(UtilList* list) const { DestroyList(list); }
};
using ListPtr = std::unique_ptr<UtilList, ListDeleter>;

// The result is built before the list is destroyed, so callers get the object pointers and have no
// list to release. An empty vector means nothing is selected, which the paste tests treat as a
// case of its own.
std::vector<ScreenObjectRecord*> Selection(ScreenRecord* screen) {
    ListPtr list(DrawGetSelection(screen));
    return ObjectsOf(list.get());
}

// Lists the types that refuse text, so a type not named here accepts it. TakesPicture works the
// other way round and refuses what it doesn't name; a new object type therefore gets opposite
// defaults from the two.
bool TakesText(std::uint16_t type) {
    switch (type) {
        case kObjectLine:
        case kObjectScrollBar:
        case kObjectTimer:
        case kObjectLink:
        case kObjectOle:
        case kObjectDraw:
        case kObjectChart:
            return false;
        default:
            return true;
    }
}

bool TakesPicture(std::uint16_t type) {
    return type == kObjectCommandButton || type == kObjectRectangle || type == kObjectGroup ||
           type == kObjectEllipse;
}

// Refuses the named types and accepts the rest, except that a table depends on its own state: a
// nonzero type_get result refuses the link. While no type_get has been registered through the data
// object links, a table accepts.
bool TakesLink(const ScreenObjectRecord* o) {
    switch (o->type) {
        case kObjectTimer:
        case kObjectGroup:
        case kObjectLink:
        case kObjectDataObjectForm:
        case kObjectOle:
        case kObjectDraw:
        case kObjectChart:
            return false;
        case kObjectDataObjectTable: {
            const DataObjectLinks& data = DataObject();
            return !(data.type_get && data.type_get(const_cast<ScreenObjectRecord*>(o)));
        }
        default:
            return true;
    }
}

// The dialog's own state while it runs.
struct ScreenDialog {
    ScreenRecord* screen = nullptr;
    std::uint32_t previous_help = 0;
};
// Keyed by the dialog's handle value, so dialogs open at the same time don't share state. A handle
// without an entry is one that hasn't been initialised or is already destroyed.
std::map<std::uint32_t, ScreenDialog>& ScreenDialogs() {
    static std::map<std::uint32_t, ScreenDialog> dialogs;
    return dialogs;
}

}  // namespace

// Returns an empty string for a format the dialog has no name for, and the caller leaves such a
// format out of the list. The names must match those in FormatFromDisplayName, because the list
// text is all that is kept of the choice.
std::string FormatDisplayName(UINT format) {
    switch (format) {
        case user::CF_TEXT:
            return "Text";
        case user::CF_BITMAP:
            return "Bitmap";
        case user::CF_METAFILEPICT:
            return "Metafile";
        case user::CF_DIB:
            return "Device Independent Bitmap";
    }
    char name[kMaxFormatName + 1] = {};
    // GetClipboardFormatName returns 0 for a predefined format, so those not named in the switch
    // end here with an empty name.
    if (user::GetClipboardFormatName(format, name, sizeof name) <= 0) return {};
    const std::string registered = name;
    if (SameText(registered, kLinkFormatName)) return "DDE Link";
    if (SameText(registered, kPrivateFormatName)) return "Dravi Jor Object";
    if (SameText(registered, kReportFormatName)) return "Report Object";
    return {};
}

// The inverse of FormatDisplayName, blind to case; unknown or empty text gives 0, which
// CanPasteFormat turns into "cannot paste". Registering a name that is already registered returns
// its existing id, so the lookups for the three registered formats can be repeated.
UINT FormatFromDisplayName(const std::string& name) {
    const struct {
        const char* display;
        UINT format;
    } standard[] = {{"Text", user::CF_TEXT},
                    {"Bitmap", user::CF_BITMAP},
                    {"Metafile", user::CF_METAFILEPICT},
                    {"Device Independent Bitmap", user::CF_DIB}};
    for (const auto& s : standard)
        if (SameText(name, s.display)) return s.format;
    if (SameText(name, "DDE Link")) return user::RegisterClipboardFormat(kLinkFormatName);
    if (SameText(name, "Dravi Jor Object"))
        return user::RegisterClipboardFormat(kPrivateFormatName);
    if (SameText(name, "Report Object")) return user::RegisterClipboardFormat(kReportFormatName);
    return 0;
}

// Tells whether a kind of target knows the format at all, whatever is on the clipboard or
// selected. Registered ids are only known at run time, so they can't be case labels and are
// compared after the switch. Links and private objects go to screens, report objects to reports.
bool IsFormatAcceptable(UINT format, ListKind kind) {
    if (!format) return false;
    switch (format) {
        case user::CF_TEXT:
        case user::CF_BITMAP:
        case user::CF_METAFILEPICT:
        case user::CF_DIB:
            return kind == ListKind::kScreen || kind == ListKind::kReport;
    }
    if (kind == ListKind::kScreen)
        return format == user::RegisterClipboardFormat(kLinkFormatName) ||
               format == user::RegisterClipboardFormat(kPrivateFormatName);
    if (kind == ListKind::kReport)
        return format == user::RegisterClipboardFormat(kReportFormatName);
    return false;
}

int CanPastePrivate() {
    return Formats().priv && user::IsClipboardFormatAvailable(Formats().priv) ? 1 : 0;
}

// With nothing selected all_of is true, so text on the clipboard is enough. Otherwise one object
// that refuses text, such as a line among ten fields, makes the result 0.
int CanPasteText(ScreenRecord* screen) {
    if (!user::IsClipboardFormatAvailable(user::CF_TEXT)) return 0;
    const auto selected = Selection(screen);
    return std::all_of(selected.begin(), selected.end(),
                       [](const ScreenObjectRecord* o) { return TakesText(o->type); })
               ? 1
               : 0;
}

// Returns how many of the three picture formats are present, 0 to 3, not just yes or no: a
// clipboard with a bitmap and a DIB gives 2, and the menu code reads a sum above 1 as a real
// choice. A selected object that takes no picture drops the count to 0.
int CanPastePictures(ScreenRecord* screen) {
    int r = 0;
    for (UINT f : {user::CF_BITMAP, user::CF_DIB, user::CF_METAFILEPICT})
        r += user::IsClipboardFormatAvailable(f) ? 1 : 0;
    const auto selected = Selection(screen);
    if (r == 0 || selected.empty()) return r;
    return std::all_of(selected.begin(), selected.end(),
                       [](const ScreenObjectRecord* o) { return TakesPicture(o->type); })
               ? r
               : 0;
}

// Returns 1 with nothing selected, the number of selected objects when all of them take a link,
// and otherwise 0. For three objects of which two accept, the count is 2, differs from 3, and the
// result is 0.
int CanPasteLink(ScreenRecord* screen) {
    if (!Formats().link || !user::IsClipboardFormatAvailable(Formats().link)) return 0;
    // When this program's own window put the link on the clipboard, its application and topic are
    // checked against the target screen, which may refuse the link. Links from other owners skip
    // this test.
    if (OwnerWindow() && user::GetClipboardOwner() == OwnerWindow()) {
        char *application = nullptr, *topic = nullptr, *item = nullptr;
        bool refused = false;
        if (GetLinkData(user::HWND{}, &application, &topic, &item))
            refused = LinkOleRefusesLink(screen, application, topic) == 1;
        // Freed whether or not GetLinkData succeeded, and only after the refusal test has used the
        // strings.
        UtilStringFree(&application);
        UtilStringFree(&topic);
        UtilStringFree(&item);
        if (refused) return 0;
    }
    const auto selected = Selection(screen);
    if (selected.empty()) return 1;
    const auto taking = std::count_if(selected.begin(), selected.end(), TakesLink);
    return static_cast<std::size_t>(taking) == selected.size() ? static_cast<int>(taking) : 0;
}

// The nonzero checks on format keep 0, the value for an unknown name, from matching a link or
// private id that is itself still 0.
int CanPasteFormat(UINT format, ScreenRecord* screen) {
    if (format == user::CF_TEXT) return CanPasteText(screen);
    if (format == user::CF_BITMAP || format == user::CF_METAFILEPICT || format == user::CF_DIB)
        return CanPastePictures(screen);
    if (format && format == Formats().link) return CanPasteLink(screen);
    if (format && format == Formats().priv) return CanPastePrivate();
    return 0;
}

// Supplies the module from which the dialog template is loaded. The definition is static because
// the module table is given its address, and the handle lookup avoids registering the name twice.
// The handle is cached once it is nonzero; a failed load is tried again on the next call.
user::HINSTANCE ClipboardModule() {
    static user::HINSTANCE module = 0;
    if (!module) {
        static const kernel::ModuleDefinition definition{
            "QRLHOSTCB", nullptr, 0, nullptr, 0, kClipboardResources, kClipboardResourcesCount};
        if (!kernel::GetModuleHandle(definition.name)) kernel::RegisterBuiltinModule(&definition);
        module = kernel::LoadLibrary(definition.name);
    }
    return module;
}

std::string SelectedEntry(user::HWND dialog) {
    user::HWND list = user::GetDlgItem(dialog, kPasteSpecialList);
    const auto index = user::SendMessage(list, user::LB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    const auto len =
        user::SendMessage(list, user::LB_GETTEXTLEN, static_cast<user::WPARAM>(index), 0);
    if (len < 0) return {};
    // LB_GETTEXTLEN doesn't count the terminator that LB_GETTEXT writes, hence the extra byte:
    // "Text" gives 4, needs 5, and is cut back to 4 afterwards.
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    user::SendMessage(list, user::LB_GETTEXT, static_cast<user::WPARAM>(index),
                      reinterpret_cast<user::LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

}  // namespace merok::host::clip

extern "C" {

user::BOOL CBPASTESPECIALDLGPROC(user::HWND dialog, user::UINT message, user::WPARAM wParam,
                                 user::LPARAM lParam) {
    auto& dialogs = ScreenDialogs();
    switch (message) {
        case user::WM_INITDIALOG: {
            ScreenDialog& state = dialogs[dialog.value];
            state.screen = reinterpret_cast<ScreenRecord*>(lParam);
            state.previous_help = HelpSetContext(kPasteSpecialHelpContext);
            user::HWND list = user::GetDlgItem(dialog, kPasteSpecialList);
            OpenBoard board(dialog);
            if (board.ok()) {
                // Enumeration starts at 0, takes each returned format to find the next and ends on
                // 0. It works only while the clipboard is open, so it stays inside the board's
                // scope.
                for (UINT f = user::EnumClipboardFormats(0); f; f = user::EnumClipboardFormats(f)) {
                    if (!IsFormatAcceptable(f, ListKind::kScreen) ||
                        !CanPasteFormat(f, state.screen))
                        continue;
                    const std::string name = FormatDisplayName(f);
                    if (!name.empty())
                        user::SendMessage(list, user::LB_ADDSTRING, 0,
                                          reinterpret_cast<user::LPARAM>(name.c_str()));
                }
                // Preselects the first entry. If nothing was added there is no selection,
                // SelectedEntry returns an empty string and OK leaves the dialog open.
                user::SendMessage(list, user::LB_SETCURSEL, 0, 0);
            }
            return user::kTrue;
        }
        case user::WM_DESTROY:
            if (auto it = dialogs.find(dialog.value); it != dialogs.end()) {
                // Puts back the help context saved at WM_INITDIALOG; this must come before the
                // erase, which destroys the saved value.
                HelpSetContext(it->second.previous_help);
                dialogs.erase(it);
            }
            return user::kFalse;
        case user::WM_COMMAND: {
            auto it = dialogs.find(dialog.value);
            if (it == dialogs.end()) return user::kFalse;
            ScreenRecord* screen = it->second.screen;
            const auto id = static_cast<std::uint16_t>(wParam);
            // The control id is read from wParam and the notification code from the high word of
            // lParam, so senders must pack WM_COMMAND that way.
            const user::WORD code = user::HIWORD(static_cast<std::uint64_t>(lParam));
            if (id == kPasteSpecialList) {
                if (code != user::LBN_SELCHANGE && code != user::LBN_DBLCLK) return user::kFalse;
                const UINT format = FormatFromDisplayName(SelectedEntry(dialog));
                const bool can = CanPasteFormat(format, screen) != 0;
                user::EnableWindow(user::GetDlgItem(dialog, user::IDOK), can);
                // A single click only updates the OK button; a double click goes on to the paste
                // below, as OK does.
                if (code != user::LBN_DBLCLK) return user::kTrue;
            } else if (id == user::IDCANCEL) {
                user::EndDialog(dialog, 0);
                return user::kTrue;
            } else if (id != user::IDOK) {
                return user::kFalse;
            }
            const std::string entry = SelectedEntry(dialog);
            if (entry.empty()) return user::kTrue;
            const UINT format = FormatFromDisplayName(entry);
            {
                HourGlass busy;
                if (format == Formats().priv)
                    PasteDesignerObjects(screen);
                else if (format == Formats().link)
                    PasteLinkIntoSelection(screen);
                else
                    PasteFormatIntoScreen(static_cast<std::uint16_t>(format), screen);
            }
            user::EndDialog(dialog, 1);
            return user::kTrue;
        }
    }
    return user::kFalse;
}

// Does nothing and returns 0 unless a screen is open in design mode. Otherwise it returns 1 even
// if the user cancels, since the dialog's result isn't used. UtilEnterModal and UtilLeaveModal
// must bracket the dialog call, which returns only once the dialog has ended.
std::uint16_t CBPASTESPECIALFROMCLIPBOARD() {
    ScreenRecord* screen = UtilGetDesignScreen();
    if (!screen || screen->mode != kScreenDesign) return 0;
    void* modal = UtilEnterModal(screen->heap);
    const user::HWND owner{screen->application ? screen->application->owner_window : 0};
    user::DialogBoxParam(ClipboardModule(), user::ResourceName(kPasteSpecialTemplate), owner,
                         &CBPASTESPECIALDLGPROC, reinterpret_cast<user::LPARAM>(screen));
    UtilLeaveModal(modal);
    return 1;
}

// Both items start as disabled and are written on each call, so an inactive designer, no screen or
// an edit lock greys them. Cut asks for more than Copy: the selection must also yield at least one
// object.
void CBINITAUTHCUTANDCOPYMENUS(user::HMENU menu, std::uint16_t designer_active) {
    bool copy = false, cut = false;
    ScreenRecord* screen = designer_active ? UtilGetDesignScreen() : nullptr;
    if (screen && !UtilGetAppGlobals()->edit_lock) {
        copy = !DrawScreenSelectionEmpty(screen);
        cut = DrawScreenHasSelection(screen) && !Selection(screen).empty();
    }
    user::EnableMenuItem(menu, kMenuCut,
                         user::MF_BYCOMMAND | (cut ? user::MF_ENABLED : user::MF_GRAYED));
    user::EnableMenuItem(menu, kMenuCopy,
                         user::MF_BYCOMMAND | (copy ? user::MF_ENABLED : user::MF_GRAYED));
}

void CBINITAUTHPASTEMENUS(user::HMENU menu, std::uint16_t designer_active) {
    bool paste = false, link = false, special = false, insert = false;
    ScreenRecord* screen = designer_active ? UtilGetDesignScreen() : nullptr;
    if (screen && !UtilGetAppGlobals()->edit_lock) {
        const auto selected = Selection(screen);
        const int n = static_cast<int>(selected.size());
        const int p = CanPastePrivate(), t = CanPasteText(screen), r = CanPastePictures(screen),
                  l = CanPasteLink(screen);
        int o = 0, k = 0;
        // Only a single selected OLE object is asked what it can take itself, so o and k stay 0
        // for any other selection.
        if (n == 1 && selected.front()->type == kObjectOle) {
            o = LinkOleCanPaste(selected.front()->window) ? 1 : 0;
            k = LinkOleCanPasteLink(selected.front()->window) ? 1 : 0;
        }
        if (n == 0) {
            // The results are added as counts of formats. A clipboard offering only a bitmap and a
            // DIB gives p=0, t=0, r=2, which enables both Paste and Paste Special; text alone
            // gives 1 and enables just Paste.
            paste = p + t + r != 0;
            link = l != 0;
            special = p + t + r > 1;
        } else if (n == 1) {
            paste = o + p + t + r != 0;
            link = l != 0 || k != 0;
            // One ordinary format together with a link is also a choice: text plus a link gives a
            // sum of 1 and l=1, so Paste Special is enabled.
            special = o + p + t + r > 1 || (o + p + t + r == 1 && l != 0);
            insert = selected.front()->type == kObjectOle;
        } else {
            paste = p || r || t;
            // For several objects CanPasteLink returns their full number or 0, so l == n means
            // that every one of them takes the link.
            link = k == 0 && l == n;
            special = p + o + r + t > 1;
        }
    }
    auto set = [&](std::uint16_t id, bool on) {
        user::EnableMenuItem(menu, id,
                             user::MF_BYCOMMAND | (on ? user::MF_ENABLED : user::MF_GRAYED));
    };
    set(kMenuPaste, paste);
    set(kMenuPasteLink, link);
    set(kMenuPasteSpecial, special);
    set(kMenuInsertObject, insert);
}

}  // extern "C"
