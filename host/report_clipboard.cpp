// The report layout designer's clipboard: elements copied into the clipboard value and to undo
// areas through the designer's own writer, pasted back through its reader, standard forms
// pasted into selected elements, the six Edit item states, and the report Paste Special dialog.
#include <map>

#include "host/clipboard_internal.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/neighbour_links.h"
#include "qrlhost/pictures.h"

using namespace merok;
using namespace merok::host::clip;

namespace {

// Stores report elements as a u16 count followed by what the designer's writer emits for each one;
// an undo area carries one more u16 in front, kUndoReportElements, naming its kind. Copy and
// copy-to-undo share WriteElements, and paste and undo share PasteReportObjects, so writer and
// reader must change together. Work on elements goes through the hooks in ReportLayoutLinks, which
// are tested for null before use. Paste Special runs a modal dialog that leaves the chosen format
// in a request owned by the calling function, which then does the pasting.
std::vector<void*> Items(const UtilList* selection) {
    std::vector<void*> items;
    for (const UtilListNode* n = selection ? selection->first : nullptr; n; n = n->next)
        items.push_back(n->element);
    return items;
}

const host::ReportLayoutLinks& Layout() {
    return host::ReportLayout();
}

// Only the low byte of the hook's answer counts, hence the mask: 0x0100 reads as no. Without the
// hook nothing is valid.
bool IsValid(void* item, UINT format, std::int16_t edit_item) {
    return Layout().clipboard_is_valid &&
           (Layout().clipboard_is_valid(item, static_cast<std::uint16_t>(format), edit_item) &
            0xFF);
}

// One willing element is enough, so an enabled menu item does not promise that the whole selection
// takes the format. An empty selection accepts nothing.
bool SelectionAcceptsFormat(const UtilList* selection, UINT format, std::int16_t edit_item) {
    for (void* item : Items(selection))
        if (IsValid(item, format, edit_item)) return true;
    return false;
}

// Writes the selection's elements after u16 n at the value's position.
void WriteElements(ContainerDataHandle value, const std::vector<void*>& items, void* context,
                   std::uint8_t flag) {
    // Thrown rather than returned so that a missing writer takes the callers' one failure path,
    // before the count is written.
    if (!Layout().write_clipboard_object) throw TrapError{};
    WriteU16(value, static_cast<std::uint16_t>(items.size()));
    // The same flag goes in twice: 0 for the clipboard, 1 for undo. A nonzero answer stops the
    // loop with a partly written record, which the callers report as 0.
    for (void* item : items)
        if (Layout().write_clipboard_object(value, item, context, flag, flag) != 0)
            throw TrapError{};
}

// Reads u16 n at the source's position (unreadable: 0) and lets the designer add n elements.
bool PasteReportObjects(ContainerDataHandle source, void* context, bool from_undo) {
    // An undo source arrives open and positioned by its caller; the clipboard's own value is
    // looked up here, and only if the report format is registered and present.
    if (!from_undo) {
        if (!Formats().report || !user::IsClipboardFormatAvailable(Formats().report)) return false;
        source = Value();
        if (!source) return false;
    }
    Trap trap;
    try {
        // The undo caller has already read the kind word and stands at the count. Rewinding there
        // would take the kind word for the count.
        if (!from_undo) Seek(source, 0);
        std::uint16_t count = 0;
        try {
            count = ReadU16(source);
        } catch (const TrapError&) {
            count = 0;
        }
        if (count == 0 || !Layout().paste_clipboard_object) return false;
        // The elements lie one behind another, so each call has to leave the position at the start
        // of the next one. The result true means the calls were made, not that the designer kept
        // every element.
        for (std::uint16_t i = 0; i < count; ++i) Layout().paste_clipboard_object(source, context);
        return true;
    } catch (const TrapError&) {
        return false;
    }
}

// Pastes one form into one element, true only if the element took it. The three picture formats
// share a path, text has its own, and any other format is refused.
bool PasteFormatIntoElement(void* item, void* context, std::uint16_t format) {
    if (format == kCbBitmap || format == kCbDib || format == kCbMetafile) {
        Picture picture{};
        // Initialised before the fetch because the delete below runs even when the fetch fails.
        QLINITPICTURE(&picture);
        bool ok = (CBCLIPBOARDGETPICTURE(user::HWND{}, format, &picture) & 0xFF) &&
                  IsValid(item, format, kReportPaste) && Layout().paste_picture &&
                  (Layout().paste_picture(context, item, &picture) & 0xFF);
        // What the element did not take is deleted, taken or not.
        QLDELETEPICTURE(&picture);
        return ok;
    }
    if (format == kCbText) {
        char* text = CBCLIPBOARDGETTEXT(user::HWND{});
        if (!text) return false;
        // The element copies the text; the host frees its own.
        const bool ok = IsValid(item, kCbText, kReportPaste) && Layout().paste_text &&
                        (Layout().paste_text(context, item, text) & 0xFF);
        UtilStringFree(&text);
        return ok;
    }
    return false;
}

// The order is the preference: pictures before text, and the first form taken ends the search. An
// element that accepts both a bitmap and text gets the bitmap.
bool PasteAnyForm(void* item, void* context) {
    for (std::uint16_t f : {kCbBitmap, kCbDib, kCbMetafile, kCbText})
        if (PasteFormatIntoElement(item, context, f)) return true;
    return false;
}

// The state of one Edit item; none for Paste and Paste Special when the clipboard cannot be
// opened.
std::optional<bool> ReportEditItemState(std::int16_t index, UndoArea area,
                                        const UtilList* selection, HWND hwnd) {
    const std::size_t n = UtilListCount(selection);
    switch (index) {
        case kReportCopy:
        case kReportCut:
        case kReportClear:
            return n >= 1;
        // Undo is offered only for an area that starts with the report kind word and holds at
        // least one element. The two reads move the position, so later users seek to 0 again.
        case kReportUndo: {
            if (!area) return false;
            Trap trap;
            try {
                Seek(area, 0);
                if (ReadU16(area) != kUndoReportElements) return false;
                return ReadU16(area) >= 1;
            } catch (const TrapError&) {
                return false;
            }
        }
        default: {
            // Formats can be enumerated only while the clipboard is open. If opening fails there
            // is no state at all, and the caller leaves the menu item as it was.
            OpenBoard board(hwnd);
            if (!board.ok()) return std::nullopt;
            int count = 0;
            bool report = false;
            for (UINT f = user::EnumClipboardFormats(0); f; f = user::EnumClipboardFormats(f)) {
                if (!IsFormatAcceptable(f, ListKind::kReport)) continue;
                if (f == Formats().report) {
                    report = true;
                    ++count;
                } else if (SelectionAcceptsFormat(selection, f, index)) {
                    ++count;
                }
            }
            // Paste needs the report format itself, Paste Special something besides it. Report
            // alone gives count 1: Paste on, Special off. One accepted text form alone gives count
            // 1: Paste off, Special on. Both together give 2 and enable both.
            if (index == kReportPaste) return count >= 1 && report;
            return count > 1 || (count == 1 && !report);
        }
    }
}

// Keyed by dialog window: its request and the value HelpSetContext returned at the start. An entry
// lives from WM_INITDIALOG to WM_DESTROY, and the request pointer belongs to the function that
// runs the dialog.
std::map<std::uint32_t, std::pair<PasteSpecialRequest*, std::uint32_t>>& ReportDialogs() {
    static std::map<std::uint32_t, std::pair<PasteSpecialRequest*, std::uint32_t>> dialogs;
    return dialogs;
}

}  // namespace

