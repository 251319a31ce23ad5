// The AppWindow class: the screen's properties and menus through the screen module, the
// designer's selection through the drawing module, the screen's objects and links by name.
#include "classes/app_window_class.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/common_methods.h"
#include "classes/common_properties.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::adt {
namespace {

namespace user = merok::user;

// The common ids (Name, BackColor, Text, Enabled, Visible, the edges and sizes, Hwnd) are the
// Object class's; the ids below are the AppWindow's own.
using namespace property_id;
// An unscoped enumeration, so these ids and those of property_id can stand side by side in one
// switch on a 16-bit id. Two equal values in the same switch would not compile. An id that neither
// the lookup functions below nor the switches know goes on to the Object class.
enum : std::uint16_t {
    // The three Dde ids hold no state here: reading gives the empty text for the topic and 0 for
    // the two flags, and setting them is accepted without effect.
    kIdDdeTopic = 35,
    kIdDdeActivateOnOpen = 38,
    kIdDdeActive = 43,
    kIdClientWidth = 700,
    kIdClientHeight = 701,
    // Acts when set, by sending WM_SETREDRAW to the window; reading it answers 0 whatever was set
    // before.
    kIdRedraw = 702,
    kIdWindowStyle = 703,
    kIdDesignerNotify = 704,
    kIdPattern = 705,
    kIdPatternColor = 706,
    kIdGridActive = 707,
    kIdGridVisible = 708,
    kIdGridColor = 709,
    kIdGridWidth = 710,
    kIdGridHeight = 711,
    kIdWindowState = 712,
    kIdScaleMode = 713,
    kIdMaxButton = 714,
    kIdMinButton = 715,
    kIdTitleBar = 716,
    kIdSystemMenu = 717,
    kIdTopMost = 718,
    kIdHelpButton = 719,
};

// Reported through ReportSetError when a setting fails and ReportsFailure lists its id.
constexpr std::uint16_t kErrBadValue = 5040;
// Raised for a live reference when kIdName0 or kIdObjectName is set; a class reference gets
// kErrNoObject for the same ids.
constexpr std::uint16_t kErrNameSet = 5031;
// Highest item id the two accelerator calls accept; the other menu calls pass their id on without
// this check.
constexpr std::int16_t kLastMenuItem = 9999;
// Size in bytes of the stack buffers for captions and menu texts, with room for the closing zero
// included.
constexpr std::size_t kTextSize = 256;

// True is -1, with every bit set, so that a bitwise NOT of true gives 0 and NOT of 0 gives true.
// The setters take any non-zero value as true.
std::int16_t Boolean(bool b) {
    return b ? -1 : 0;
}

// The extent the property id names; -1 for none.
int ExtentOf(std::uint16_t id) {
    // The answer is an int so that -1 stays apart from the extent constants. Callers test for >=
    // 0, because 0 may itself be a valid constant, and then narrow the value to 16 bits.
    switch (id) {
        case kIdTop: return kScreenTop;
        case kIdBottom: return kScreenBottom;
        case kIdLeft: return kScreenLeft;
        case kIdRight: return kScreenRight;
        case kIdWidth: return kScreenWidth;
        case kIdHeight: return kScreenHeight;
        case kIdClientWidth: return kScreenClientWidth;
        case kIdClientHeight: return kScreenClientHeight;
        default: return -1;
    }
}

// The kept look the property id names; -1 for none.
int LookOf(std::uint16_t id) {
    // Works like ExtentOf: an id found here is read and written through ScreenGetLook and
    // ScreenSetLook, and -1 lets the caller try the next group.
    switch (id) {
        case kIdBackColor: return kLookBackColor;
        case kIdPattern: return kLookPattern;
        case kIdPatternColor: return kLookPatternColor;
        case kIdGridActive: return kLookGridActive;
        case kIdGridVisible: return kLookGridVisible;
        case kIdGridColor: return kLookGridColor;
        case kIdGridWidth: return kLookGridWidth;
        case kIdGridHeight: return kLookGridHeight;
        default: return -1;
    }
}

// The frame flag the property id names; 0 for none.
std::uint8_t FrameBitOf(std::uint16_t id) {
    // Here 0 can mean none, because a flag that is tested and set with bit operations must have at
    // least one bit.
    switch (id) {
        case kIdMaxButton: return kFrameMaxButton;
        case kIdMinButton: return kFrameMinButton;
        case kIdTitleBar: return kFrameTitleBar;
        case kIdSystemMenu: return kFrameSystemMenu;
        default: return 0;
    }
}

// A failed setting of these is reported as 5040.
bool ReportsFailure(std::uint16_t id) {
    // The first test is a range, so it depends on the numeric order of the property ids from
    // kIdTop to kIdName: an id placed between them starts to report failures. An id that is not
    // covered, such as kIdPatternColor, fails quietly and the setter answers 0.
    return (id >= kIdTop && id <= kIdName) || id == kIdClientWidth || id == kIdClientHeight ||
           id == kIdWindowStyle || id == kIdPattern || id == kIdGridWidth ||
           id == kIdGridHeight || id == kIdWindowState || id == kIdScaleMode;
}

// Rebuilds the caller's view of a reference (key, session, class id) from its cell, for the error
// calls that take a ZSIOBJECTCONTEXT. The values are given by position, so their order must follow
// the structure's fields.
ZSIOBJECTCONTEXT ReferenceOf(const AdtCell& cell) {
    return ZSIOBJECTCONTEXT{cell.id, cell.session, cell.base.class_id};
}

using Operation = PropertyOperation;

// The screen of a property call: the live reference's own screen, or null after a class
// reference (applied to the design screen through self) or an empty one (5030 raised).
ScreenRecord* PropertyScreen(std::uint32_t reference, Operation self, std::uint16_t id,
                             PropertyValue* value, bool set) {
    // A reference with no cell ends quietly, without the error that an empty one raises.
    AdtCell* cell = FindCell(reference);
    if (!cell) return nullptr;
    if (ScreenObjectRecord* o = LiveObject(*cell)) return o->screen;
    if (IsClassReference(*cell)) {
        // Naming through a class reference is refused before the design screen is looked up, so
        // nothing on that screen changes.
        if (set && (id == kIdName0 || id == kIdObjectName)) {
            const ZSIOBJECTCONTEXT ref = ReferenceOf(*cell);
            LangRaiseObjectError(&ref, kErrNoObject);
            return nullptr;
        }
        ScreenRecord* design = DesignScreenFor(*cell);
        if (design && design->app_window) {
            // Calls the same get or set again with a temporary reference to the design screen's
            // own window object. That reference is live, so the second pass leaves at the
            // LiveObject test above and the recursion stops after one level. The result is already
            // in value when it returns.
            TemporaryReference t(*cell, design->app_window);
            self(t.id(), id, value);
            design->modified = 1;
        }
        // Null tells the caller that nothing is left to do, not that the call failed.
        return nullptr;
    }
    const ZSIOBJECTCONTEXT ref = ReferenceOf(*cell);
    LangRaiseObjectError(&ref, kErrNoObject);
    return nullptr;
}

std::uint16_t ReportBadValue(ScreenRecord* screen, std::uint16_t id) {
    // A missing screen is reported without an object. The report's answer becomes the setter's own
    // answer.
    return ReportSetError(screen ? screen->app_window : nullptr, id, kErrBadValue);
}

std::string CaptionOf(ScreenRecord* s) {
    // Zero-filled, so the caption is the empty text if the call writes nothing.
    char text[kTextSize] = {};
    ScreenGetCaption(s, text, sizeof text);
    return text;
}

// How a method's reference stands, with the live object's screen.
Held HoldScreen(std::uint32_t reference, AdtCell*& cell, ScreenRecord*& screen) {
    // Hold sorts the reference into live, class or empty and fills in the cell and the object.
    ScreenObjectRecord* o = nullptr;
    const Held held = Hold(reference, cell, o);
    screen = o ? o->screen : nullptr;
    // A live object that belongs to no screen is treated as empty, so code under Held::kLive can
    // use the screen without a null test.
    return held == Held::kLive && !screen ? Held::kEmpty : held;
}

// A class reference's method applied to the design screen's own object through a temporary
// reference; the design screen is marked modified unless the method only reads.
template <class R, class... A>
R OnDesignScreen(AdtCell& cell, std::uint8_t pending, R fallback, R (*method)(std::uint32_t, A...),
                 A... args) {
    // Stored in the cell before DesignScreenFor is given that cell. In this function 0 stands for
    // a method that changes the screen; the reading methods pass 1 or 2.
    cell.pending = pending;
    ScreenRecord* design = DesignScreenFor(cell);
    // Without a design screen the method is not run, and the caller's own failure value is
    // answered: -1 for numbers, the empty text for strings.
    if (!design || !design->app_window) return fallback;
    TemporaryReference t(cell, design->app_window);
    // The method is the exported function itself, entered again with the temporary id. HoldScreen
    // now finds a live object, so the call takes its live branch and does the work there. The
    // temporary reference must last until this call returns.
    const R r = method(t.id(), args...);
    if (!pending) design->modified = 1;
    return r;
}

// A running screen is left unmarked: the flag is set in design mode alone. A null screen is
// accepted.
void MarkDesignModified(ScreenRecord* s) {
    if (s && s->mode == kScreenDesign) s->modified = 1;
}

// Compares names without regard to case; b must not be null, since its length is taken first.
bool SameNameNoCase(const std::string& a, const char* b) {
    // With equal lengths settled here, the loop cannot read past the end of b. The casts to
    // unsigned char below matter because tolower is undefined for negative values, which a plain
    // char above 127 may give.
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The screen's objects in list order, groups followed by their members.
void Collect(const std::vector<ScreenObjectRecord*>& list, std::vector<ScreenObjectRecord*>& out) {
    // Appends to out without clearing it, a group before its members and to any depth. A list of
    // A, a group G holding M and N, then B comes out as A, G, M, N, B.
    for (ScreenObjectRecord* o : list) {
        out.push_back(o);
        Collect(o->members, out);
    }
}

// The screen's links in the order NextLink walks them: each object's own links.
std::vector<LinkRecord*> ScreenLinks(ScreenRecord* s) {
    // Flattened first, so links that start at a member of a group are found too.
    std::vector<ScreenObjectRecord*> objects;
    Collect(s->objects, objects);
    std::vector<LinkRecord*> links;
    // Asking for the from side alone lists a link under the object it starts at and not again
    // under the one it leads to. Passing null begins an object's links; passing the last link
    // gives the next.
    for (ScreenObjectRecord* o : objects)
        for (LinkRecord* l = LinkNextOfObject(o, kLinkFromSide, nullptr); l;
             l = LinkNextOfObject(o, kLinkFromSide, l))
            links.push_back(l);
    return links;
}

// Reports a method's error with the method's extra value; the empty text is answered.
const char* ReportMethod(ScreenRecord* s, std::uint32_t extra, std::uint16_t code) {
    // The error is tied to the screen's window object, or to none when the screen is null.
    LangReportError(nullptr, s ? s->app_window : nullptr, 0, 0, 0, kLangFlagMethod, extra, code,
                    "", nullptr);
    // Answering the empty text lets a text method report and return in one statement; other
    // callers ignore the answer.
    return "";
}

// The extra value sent with a report, a different one for each method that reports through
// ReportMethod.
constexpr std::uint32_t kExtraFindObject = 2034;
constexpr std::uint32_t kExtraFindSelected = 2036;
constexpr std::uint32_t kExtraSelectedState = 2046;
constexpr std::uint32_t kExtraActiveControl = 2001;
constexpr std::uint32_t kExtraMostSelected = 2075;
// Given by SCREENADTGETSELECTSTATE when the name fits neither an object nor the window itself.
constexpr std::uint16_t kErrUnknownName = 5003;
// Given by FindIn when a step before or after a name starts from a name that is not on the screen.
constexpr std::uint16_t kErrSearchName = 5050;
// Given when the active control is asked for on a screen that is not running.
constexpr std::uint16_t kErrDesignMode = 5070;
// Given when a selection is read on a running screen.
constexpr std::uint16_t kErrRunning = 5071;

// FindObject's and FindSelectedObject's walk over names in order: -1 first, -2 last, -4 after
// the named one, -3 before it (an empty name turns them into -1 and -2). kBadDirection for
// any other direction; the empty text at either end.
constexpr int kBadDirection = -2;
// Negative like kBadDirection, so FindIn can test for a usable index with one comparison, at >= 0.
constexpr int kNone = -1;
// With the names A, B, C, direction -4 from "b" finds index 1 and answers 2, and -3 from "b"
// answers 0. From "c", -4 answers kNone, and so does -3 from "a".
int FindIndex(const std::vector<std::string>& names, const char* name, std::int16_t direction) {
    const bool unnamed = !name || !*name;
    if (unnamed && direction == -4) direction = -1;
    if (unnamed && direction == -3) direction = -2;
    const int count = static_cast<int>(names.size());
    int at = kNone;
    // The first match wins. With the names A, B, A, a step after "a" gives B, even if the caller
    // meant the second A.
    if (!unnamed)
        for (int i = 0; i < count && at == kNone; ++i)
            if (SameNameNoCase(names[static_cast<std::size_t>(i)], name)) at = i;
    // Directions -1 and -2 ignore the name and depend on the count alone, so an empty list gives
    // kNone.
    switch (direction) {
        case -1: return count ? 0 : kNone;
        case -2: return count ? count - 1 : kNone;
        case -4: return at != kNone && at + 1 < count ? at + 1 : kNone;
        // One test covers both a name that was not found (-1) and the first entry (0), neither of
        // which has a predecessor.
        case -3: return at > 0 ? at - 1 : kNone;
        default: return kBadDirection;
    }
}

}  // namespace

bool DesignerNotifyListed(const ScreenRecord* screen) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    // UtilListFind answers a position, so 0 is a hit on the first entry. A list that has not been
    // created counts as not listed.
    return g && g->designer_list && UtilListFind(g->designer_list, screen) >= 0;
}

