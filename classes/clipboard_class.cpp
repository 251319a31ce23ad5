// The ClipboardObject class and the common methods ClipboardCopy and ClipboardPaste.
#include "classes/clipboard_class.h"

#include <string>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/clipboard.h"

namespace merok::adt {
namespace {

// Serves the ClipboardObject class's property and control procedures and the clipboard methods,
// all over the host's CB calls. Binding goes from the control procedure through OBJADTCREATE,
// which readies the reference's cell, to CLPADTSET with a name id, which puts the shared record
// into that cell. From then on the text property and the methods find a live object behind the
// reference, though the text itself stays with the host and is fetched afresh at each read. Copy
// and paste also work on other objects' references, so they look at the object's type, its screen
// and the designer's selection.
constexpr std::uint16_t kIdName0 = 0, kIdText = 3, kIdObjectName = 99;
constexpr std::uint16_t kControlClipboard = 219;
constexpr std::uint16_t kErrNoNew = 5035;

// The process's one clipboard object, which every ClipboardObject reference is bound to.
ScreenObjectRecord& Clipboard() {
    // A static local is initialised on the first call only, so each binding shares this record. It
    // is not deleted here, and cells keep pointing at it.
    static ScreenObjectRecord* clipboard = [] {
        auto* o = new ScreenObjectRecord();
        o->type = kObjectClipboard;
        o->name = "Clipboard";
        ScrnObjectKey(o);
        return o;
    }();
    return *clipboard;
}

// This is the usual 0 for success and -1 for failure; FormatAvailable uses -1 for yes and must not
// go through it.
std::int16_t Answer(bool ok) {
    return ok ? 0 : -1;
}

// The count is read before the list is freed, and a null list counts as 0.
std::size_t SelectedCount(ScreenRecord* s) {
    UtilList* list = DrawGetSelection(s);
    const std::size_t n = list ? UtilListCount(list) : 0;
    FreeList(list);
    return n;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

namespace {
// Constructing this static object is what ties the two property procedures to the clipboard's type
// code.
const PropertyOperationsRegistrar kClipboardOperations({kObjectClipboard}, &CLPADTGET, &CLPADTSET);
}  // namespace

extern "C" {

// Create and bind are answered here; the other codes, and a bind without a context, fall through
// to the shared Control.
std::uint16_t CLPADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                            std::uintptr_t block) {
    auto* reference = reinterpret_cast<ZSIOBJECTCONTEXT*>(context);
    try {
        if (code == ZSI_ADT_CREATE) {
            LangReportError(nullptr, nullptr, 2, 0, 0, 0, 0, kErrNoNew, "", nullptr);
            return 0;
        }
        if (code == ZSI_ADT_BIND && reference) {
            // The 0x1000 bit is cleared from the class id first, so 0x1120 is passed as 0x0120. A
            // nonzero answer, or a context left without a key, ends the bind.
            const std::uint16_t made = OBJADTCREATE(ZSI_ADT_CREATE, reference, reference->class_id & ~0x1000u);
            if (made || !reference->key) return made;
            PropertyValue value{0, nullptr, 0};
            // The value is empty because the name branch of CLPADTSET does not read it, which is
            // why the bound name makes no difference.
            CLPADTSET(reference->key, kIdName0, &value);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return Control(kControlClipboard, session, code, context, block);
}

std::uint16_t CLPADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value || id != kIdText) return 0;
    try {
        if (!GetTarget(reference, &CLPADTGET, id, value)) return 0;
        // The host's text is copied by KeepText before it is freed, so the value handed out does
        // not point into freed memory.
        char* text = CBCLIPBOARDGETTEXT(merok::user::HWND{});
        value->text = KeepText(text ? text : "");
        value->length = static_cast<std::uint16_t>(std::string(value->text).size());
        if (text) UtilStringFree(&text);
    } catch (...) {
    }
    return 0;
}

std::uint16_t CLPADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        AdtCell* cell = FindCell(reference);
        if (!cell) return 0;
        // This branch stands before the LiveObject test because at bind time the cell holds no
        // object yet.
        if (id == kIdName0 || id == kIdObjectName) {
            SetCellObject(*cell, &Clipboard());
            return 0;
        }
        if (id != kIdText || !LiveObject(*cell)) return 0;
        // The string is built by the given length, and a null text gives the empty string whatever
        // the length says.
        const std::string text(value->text ? value->text : "", value->text ? value->length : 0);
        CBCLIPBOARDEMPTY();
        CBCLIPBOARDSETTEXT(merok::user::HWND{}, text.c_str());
    } catch (...) {
    }
    return 0;
}

std::int16_t QLCLP_EMPTY(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [](ScreenObjectRecord&) -> std::int16_t { return Answer(CBCLIPBOARDEMPTY() & 0xFF); },
        &QLCLP_EMPTY);
}

std::int16_t QLCLP_FORMATAVAILABLE(std::uint32_t reference, std::int16_t format) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord&) -> std::int16_t {
            // The mask binds tighter than the conditional, so only the low byte of the host's
            // answer decides.
            return CBCLIPBOARDISFORMATAVAILABLE(static_cast<std::uint16_t>(format)) & 0xFF ? -1 : 0;
        },
        &QLCLP_FORMATAVAILABLE, format);
}

std::int16_t QLCLP_COPY(std::uint32_t reference, std::int16_t format) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            if (o.type == kObjectLink) return -1;
            const auto f = static_cast<std::uint16_t>(format);
            ScreenRecord* s = o.screen;
            // The selection list is counted and freed here; the designer's whole selection is
            // copied only in the private format.
            if (!s || s->mode == kScreenRun || SelectedCount(s) < 2) {
                // This is the single-object route: no screen, a running screen, or fewer than two
                // objects selected. The clipboard is emptied before the copy, so a refused copy
                // leaves it empty.
                CBCLIPBOARDEMPTY();
                return Answer(CBCOPYFORMATDATATOCLIPBOARD(f, &o) & 0xFF);
            }
            // With three objects selected, a text request ends here with -1 and the clipboard
            // keeps its contents.
            if (f != kCbPrivate) return -1;
            CBCOPYAUTHTOCLIPBOARD(0);
            return 0;
        },
        &QLCLP_COPY, format);
}

std::int16_t QLCLP_PASTE(std::uint32_t reference, std::int16_t format) {
    try {
        // The reference is resolved by Hold instead of RunObjectMethod because the pending mark
        // below depends on the selection and the format.
        AdtCell* cell;
        ScreenObjectRecord* o;
        const auto f = static_cast<std::uint16_t>(format);
        switch (Hold(reference, cell, o)) {
            case Held::kLive: break;
            case Held::kClass: {
                ScreenRecord* design = UtilGetDesignScreen();
                if (design && SelectedCount(design) > 1 && (f == kCbPrivate || f == kCbPrivateThenBest))
                    cell->pending = 1;
                // A class reference has no object to paste into, so the call is handed on with its
                // own address and arguments.
                return AUTHORI_I(&QLCLP_PASTE, reference, format);
            }
            case Held::kEmpty: return -1;
        }
        if (o->type == kObjectLink) return -1;
        if (!(CBCLIPBOARDISFORMATAVAILABLE(f) & 0xFF)) return -1;
        if (!(CBPASTEFORMATDATAFROMCLIPBOARD(f, o) & 0xFF)) return -1;
        if (o->screen) o->screen->modified = 1;
        return 0;
    } catch (...) {
    }
    return -1;
}

}  // extern "C"
