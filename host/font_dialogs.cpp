// The font dialogs: choosing a font through the common font dialog, and the same dialog run
// hidden to obtain the face, style or size lists it computes.
#include <cstring>

#include "host/font_internal.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "qrlhost/font_dialog.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace merok::host {

// Being a function-local static, the record is built on first use, so a caller that runs during
// static initialization still finds it. One copy serves the whole process.
HelpCalls& Help() {
    static HelpCalls calls;
    return calls;
}

// Answering 0 without a registered call lets QLFONTSELECT save and restore the context with no
// test of its own.
std::uint32_t SetHelpContext(std::uint32_t context) {
    return Help().set_context ? Help().set_context(context) : 0;
}

namespace {

constexpr char kFontInfoHeap[] = "QLHostFontInfo";
// CF_LIMITSIZE is what makes the dialog heed nSizeMin and nSizeMax, and CF_ENABLEHOOK is what
// makes it call lpfnHook.
constexpr DWORD kSelectFlags =
    CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_LIMITSIZE | CF_FORCEFONTEXIST;
constexpr DWORD kInfoFlags = CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT;
constexpr int kMinPointSize = 1;
constexpr int kMaxPointSize = 255;

// Null until SetFontDialog runs. The pointer is borrowed, so the dialog object must outlive its
// use here.
FontDialog*& Dialog() {
    static FontDialog* dialog = nullptr;
    return dialog;
}

// With no dialog installed the answer is the same as a cancel: QLFONTSELECT keeps the old font and
// QLFONTGETCURRENTINFO gives null.
kernel::BOOL RunChooseFont(CHOOSEFONT* record) {
    return Dialog() ? Dialog()->ChooseFont(record) : kFalse;
}

// Shows the current face even when the device lacks it: added to the face list and selected.
void ShowCurrentFace(user::HWND dialog, Device* device) {
    if (!Dialog() || !device || QLFONTISSUPPORTED(device, device->dialog_font_id)) return;
    char name[kFontFaceNameSize];
    _QLFONTGETFACENAME(device->dialog_font_id, device->font_list, name);
    // The name stays empty when the FontId is 0 or its index names no face; no blank entry is
    // added then.
    if (!name[0]) return;
    // The answer is the position where the text landed, which in a sorted combo box need not be
    // the end, so that index is the one selected.
    const LRESULT index = Dialog()->SendItemMessage(dialog, kFontFaceList, user::CB_ADDSTRING, 0,
                                                    reinterpret_cast<LPARAM>(name));
    Dialog()->SendItemMessage(dialog, kFontFaceList, user::CB_SETCURSEL, static_cast<WPARAM>(index),
                              0);
}

// The texts of one combo box of the dialog, in the record's heap; null when memory fails.
UtilList* GatherTexts(user::HWND dialog, int control, HeapHandle heap) {
    // Dialog() is not tested here; the caller, FONTINFOHOOKPROC, has already returned if it is
    // null.
    FontDialog* d = Dialog();
    UtilList* list = UtilListNewInHeap(heap);
    if (!list) return nullptr;
    // A negative count (CB_ERR) skips the loop and gives an empty list, as distinct from the null
    // of a memory failure.
    const LRESULT count = d->SendItemMessage(dialog, control, user::CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length =
            d->SendItemMessage(dialog, control, user::CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        void* block = nullptr;
        // The extra byte is for the terminator: a text of 5 characters takes 6 bytes. The block
        // joins the list before its text is copied into it.
        if (length < 0 || QLALLOC(heap, static_cast<std::uint16_t>(length + 1), &block) != 0 ||
            !block || UtilListAppend(list, block) != 0) {
            // A block set at this point did not get onto the list, so it is freed by itself. The
            // texts already listed go next, while the nodes can still be walked.
            if (block) QLFREE(block);
            for (UtilListNode* node = list->first; node; node = node->next) QLFREE(node->element);
            UtilListDestroy(list);
            return nullptr;
        }
        d->SendItemMessage(dialog, control, user::CB_GETLBTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(block));
    }
    return list;
}

// One run of the dialog: a temporary device bound to a context with the device's list, the
// LOGFONT of the FontId built on it, and the record's fields both dialogs fill alike.
struct DialogRun {
    Device temp;
    LOGFONT log;
    CHOOSEFONT record;

    DialogRun(Device* device, HDC dc, std::uint32_t font_id, std::uint8_t screen, DWORD flags,
              LPARAM data, FontHookProc hook) {
        DEVICESETCONTEXT(&temp, device->font_list, dc);
        // ShowCurrentFace reads this field from the caller's device when the hook runs, so it must
        // be set before the dialog starts. It stays set after the run.
        device->dialog_font_id = font_id;
        temp.dialog_font_id = font_id;
        FontIdLogFont(&temp, font_id, 1.0, &log);
        record.lStructSize = sizeof record;
        // For screen fonts the record carries no context; for printer fonts it carries the
        // device's own, not the dc that temp is bound to.
        record.hDC = screen ? HDC{} : device->dc;
        record.lpLogFont = &log;
        record.Flags = flags | (screen ? CF_SCREENFONTS : CF_PRINTERFONTS);
        record.lCustData = data;
        record.lpfnHook = hook;
        record.nFontType = screen ? SCREEN_FONTTYPE : PRINTER_FONTTYPE;
    }
    // Unbinds temp from the context and from the font list, which belongs to the caller's device.
    ~DialogRun() { DEVICESETCONTEXT(&temp, nullptr, HDC{}); }
    // A copy would keep lpLogFont pointing into the first object's log, and both destructors would
    // unbind a device.
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;
};

}  // namespace

void SetFontDialog(FontDialog* dialog) {
    Dialog() = dialog;
}

void SetHelpCalls(const HelpCalls& calls) {
    // The record is copied, so the caller's need not outlive this call.
    Help() = calls;
}

const HelpCalls& CurrentHelpCalls() {
    return Help();
}

}  // namespace merok::host