void SetDesignerNotify(ScreenRecord* screen, bool on) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    if (!screen || !g) return;
    screen->notice = screen;
    if (on) {
        // The list is created when the first screen is switched on. It is tested again below in
        // case no list was made, and the lookup before the append keeps a screen from being
        // entered twice.
        if (!g->designer_list) g->designer_list = UtilListNew(0);
        if (g->designer_list && !DesignerNotifyListed(screen))
            UtilListAppend(g->designer_list, screen);
    } else if (DesignerNotifyListed(screen)) {
        // Reached only for a listed screen, which also proves that the list exists.
        UtilListRemove(g->designer_list, screen);
    }
}

}  // namespace merok::adt

using namespace merok::adt;
namespace user = merok::user;

namespace {
// Constructed during static initialisation, which enters this get and set pair under the AppWindow
// type, so the two can be chosen by object type instead of by name.
const PropertyOperationsRegistrar kAppWindowOperations({kObjectAppWindow}, &SCREENADTGET, &SCREENADTSET);
}  // namespace

extern "C" {

// Resolves the id in steps: extents, looks and frame flags through the three lookup functions,
// then the switch for the rest, and last the Object class. The result goes into value; the return
// is 0 unless the Object class answers.
std::uint16_t SCREENADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        // Null here covers an unknown reference, an error already raised and a class reference
        // already served by the nested call.
        ScreenRecord* s = PropertyScreen(reference, &SCREENADTGET, id, value, false);
        if (!s) return 0;
        if (const int extent = ExtentOf(id); extent >= 0) {
            // For kIdWidth, ExtentOf answers kScreenWidth, and that number, not the property id,
            // is what the screen module receives.
            value->integer = ScreenGetExtent(s, static_cast<std::uint16_t>(extent));
            return 0;
        }
        if (const int look = LookOf(id); look >= 0) {
            value->integer = ScreenGetLook(s, static_cast<std::uint16_t>(look));
            return 0;
        }
        if (const std::uint8_t bit = FrameBitOf(id)) {
            // The masked bit may have any value, so it is turned into 0 or -1 before it is stored.
            value->integer = Boolean(s->look.frame_flags & bit);
            return 0;
        }
        switch (id) {
            case kIdText:
                // CaptionOf answers a temporary string that is gone after this statement, so its
                // text is passed through KeepText instead of being pointed to directly.
                value->text = KeepText(CaptionOf(s));
                break;
            case kIdEnabled:
                value->integer = Boolean(s->app_window && DrawIsEnabled(s->app_window));
                break;
            case kIdVisible:
                value->integer = ScreenGetVisible(s);
                break;
            case kIdName:
                value->text = KeepText(ScreenGetName(s));
                break;
            case kIdHwnd:
                // Cut to the low 16 bits: a window value of 0x12345 is answered as 0x2345.
                value->integer = static_cast<std::int32_t>(ScreenGetWindow(s) & 0xFFFF);
                break;
            case kIdDdeTopic:
                value->text = KeepText("");
                break;
            case kIdDdeActivateOnOpen:
            case kIdDdeActive:
            case kIdRedraw:
                value->integer = 0;
                break;
            case kIdWindowStyle:
                value->integer = s->look.window_style;
                break;
            case kIdDesignerNotify:
                value->integer = Boolean(DesignerNotifyListed(s));
                break;
            case kIdWindowState:
                value->integer = ScreenGetWindowState(s);
                break;
            case kIdScaleMode:
                value->integer = ScreenGetScaleMode(s);
                break;
            case kIdTopMost:
                value->integer = Boolean(s->look.top_most);
                break;
            case kIdHelpButton:
                value->integer = Boolean(s->look.help_button);
                break;
            default:
                // Passes on the original reference and leaves at once, so the length step below is
                // not applied to the Object class's answer.
                return OBJADTGET(reference, id, value);
        }
        // Numeric cases come through here too, hence the test for a text. The length is held in 16
        // bits.
        if (value->text) value->length = static_cast<std::uint16_t>(std::strlen(value->text));
    } catch (...) {
    }
    // Exceptions are swallowed above so that none crosses the C interface; the caller sees 0.
    return 0;
}