extern "C" {

// The answer is 1 once the element record is written; the extra picture and text forms do not
// affect it.
std::uint16_t CBREPORTCOPYTOCLIPBOARD(user::HWND hwnd, UtilList* selection, void* context) {
    const std::vector<void*> items = Items(selection);
    // Tested before the clipboard is emptied, so copying an empty selection leaves its content
    // alone.
    if (items.empty()) return 0;
    Trap trap;
    try {
        if (!(CBCLIPBOARDEMPTY() & 0xFF)) return 0;
        ContainerDataHandle value = Value();
        if (!value) return 0;
        WriteElements(value, items, context, 0);
        trap.Check();
    } catch (const TrapError&) {
        return 0;
    }
    // Reached only after the record was written in full, so the report format is not announced for
    // a broken one.
    PutFormatName(hwnd, kReportFormatName);
    // Other programs' forms make sense for a single element only; a larger selection goes out in
    // the report format alone.
    if (items.size() == 1) {
        void* item = items.front();
        if (Layout().copy_picture)
            if (auto* picture = static_cast<Picture*>(Layout().copy_picture(context, item)))
                for (std::uint16_t f : {kCbBitmap, kCbDib, kCbMetafile})
                    CBCLIPBOARDSETPICTURE(hwnd, f, picture);
        if (Layout().copy_text)
            if (const char* text = Layout().copy_text(context, item))
                CBCLIPBOARDSETTEXT(hwnd, text);
    }
    return 1;
}

std::uint16_t CBREPORTCOPYTOUNDO(UndoArea area, user::HWND, UtilList* selection, void* context) {
    const std::vector<void*> items = Items(selection);
    if (items.empty() || !area) return 0;
    Trap trap;
    try {
        // The old content goes first, so a failure further down answers 0 with the previous undo
        // step already lost.
        if (!EmptyUndoArea(area)) return 0;
        Seek(area, 0);
        WriteU16(area, kUndoReportElements);
        WriteElements(area, items, context, 1);
        trap.Check();
        return 1;
    } catch (const TrapError&) {
        return 0;
    }
}

// With the report format present, or nothing selected, elements are added and the answer is 1
// however that went. Otherwise each selected element gets one form; the first that takes none ends
// the loop with 0, and those before it keep what they received.
std::uint16_t CBREPORTPASTEFROMCLIPBOARD(UtilList* selection, void* context) {
    const std::vector<void*> items = Items(selection);
    if (items.empty() || (Formats().report && user::IsClipboardFormatAvailable(Formats().report))) {
        PasteReportObjects(nullptr, context, false);
        return 1;
    }
    for (void* item : items)
        if (!PasteAnyForm(item, context)) return 0;
    return 1;
}

void CBREPORTEDITMENUENABLE(UndoArea area, UtilList* selection, user::HWND hwnd, void* context) {
    if (!Layout().clipboard_enable) return;
    // Relies on the Edit item numbers being consecutive from kReportCopy to kReportPasteSpecial.
    for (std::int16_t index = kReportCopy; index <= kReportPasteSpecial; ++index)
        if (std::optional<bool> state = ReportEditItemState(index, area, selection, hwnd))
            Layout().clipboard_enable(context, index, *state ? 1 : 0);
}

user::BOOL CBREPORTPASTESPECIALDLGPROC(user::HWND dialog, user::UINT message, user::WPARAM wParam,
                                       user::LPARAM lParam) {
    auto& dialogs = ReportDialogs();
    switch (message) {
        case user::WM_INITDIALOG: {
            auto* request = reinterpret_cast<PasteSpecialRequest*>(lParam);
            // Recorded before the clipboard is opened, so WM_DESTROY can put the help context back
            // even when the list stays empty.
            dialogs[dialog.value] = {request, HelpSetContext(kPasteSpecialHelpContext)};
            user::HWND list = user::GetDlgItem(dialog, kPasteSpecialList);
            OpenBoard board(dialog);
            if (board.ok() && request) {
                for (UINT f = user::EnumClipboardFormats(0); f; f = user::EnumClipboardFormats(f)) {
                    if (!IsFormatAcceptable(f, ListKind::kReport) ||
                        !SelectionAcceptsFormat(request->selection, f, kReportPaste))
                        continue;
                    // The choice is later turned back into a format by its name, so a format
                    // without one cannot be listed.
                    const std::string name = FormatDisplayName(f);
                    if (!name.empty())
                        user::SendMessage(list, user::LB_ADDSTRING, 0,
                                          reinterpret_cast<user::LPARAM>(name.c_str()));
                }
            }
            return user::kTrue;
        }
        case user::WM_DESTROY:
            if (auto it = dialogs.find(dialog.value); it != dialogs.end()) {
                HelpSetContext(it->second.second);
                dialogs.erase(it);
            }
            return user::kFalse;
        case user::WM_COMMAND: {
            auto it = dialogs.find(dialog.value);
            // Commands can arrive before WM_INITDIALOG has stored the request; they are left
            // unhandled.
            if (it == dialogs.end() || !it->second.first) return user::kFalse;
            PasteSpecialRequest* request = it->second.first;
            // The control id is the low word of wParam, while the notification code travels in the
            // high word of lParam.
            const auto id = static_cast<std::uint16_t>(wParam);
            const user::WORD code = user::HIWORD(static_cast<std::uint64_t>(lParam));
            if (id == kPasteSpecialList) {
                if (code != user::LBN_SELCHANGE && code != user::LBN_DBLCLK) return user::kFalse;
                const UINT format = FormatFromDisplayName(SelectedEntry(dialog));
                user::EnableWindow(
                    user::GetDlgItem(dialog, user::IDOK),
                    SelectionAcceptsFormat(request->selection, format, kReportPaste));
                // A double click goes on to the code for OK below; a mere selection change ends
                // here.
                if (code != user::LBN_DBLCLK) return user::kTrue;
            } else if (id == user::IDCANCEL) {
                user::EndDialog(dialog, 0);
                return user::kTrue;
            } else if (id != user::IDOK) {
                return user::kFalse;
            }
            const std::string entry = SelectedEntry(dialog);
            // With nothing selected the dialog stays open.
            if (entry.empty()) return user::kTrue;
            request->format = static_cast<std::uint16_t>(FormatFromDisplayName(entry));
            user::EndDialog(dialog, 1);
            return user::kTrue;
        }
    }
    return user::kFalse;
}

std::uint16_t CBREPORTPASTESPECIAL(user::HWND owner, void* context, UtilList* selection) {
    PasteSpecialRequest request{selection, context, 0};
    user::DialogBoxParam(ClipboardModule(), user::ResourceName(kPasteSpecialTemplate), owner,
                         &CBREPORTPASTESPECIALDLGPROC, reinterpret_cast<user::LPARAM>(&request));
    // The format is written only when a choice is confirmed, so 0 means the dialog was cancelled
    // or failed to run.
    if (request.format == 0) return 0;
    if (request.format == Formats().report)
        return PasteReportObjects(nullptr, context, false) ? 1 : 0;
    bool any = false;
    // The paste stands left of the || so that every element is tried, even after one has
    // succeeded.
    for (void* item : Items(selection))
        any = PasteFormatIntoElement(item, context, request.format) || any;
    return any ? 1 : 0;
}

std::uint16_t CBREPORTUNDOLAST(UndoArea area, UtilList*, void* context) {
    if (!area) return 0;
    bool pasted = false;
    {
        Trap trap;
        try {
            Seek(area, 0);
            // An area of another kind is not pasted here, though it is still emptied below.
            if (ReadU16(area) == kUndoReportElements)
                pasted = PasteReportObjects(area, context, true);
        } catch (const TrapError&) {
            pasted = false;
        }
    }
    // Emptied whether or not the paste worked, so an undo step can be used once. This runs after
    // the block so that the Trap is gone by then.
    EmptyUndoArea(area);
    return pasted ? 1 : 0;
}

std::uint16_t CBREPORTCLEARUNDO(UndoArea area) {
    if (!area) return 0;
    Trap trap;
    try {
        Seek(area, 0);
        // Only report content is cleared; an area holding another kind stays, and the answer is 1
        // all the same.
        if (ReadU16(area) == kUndoReportElements) EmptyUndoArea(area);
    } catch (const TrapError&) {
    }
    return 1;
}

}  // extern "C"