extern "C" {

// Answers font_id unchanged on a cancel or a failure. The cancelled flag is only ever set to 1
// here, so the caller must clear it beforehand.
std::uint32_t QLFONTSELECT(user::HWND owner, Device* device, std::uint32_t font_id,
                           std::uint8_t screen, std::uint8_t* cancelled) {
    if (!owner || !device) return font_id;
    const HDC owner_dc = user::GetDC(owner);
    if (!owner_dc) return font_id;  // not a window
    const std::uint32_t previous_help = SetHelpContext(kFontDialogHelpContext);
    std::uint32_t result = font_id;
    {
        // The inner scope destroys the run before ReleaseDC below, so temp lets go of owner_dc
        // while it is still valid.
        DialogRun run(device, owner_dc, font_id, screen, kSelectFlags,
                      reinterpret_cast<LPARAM>(device), FONTHOOKPROC);
        run.record.hwndOwner = owner;
        run.record.nSizeMin = kMinPointSize;
        run.record.nSizeMax = kMaxPointSize;
        const kernel::BOOL chosen = RunChooseFont(&run.record);
        if (!chosen && cancelled) *cancelled = 1;
        const LOGFONT& log = run.log;
        // iPointSize is in tenths of a point: 120 gives 12, and 105 gives 10. A result of 0 fails
        // the range test below and the old font stays.
        const int points = run.record.iPointSize / 10;
        if (chosen && points >= kMinPointSize && points <= kMaxPointSize) {
            // The weight is reduced to one bit: 700 and above count as bold, 600 does not.
            const std::uint16_t styles = static_cast<std::uint16_t>(
                (log.lfWeight >= FW_BOLD ? kFontBold : 0) | (log.lfItalic ? kFontItalic : 0) |
                (log.lfUnderline ? kFontUnderline : 0) | (log.lfStrikeOut ? kFontStrikeOut : 0));
            // A face the list lacks is added to it, so the answer names the face chosen.
            const std::uint32_t added = _QLFONTADD(device->font_list, log.lfFaceName,
                                                   static_cast<std::uint16_t>(points), styles);
            // A 0 means the face could not be added, and the old FontId is kept.
            if (added) result = added;
        }
    }
    user::ReleaseDC(owner, owner_dc);
    SetHelpContext(previous_help);
    return result;
}

// In this hook lCustData is the Device, whereas FONTINFOHOOKPROC receives a FontInfo there.
// Returning 1 for WM_INITDIALOG leaves the initial focus to the dialog.
UINT FONTHOOKPROC(user::HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    if (message != user::WM_INITDIALOG || !Dialog()) return 0;
    const auto* record = reinterpret_cast<const CHOOSEFONT*>(lparam);
    auto* device = record ? reinterpret_cast<Device*>(record->lCustData) : nullptr;
    if (Help().hook_dialog) Help().hook_dialog(dialog);
    Dialog()->ShowControl(dialog, kFontColorLabel, false);
    Dialog()->ShowControl(dialog, kFontColorList, false);
    ShowCurrentFace(dialog, device);
    return 1;
}

// The record, its lists and their texts share one heap, so destroying that heap frees them
// together. The dialog does its work inside RunChooseFont, where FONTINFOHOOKPROC fills info and
// ends the dialog before it is seen.
FontInfo* QLFONTGETCURRENTINFO(Device* device, std::uint32_t font_id, std::uint8_t screen,
                               std::uint16_t wanted) {
    if (!device || !wanted) return nullptr;
    HeapHandle heap = 0;
    if (QLCREATENAMEDHEAP(0, kFontInfoHeap, &heap) != 0 || !heap) return nullptr;
    void* block = nullptr;
    if (QLALLOC(heap, sizeof(FontInfo), &block) != 0 || !block) {
        QLDESTROYHEAP(heap);
        return nullptr;
    }
    auto* info = static_cast<FontInfo*>(block);
    *info = {wanted, heap, device, nullptr, nullptr, nullptr, -1, -1, -1};

    const HDC screen_dc = user::GetDC(user::HWND{});
    kernel::BOOL ran;
    {
        DialogRun run(device, screen_dc, font_id, screen, kInfoFlags,
                      reinterpret_cast<LPARAM>(info), FONTINFOHOOKPROC);
        ran = RunChooseFont(&run.record);
    }
    user::ReleaseDC(user::HWND{}, screen_dc);
    // The hook may already have built lists by now; they lie in this heap and go with it.
    if (!ran) {
        QLDESTROYHEAP(heap);
        return nullptr;
    }
    return info;
}

UINT FONTINFOHOOKPROC(user::HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    if (message != user::WM_INITDIALOG || !Dialog()) return 0;
    const auto* record = reinterpret_cast<const CHOOSEFONT*>(lparam);
    auto* info = record ? reinterpret_cast<FontInfo*>(record->lCustData) : nullptr;
    FontDialog* d = Dialog();
    d->ShowDialog(dialog, false);
    d->SetArrowCursor();
    if (info) {
        ShowCurrentFace(dialog, info->device);
        const struct {
            std::uint16_t bit;
            int control;
            UtilList* FontInfo::*list;
            std::int16_t FontInfo::*selection;
        } kLists[] = {
            {kFontInfoFaces, kFontFaceList, &FontInfo::faces, &FontInfo::face_selection},
            {kFontInfoStyles, kFontStyleList, &FontInfo::styles, &FontInfo::style_selection},
            {kFontInfoSizes, kFontSizeList, &FontInfo::sizes, &FontInfo::size_selection}};
        for (const auto& l : kLists) {
            if (!(info->wanted & l.bit)) continue;
            // Null when memory fails, yet the run still succeeds, so a caller must test the list
            // even when it has a record.
            info->*l.list = GatherTexts(dialog, l.control, info->heap);
            // CB_GETCURSEL answers -1 when nothing is selected, the same value the record starts
            // with.
            info->*l.selection = static_cast<std::int16_t>(
                d->SendItemMessage(dialog, l.control, user::CB_GETCURSEL, 0, 0));
            // One run fills one list, the first wanted in table order. Asking for faces and sizes
            // together gives the faces; sizes stays null and its selection -1.
            break;
        }
    }
    // Reached even without a record, since a hidden dialog left running would wait for a user who
    // cannot see it. The result 1 is there to tell the run from a cancelled one.
    d->EndDialog(dialog, 1);
    return 0;
}

// The record lies in the heap destroyed here, so info and its lists are invalid afterwards.
std::int16_t QLFONTDESTROYINFO(FontInfo* info) {
    if (!info) return -1;
    QLDESTROYHEAP(info->heap);
    return 0;
}

}  // extern "C"