// Follows the same steps as the getter. The branches collect a failure code in failed, and one
// place at the end decides whether it is reported.
std::uint16_t SCREENADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        ScreenRecord* s = PropertyScreen(reference, &SCREENADTSET, id, value, true);
        if (!s) return 0;
        // Done once for the whole function, before the id is examined, so the branches need not
        // mark the screen themselves.
        MarkDesignModified(s);
        // Built from pointer and length, so the text needs no closing zero: "Hello" with length 3
        // becomes "Hel". A null pointer gives the empty text.
        const std::string text(value->text ? value->text : "", value->text ? value->length : 0);
        // May hold 0 for a screen without a window, so the calls below that use it first test
        // s->window.
        const user::HWND window{s->window};
        std::int16_t failed = 0;
        if (const int extent = ExtentOf(id); extent >= 0) {
            failed = ScreenSetExtent(s, static_cast<std::uint16_t>(extent), value->integer);
        } else if (const int look = LookOf(id); look >= 0) {
            failed = ScreenSetLook(s, static_cast<std::uint16_t>(look), value->integer);
        } else if (const std::uint8_t bit = FrameBitOf(id)) {
            // Sets or clears the one bit and leaves the others alone: with flags 5 and bit 4,
            // false gives 1 and true gives 5. The flags are stored before ScreenApplyFrame, which
            // receives only the screen and must find the new state there.
            s->look.frame_flags = static_cast<std::uint8_t>(
                value->integer ? s->look.frame_flags | bit : s->look.frame_flags & ~bit);
            ScreenApplyFrame(s);
        } else {
            switch (id) {
                case kIdName0:
                case kIdObjectName: {
                    AdtCell* cell = FindCell(reference);
                    // Built by hand instead of with ReferenceOf because the cell may be missing;
                    // session and class id are then 0.
                    const ZSIOBJECTCONTEXT ref{reference, cell ? cell->session : 0u,
                                               cell ? cell->base.class_id : std::uint16_t{0}};
                    LangRaiseObjectError(&ref, kErrNameSet);
                    return 0;
                }
                case kIdText:
                    failed = ScreenSetCaption(s, text.c_str());
                    break;
                case kIdEnabled:
                    // The record and the real window are changed together. The getter asks about
                    // the record, so changing the window alone would leave it answering the old
                    // state.
                    if (s->app_window) s->app_window->enabled = value->integer ? 1 : 0;
                    if (s->window) user::EnableWindow(window, value->integer ? 1 : 0);
                    break;
                case kIdVisible:
                    failed = ScreenSetVisible(s, static_cast<std::int16_t>(value->integer));
                    break;
                case kIdName:
                    failed = ScreenSetName(s, text.c_str());
                    break;
                case kIdHwnd:
                case kIdDdeTopic:
                case kIdDdeActivateOnOpen:
                case kIdDdeActive:
                    break;
                case kIdRedraw:
                    if (s->window) {
                        user::SendMessage(window, user::WM_SETREDRAW,
                                          static_cast<user::WPARAM>(value->integer != 0), 0);
                        if (!value->integer) user::InvalidateRect(window, nullptr, 1);
                    }
                    break;
                case kIdWindowStyle:
                    // Relies on the style constants running without a break from kWindowSizable to
                    // kWindowNoBorder. A value outside is refused before the look is touched, and
                    // ends as error 5040.
                    if (value->integer < kWindowSizable || value->integer > kWindowNoBorder) {
                        failed = -1;
                        break;
                    }
                    // Stored first, since ScreenApplyFrame is given just the screen and not the
                    // new style.
                    s->look.window_style = static_cast<std::uint8_t>(value->integer);
                    failed = ScreenApplyFrame(s);
                    break;
                case kIdDesignerNotify:
                    SetDesignerNotify(s, value->integer != 0);
                    break;
                case kIdWindowState:
                    failed = ScreenSetWindowState(s, static_cast<std::int16_t>(value->integer));
                    break;
                case kIdScaleMode:
                    failed = ScreenSetScaleMode(s, static_cast<std::int16_t>(value->integer));
                    break;
                case kIdTopMost:
                    // Kept in the look as well, so the setting is remembered while the screen has
                    // no window.
                    s->look.top_most = value->integer ? 1 : 0;
                    // SWP_NOMOVE and SWP_NOSIZE make Windows ignore the four zeros, so the window
                    // keeps its place and size; SWP_NOACTIVATE stops it from taking the focus.
                    if (s->window)
                        user::SetWindowPos(window, value->integer ? user::HWND_TOPMOST : user::HWND_NOTOPMOST,
                                           0, 0, 0, 0,
                                           user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOACTIVATE);
                    break;
                case kIdHelpButton:
                    s->look.help_button = value->integer ? 1 : 0;
                    // The button is part of the window's frame, and changing the flag draws
                    // nothing, so the frame is asked to repaint.
                    if (s->window) user::SendMessage(window, user::WM_NCPAINT, 0, 0);
                    break;
                default:
                    // An id unknown here is set by the Object class on the same reference, and its
                    // answer is returned without the failure check below.
                    return OBJADTSET(reference, id, value);
            }
        }
        // Both conditions are needed: a failure of an id that ReportsFailure does not list still
        // answers 0.
        if (failed && ReportsFailure(id)) return ReportBadValue(s, id);
    } catch (...) {
    }
    return 0;
}

const char* SCREENADTOBJECTCLASS(std::uint32_t reference, const char* name) {
    try {
        AdtCell* cell;
        ScreenRecord* s;
        switch (HoldScreen(reference, cell, s)) {
            case Held::kLive: {
                // A null name skips the search and ends, like an unknown name, in the empty text.
                ScreenObjectRecord* o = name ? ScreenFindObject(s, name) : nullptr;
                return KeepText(o ? ClassNameForType(o->type) : "");
            }
            case Held::kClass:
                // Naming the result type outright lets the "" fallback convert to a text pointer;
                // left to deduction, it would not match.
                return KeepText(OnDesignScreen<const char*>(*cell, 2, "", &SCREENADTOBJECTCLASS, name));
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    return "";
}

}  // extern "C"

extern "C" {

// Answers the id of the new item, or -1 for a refused insertion, an empty reference or an
// exception.
std::int16_t SCREENMENUINSERT(std::uint32_t reference, std::int16_t parent, std::int16_t position,
                              const char* text, std::int16_t popup) {
    try {
        AdtCell* cell;
        ScreenRecord* s;
        switch (HoldScreen(reference, cell, s)) {
            case Held::kLive: {
                const std::int16_t id = ScreenMenuInsert(s, parent, position, text, popup);
                // The screen module signals refusal with 0, which is turned into the -1 used by
                // the numeric methods here.
                if (!id) return -1;
                MarkDesignModified(s);
                return id;
            }
            case Held::kClass:
                // Passes 0 as the pending value because inserting changes the design screen.
                return OnDesignScreen<std::int16_t>(*cell, 0, -1, &SCREENMENUINSERT, parent,
                                                    position, text, popup);
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    return -1;
}

}  // extern "C"

namespace merok::adt {
namespace {

// A method on a live screen, a class reference or an empty one (-1).
template <class Live, class... A>
std::int16_t ScreenMethod(std::uint32_t reference, std::uint8_t pending, bool keep_pending,
                        std::int16_t (*self)(std::uint32_t, A...), Live live, A... args) {
    // The frame shared by the numeric methods: live does the work on a screen, and self is the
    // exported function, to be entered again for a class reference. The argument types are deduced
    // both from self and from args and must agree exactly, or the call does not compile.
    try {
        AdtCell* cell;
        ScreenRecord* s;
        switch (HoldScreen(reference, cell, s)) {
            case Held::kLive:
                return live(s, args...);
            case Held::kClass:
                // With keep_pending the value already in the cell is passed back instead of being
                // replaced; SCREENMENUGETCHECKED is the method that asks for this.
                return OnDesignScreen<std::int16_t>(*cell, keep_pending ? cell->pending : pending,
                                                    -1, self, args...);
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    // An empty reference and an exception give the same answer.
    return -1;
}

// A change's answer: 0 with the screen marked modified, -1 when the screen module refused.
std::int16_t Changed(ScreenRecord* s, bool done) {
    // A refused change returns before the marking, so it leaves the modified flag as it was.
    if (!done) return -1;
    MarkDesignModified(s);
    return 0;
}

bool AcceleratorItem(std::int16_t id) {
    // Both ends are included: 0 and 9999 pass, -1 and 10000 do not.
    return id >= 0 && id <= kLastMenuItem;
}

}  // namespace
}  // namespace merok::adt

extern "C" {

std::int16_t SCREENMENUDELETE(std::uint32_t reference, std::int16_t id) {
    return ScreenMethod(reference, 0, false, &SCREENMENUDELETE, [](ScreenRecord* s, std::int16_t i) {
        // The screen module's non-zero answer means success, and Changed turns it into 0.
        return Changed(s, ScreenMenuDelete(s, i) != 0);
    }, id);
}

std::int16_t SCREENMENUGETLEVEL(std::uint32_t reference, std::int16_t id) {
    return ScreenMethod(reference, 1, false, &SCREENMENUGETLEVEL, [](ScreenRecord* s, std::int16_t i) {
        const std::int16_t level = ScreenMenuGetLevel(s, i);
        // A level of 0 or less is answered as -1, so a caller can rely on real levels starting at
        // 1.
        return level > 0 ? level : std::int16_t{-1};
    }, id);
}

std::int16_t SCREENMENUGETENABLED(std::uint32_t reference, std::int16_t id) {
    return ScreenMethod(reference, 1, false, &SCREENMENUGETENABLED, [](ScreenRecord* s, std::int16_t i) {
        // Asks with the flag 0, where SCREENMENUGETCHECKED asks with MF_CHECKED; a non-zero answer
        // becomes -1 for true.
        return Boolean(ScreenMenuGetState(s, i, 0) != 0);
    }, id);
}

std::int16_t SCREENMENUGETCHECKED(std::uint32_t reference, std::int16_t id) {
    return ScreenMethod(reference, 1, true, &SCREENMENUGETCHECKED, [](ScreenRecord* s, std::int16_t i) {
        return Boolean(ScreenMenuGetState(s, i, user::MF_CHECKED) != 0);
    }, id);
}

std::int16_t SCREENMENUSETENABLED(std::uint32_t reference, std::int16_t id, std::int16_t flag) {
    return ScreenMethod(reference, 0, false, &SCREENMENUSETENABLED,
                      [](ScreenRecord* s, std::int16_t i, std::int16_t f) {
                          return Changed(s, ScreenMenuSetEnabled(s, i, f) != 0);
                      },
                      id, flag);
}

std::int16_t SCREENMENUSETCHECKED(std::uint32_t reference, std::int16_t id, std::int16_t flag) {
    return ScreenMethod(reference, 0, false, &SCREENMENUSETCHECKED,
                      [](ScreenRecord* s, std::int16_t i, std::int16_t f) {
                          return Changed(s, ScreenMenuSetChecked(s, i, f) != 0);
                      },
                      id, flag);
}

const char* SCREENMENUGETTEXT(std::uint32_t reference, std::int16_t id) {
    try {
        AdtCell* cell;
        ScreenRecord* s;
        switch (HoldScreen(reference, cell, s)) {
            case Held::kLive: {
                // Zero-filled, so an item for which nothing is written gives the empty text. The
                // buffer ends with the block, which is why its text leaves through KeepText.
                char text[kTextSize] = {};
                ScreenMenuGetText(s, id, text, sizeof text);
                return KeepText(text);
            }
            case Held::kClass:
                return KeepText(OnDesignScreen<const char*>(*cell, 1, "", &SCREENMENUGETTEXT, id));
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    return "";
}

std::int16_t SCREENMENUSETTEXT(std::uint32_t reference, std::int16_t id, const char* text) {
    return ScreenMethod(reference, 0, false, &SCREENMENUSETTEXT,
                      [](ScreenRecord* s, std::int16_t i, const char* t) {
                          // The null test stands first, so a missing text is refused with -1 and
                          // does not reach the screen module.
                          return Changed(s, t && ScreenMenuSetText(s, i, t) != 0);
                      },
                      id, text);
}

std::int16_t SCREENMENUGETACCELID(std::uint32_t reference, std::int16_t id) {
    // Tested before the reference is looked at, so an id out of range gives -1 whatever the
    // reference is.
    if (!AcceleratorItem(id)) return -1;
    return ScreenMethod(reference, 1, false, &SCREENMENUGETACCELID, [](ScreenRecord* s, std::int16_t i) {
        std::int16_t number = 0;
        std::uint16_t kind = 0;
        // An accelerator number of 0 counts as having none. Both returns of the lambda must have
        // the same type, hence the explicit 16-bit -1.
        if (!ScreenMenuGetAccelerator(s, i, &number, &kind) || number == 0) return std::int16_t{-1};
        return number;
    }, id);
}

std::int16_t SCREENMENUSETACCELID(std::uint32_t reference, std::int16_t id, std::int16_t accelerator) {
    if (!AcceleratorItem(id)) return -1;
    return ScreenMethod(reference, 0, false, &SCREENMENUSETACCELID,
                      [](ScreenRecord* s, std::int16_t i, std::int16_t number) {
                          std::int16_t now = 0;
                          std::uint16_t kind = 0;
                          // Refuses a number that is already in use, an item whose accelerator
                          // cannot be read and an item that is a popup. The current number is
                          // fetched just because the same call delivers the kind.
                          if (ScreenMenuAcceleratorUsed(s, number) ||
                              !ScreenMenuGetAccelerator(s, i, &now, &kind) ||
                              kind == kAcceleratorPopup)
                              return std::int16_t{-1};
                          return Changed(s, ScreenMenuSetAccelerator(s, i, number) != 0);
                      },
                      id, accelerator);
}

std::int16_t SCREENMENUFINDID(std::uint32_t reference, std::int16_t first, std::int16_t second,
                              std::int16_t third) {
    return ScreenMethod(reference, 1, false, &SCREENMENUFINDID,
                      [](ScreenRecord* s, std::int16_t a, std::int16_t b, std::int16_t c) {
                          // The screen module's answer is passed on as it is, without mapping a
                          // special value to -1.
                          return ScreenMenuFindId(s, a, b, c);
                      },
                      first, second, third);
}

std::int16_t SCREENMENUNEXTID(std::uint32_t reference, std::int16_t id) {
    return ScreenMethod(reference, 1, false, &SCREENMENUNEXTID, [](ScreenRecord* s, std::int16_t i) {
        return ScreenMenuNextId(s, i);
    }, id);
}

// Takes no reference, so it works without a screen. The second argument is not read, but it
// belongs to the exported signature.
const char* MENUADTNEXTACCELNAME(std::int16_t number, std::uint32_t) {
    try {
        // Zero or a negative number starts the walk from 0: -5 is treated like 0.
        return KeepText(ScreenAcceleratorName(ScreenAcceleratorNext(number > 0 ? number : 0)));
    } catch (...) {
    }
    return "";
}

}  // extern "C"

namespace merok::adt {
namespace {

// A string method on a live screen, a class reference (through the designer) or an empty
// one (the empty text).
template <class Live, class... A>
const char* TextMethod(std::uint32_t reference, std::uint8_t pending,
                       const char* (*self)(std::uint32_t, A...), Live live, A... args) {
    // The text counterpart of ScreenMethod. The live part answers a std::string that ends with the
    // statement, so KeepText has to take its text before the return.
    try {
        AdtCell* cell;
        ScreenRecord* s;
        switch (HoldScreen(reference, cell, s)) {
            case Held::kLive:
                return KeepText(live(s, args...));
            case Held::kClass:
                return KeepText(OnDesignScreen<const char*>(*cell, pending, "", self, args...));
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    return "";
}

// Accepts null, so the answer of ScreenGetCurrentLink can be passed straight in.
std::string LinkName(const LinkRecord* link) {
    return link ? link->name : std::string();
}

// Keeps the order and count of the objects, so an index into the names is also an index into the
// objects.
std::vector<std::string> Names(const std::vector<ScreenObjectRecord*>& objects) {
    std::vector<std::string> names;
    for (const ScreenObjectRecord* o : objects) names.push_back(o->name);
    return names;
}

std::vector<ScreenObjectRecord*> Selection(ScreenRecord* s) {
    std::vector<ScreenObjectRecord*> out;
    UtilList* list = DrawGetSelection(s);
    for (const void* n = FirstNode(list); n; n = NextNode(n))
        if (ScreenObjectRecord* o = ListElement(n)) out.push_back(o);
    // The list is released here once its object pointers are copied; the objects themselves stay
    // with the screen.
    FreeList(list);
    return out;
}

// The walk of FindObject and FindSelectedObject over the names; errors reported with extra.
std::string FindIn(ScreenRecord* s, const std::vector<std::string>& names, const char* name,
                   std::int16_t direction, std::uint32_t extra) {
    const bool named = name && *name;
    // The direction is checked before the name, so a bad direction is reported even when no name
    // is given.
    if (direction != -1 && direction != -2 && direction != -3 && direction != -4) {
        ReportMethod(s, extra, kErrBadDirection);
        return "";
    }
    // The starting name is looked for on the whole screen, not in the names passed in. An object
    // that exists but is not selected therefore passes this test, is not found by FindIndex, and
    // gives the empty text without an error.
    if (named && (direction == -3 || direction == -4) && !ScreenFindObject(s, name)) {
        ReportMethod(s, extra, kErrSearchName);
        return "";
    }
    const int at = FindIndex(names, name, direction);
    return at >= 0 ? names[static_cast<std::size_t>(at)] : std::string();
}

}  // namespace
}  // namespace merok::adt

extern "C" {

const char* SCREENADTNEXTLINK(std::uint32_t reference, const char* name) {
    return TextMethod(reference, 2, &SCREENADTNEXTLINK, [](ScreenRecord* s, const char* n) {
        const std::vector<LinkRecord*> links = ScreenLinks(s);
        // Must come before the use of front(), which is undefined on an empty list.
        if (links.empty()) return std::string();
        if (!n || !*n) return links.front()->name;
        // The match is exact, upper and lower case included, unlike the object searches. With
        // links P and Q, an empty name gives P, P gives Q, and Q or an unknown name gives the
        // empty text that ends a caller's loop.
        for (std::size_t i = 0; i < links.size(); ++i)
            if (links[i]->name == n) return i + 1 < links.size() ? links[i + 1]->name : std::string();
        return std::string();
    }, name);
}

const char* SCREENADTFINDOBJECT(std::uint32_t reference, const char* name, std::int16_t direction) {
    return TextMethod(reference, 2, &SCREENADTFINDOBJECT,
                      [](ScreenRecord* s, const char* n, std::int16_t d) {
                          std::vector<ScreenObjectRecord*> objects;
                          // Members of groups take part in the search, each directly after its
                          // group.
                          Collect(s->objects, objects);
                          return FindIn(s, Names(objects), n, d, kExtraFindObject);
                      },
                      name, direction);
}

const char* SCREENADTFINDSELECTED(std::uint32_t reference, const char* name, std::int16_t direction) {
    return TextMethod(reference, 1, &SCREENADTFINDSELECTED,
                      [](ScreenRecord* s, const char* n, std::int16_t d) {
                          // Tested before the selection is fetched, because selecting belongs to
                          // design mode.
                          if (s->mode == kScreenRun) {
                              ReportMethod(s, kExtraFindSelected, kErrRunning);
                              return std::string();
                          }
                          const std::vector<ScreenObjectRecord*> selected = Selection(s);
                          // With no object selected, the current link's name is answered whatever
                          // name and direction were given, or the empty text when there is no such
                          // link.
                          if (selected.empty()) return LinkName(ScreenGetCurrentLink(s));
                          // A caller may step on from a link's name that it got earlier. FindIn
                          // would report that name as unknown because it is no object, so the walk
                          // ends here with the empty text instead.
                          if (n && *n && (d == -3 || d == -4) && LinkFindByName(s, n) &&
                              !ScreenFindObject(s, n))
                              return std::string();
                          return FindIn(s, Names(selected), n, d, kExtraFindSelected);
                      },
                      name, direction);
}

const char* SCREENADTFINDMOSTSELECTED(std::uint32_t reference) {
    return TextMethod(reference, 1, &SCREENADTFINDMOSTSELECTED, [](ScreenRecord* s) {
        if (s->mode == kScreenRun) {
            ReportMethod(s, kExtraMostSelected, kErrRunning);
            return std::string();
        }
        // A selected object goes before the current link, which is used when there is no such
        // object.
        if (ScreenObjectRecord* o = DrawGetCurrentSelected(s)) return o->name;
        return LinkName(ScreenGetCurrentLink(s));
    });
}

const char* SCREENADTGETACTIVECONTROL(std::uint32_t reference) {
    try {
        AdtCell* cell;
        ScreenRecord* s;
        // Class references get the empty text too: they stand for the design screen, while the
        // active control is looked for on a running one.
        if (HoldScreen(reference, cell, s) != Held::kLive) return "";
        if (s->mode != kScreenRun) return ReportMethod(s, kExtraActiveControl, kErrDesignMode);
        // The value is 0 when no window of the calling thread has the focus. The loop tests for
        // that, or a control whose own window is 0 would match.
        const std::uint32_t focus = user::GetFocus().value;
        std::vector<ScreenObjectRecord*> objects;
        Collect(s->objects, objects);
        for (const ScreenObjectRecord* o : objects)
            if (focus && o->window == focus) return KeepText(o->name);
    } catch (...) {
    }
    return "";
}

std::int16_t SCREENADTSETSELECTSTATE(std::uint32_t reference, const char* name, std::int16_t state) {
    return ScreenMethod(reference, 2, false, &SCREENADTSETSELECTSTATE,
                      [](ScreenRecord* s, const char* n, std::int16_t st) -> std::int16_t {
                          // A selection can be changed in design mode alone, and a null name is
                          // refused with the same -1.
                          if (s->mode == kScreenRun || !n) return -1;
                          ScreenObjectRecord* own = s->app_window;
                          // The window's own name is tested before the objects; it selects nothing
                          // and, for a non-zero state, asks for a repaint.
                          if (own && SameNameNoCase(own->name, n)) {
                              if (st) ScreenInvalidate(s, nullptr, 1);
                              return -1;
                          }
                          ScreenObjectRecord* o = ScreenFindObject(s, n);
                          if (!o) {
                              // Links are tried when no object has the name, so an object hides a
                              // link of the same name.
                              if (LinkRecord* link = LinkFindByName(s, n)) {
                                  if (st) ScreenInvalidate(s, nullptr, 1);
                                  LinkSetSelected(link, st != 0);
                              }
                              return -1;
                          }
                          // Reduces the state to three values: 0 deselects, 2 makes the object the
                          // current one, and anything else, such as 1, becomes -1 for plain
                          // selection.
                          if (st != 0 && st != 2) st = -1;
                          if (st == 2) {
                              DrawSelectObject(o, 1);
                          } else if (st == -1) {
                              // When nothing is currently selected, the object becomes the current
                              // one; otherwise it joins the selection, unless it is already in it.
                              if (!DrawGetCurrentSelected(s))
                                  DrawSelectObject(o, 1);
                              else if (!o->selected)
                                  DrawSetObjectSelected(o, 1);
                          } else if (o->selected) {
                              // Read before the deselection so that the answer describes the state
                              // on entry.
                              const bool current = s->current_object == o;
                              DrawSetObjectSelected(o, 0);
                              if (current) {
                                  // Cleared so that the screen does not keep a deselected object
                                  // as its current one. If another selected object remains, it
                                  // takes the place.
                                  s->current_object = nullptr;
                                  if (ScreenObjectRecord* next = DrawGetCurrentSelected(s))
                                      DrawSelectObject(next, 1);
                              }
                          }
                          return 0;
                      },
                      name, state);
}

std::int16_t SCREENADTGETSELECTSTATE(std::uint32_t reference, const char* name) {
    return ScreenMethod(reference, 1, false, &SCREENADTGETSELECTSTATE,
                      [](ScreenRecord* s, const char* n) -> std::int16_t {
                          std::uint16_t error = 0;
                          ScreenObjectRecord* o = n ? ScreenFindObject(s, n) : nullptr;
                          // The window's own name is tested apart from the object search, since it
                          // is judged by a different rule below.
                          const bool own = n && s->app_window && SameNameNoCase(s->app_window->name, n);
                          if (s->mode == kScreenRun)
                              error = kErrRunning;
                          else if (!o && !own)
                              error = kErrUnknownName;
                          // Past this point either own is true or o is not null, which the lines
                          // below depend on.
                          if (error) {
                              ReportMethod(s, kExtraSelectedState, error);
                              return -1;
                          }
                          // The window counts as current (2) while nothing on the screen is
                          // selected, and as unselected (0) otherwise. It stands before the object
                          // tests because o may be null here.
                          if (own) return DrawScreenHasSelection(s) ? 0 : 2;
                          // Uses the values that SCREENADTSETSELECTSTATE takes: 2 for the current
                          // object, -1 for another selected one, 0 for the rest. An object that is
                          // current but not selected answers 0.
                          if (s->current_object == o && o->selected) return 2;
                          return o->selected ? -1 : 0;
                      },
                      name);
}

}  // extern "C"
