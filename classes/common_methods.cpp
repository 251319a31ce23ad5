// The rules of the common methods and the script utility functions (common_methods.h).
#include "classes/common_methods.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/common_properties.h"
#include "classes/design_time.h"
#include "classes/qrladt.h"
#include "merok/value_slot.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"
#include "platform/user/sound.h"
#include "qrlhost/color_chooser.h"
#include "qrlhost/fonts.h"

namespace merok::adt {
namespace {

// Carries out the methods common to the object classes, the construction of new objects and a few
// script utilities. The first functions are plain rules that work on values, or on lookups passed
// in, and touch no object; the exported methods gather the live state, ask those rules and apply
// the answer. A method usually resolves its reference through RunObjectMethod, while event firing
// uses Hold directly. Construction resolves the placement, creates the record, sets its rectangle,
// adds it to the screen, realises it when the screen runs, and only then binds the reference.
constexpr std::array<const char*, 34> kClassNames = {
    "",
    "AppWindow",
    "StaticText",
    "Rectangle",
    "LineObject",
    "Ellipse",
    "TimerObject",
    "CommandButton",
    "PushBitmapADT",
    "OptionButton",
    "CheckBox",
    "ListBox",
    "ComboBox",
    "TextBox",
    "ScrollBar",
    "Group",
    "Table",
    "Table",
    "Link",
    "Form",
    "",
    "Table",
    "Form",
    "Table",
    "Form",
    "Table",
    "Form",
    "Ole",
    "Window",
    "",
    "Draw",
    "Chart",
    "ClipboardObject",
    "Data",
};

// Types 0 and 1 lie below the range, so an AppWindow cannot be made through CanCreate's callers.
constexpr std::uint16_t kFirstPlacedType = 2;
constexpr std::uint16_t kLastPlacedType = 33;

// Null counts as a container because it means placement directly on the screen.
bool IsContainer(const ScreenObjectRecord* object) {
    return !object || object->type == kObjectGroup || object->type == kObjectAppWindow;
}

}  // namespace

// The type code is the index into the table. Codes 0, 20 and 29 have an empty entry, and a code
// past 33 also gives the empty name instead of reading beyond the array.
const char* ClassNameForType(std::uint16_t type) {
    return type < kClassNames.size() ? kClassNames[type] : "";
}

// Decides where a new object goes. False means no screen was found, a named object was not found,
// or the named object cannot hold others; out may then be partly filled and is not to be used.
bool ResolvePlacement(bool missing, bool separator, std::string_view screen_name,
                      std::string_view object_name, const PlacementLookup& lookup, Placement& out) {
    out = {};
    if (missing || (!separator && object_name.empty())) {
        out.screen = lookup.design_screen();
    } else if (separator) {
        // With a separator, an empty screen part means the design screen and an empty object part
        // means no container, so either half may be left out.
        out.screen = screen_name.empty() ? lookup.design_screen() : lookup.find_screen(screen_name);
        if (out.screen && !object_name.empty()) {
            out.container = lookup.find_object(out.screen, object_name);
            if (!out.container) return false;
        }
    } else if (!(out.screen = lookup.find_screen(object_name))) {
        // A lone name is tried as a screen first and only then as an object on the owner's screen,
        // so a screen wins over an object of the same name.
        out.screen = lookup.owner_screen();
        if (!out.screen) return false;
        out.container = lookup.find_object(out.screen, object_name);
        if (!out.container) return false;
    }
    // This also catches the branches above that looked up a screen and got null.
    return out.screen && IsContainer(out.container);
}

// A size of zero is allowed; only negative sizes and types outside the placed range are refused.
bool CanCreate(std::uint16_t type, std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && type >= kFirstPlacedType && type <= kLastPlacedType;
}

// Keeps an object's direction when it gets new bounds. If the current left is 50 and right is 10,
// then x 5 with width 20 gives left 25 and right 5, so a line drawn from right to left stays that
// way.
merok::kernel::RECT OrientedRect(const merok::kernel::RECT& current, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height) {
    merok::kernel::RECT r{x, y, x + width, y + height};
    if (current.right < current.left) std::swap(r.left, r.right);
    if (current.bottom < current.top) std::swap(r.top, r.bottom);
    return r;
}

// Turns a direction into an index in the object's event table: -1 first, -2 last, -3 previous, -4
// next. With five events and index 4 named, next gives kNoEventFound, and so does previous from
// index 0.
std::int32_t FindEventIndex(std::int32_t count, bool has_name, std::int32_t named_index,
                            std::int16_t direction) {
    // Without a name there is nothing to step from, so next starts at the first event and previous
    // at the last.
    if (!has_name && direction == -4) direction = -1;
    if (!has_name && direction == -3) direction = -2;
    // A name that is given but not found stays unknown, so next and previous find nothing; it is
    // not treated like a missing name.
    const bool known = has_name && named_index >= 0 && named_index < count;
    switch (direction) {
        case -1:
            return count > 0 ? 0 : kNoEventFound;
        case -2:
            return count > 0 ? count - 1 : kNoEventFound;
        case -4:
            return known && named_index + 1 < count ? named_index + 1 : kNoEventFound;
        case -3:
            return known && named_index > 0 ? named_index - 1 : kNoEventFound;
        default:
            return kBadEventDirection;
    }
}

// Here any nonzero result other than the unwind counts as a failure, positive ones included,
// unlike DoEventArgsAnswer.
std::uint16_t DoEventAnswer(std::int16_t fired) {
    if (fired == 0) return 0;
    return fired == kUnwind ? kErrEventUnwind : kErrEventFailed;
}

std::uint16_t DoEventArgsAnswer(std::int16_t fired) {
    // The unwind is tested first so that it keeps its own code and is not reported as a plain
    // failure.
    if (fired == kUnwind) return kErrEventUnwind;
    return fired < 0 ? kErrEventFailed : 0;
}

// The report's answer matters here: when the script is unwinding, that has to travel up instead of
// the unknown-event code.
std::int16_t UnknownEventAnswer(std::int16_t report) {
    return report == kUnwind ? kUnwind : static_cast<std::int16_t>(kErrNoEvent);
}

// Tells QLWINHELP what to pass with a command: the caller's number, zero, or the key text's
// address. A command that is not listed is refused, so no value of the wrong kind is handed on
// with it.
HelpData HelpDataForCommand(std::uint16_t command) {
    switch (command) {
        case 1:
        case 5:
        case 8:
        case 0x201:
        case 0x203:
            return HelpData::kNumber;
        case 2:
        case 3:
        case 4:
        case 9:
            return HelpData::kZero;
        case 0x101:
        case 0x102:
        case 0x105:
            return HelpData::kKey;
        default:
            return HelpData::kRefused;
    }
}

}  // namespace merok::adt

extern "C" {

// The caller's buffer must have room for the name and its terminator; the longest name in the
// table, ClipboardObject, takes 16 bytes.
char* OBJGETCLASSNAMEFROMID(std::uint8_t type, char* output) {
    if (!output) return output;
    const char* name = merok::adt::ClassNameForType(type);
    std::memcpy(output, name, std::strlen(name) + 1);
    return output;
}

std::int32_t QLRGB(std::int16_t red, std::int16_t green, std::int16_t blue) {
    const auto in_range = [](std::int16_t v) { return v >= 0 && v <= 255; };
    if (!in_range(red) || !in_range(green) || !in_range(blue)) return 0;
    // Red takes the lowest byte, so 255, 128, 0 gives 255 + 32768 = 33023. The 0 answered for a
    // component out of range is the same number as black.
    return red + 256 * green + 65536 * blue;
}
}

namespace merok::adt {
namespace {

// Changes on a running screen are not marked, since only the designer's screens count as edited.
void MarkScreenModified(ScreenObjectRecord& o) {
    if (o.screen && o.screen->mode == kScreenDesign) o.screen->modified = 1;
}

// Reports a method's run-time error; the report's answer (60534 when the running script
// unwinds) is passed back.
std::uint16_t ReportMethodError(ScreenObjectRecord* o, std::uint32_t extra, std::uint16_t code) {
    return LangReportError(nullptr, o, 0, 0, 0, kLangFlagMethod, extra, code, "", nullptr);
}

// On an AppWindow this event is treated as unknown by both DoEvent methods, so a script cannot
// fire it there.
constexpr std::uint16_t kEventCloseAppWindow = 53;

// Fires the event; a handler that takes arguments gets their defaults.
std::int16_t FireWithDefaults(ScreenObjectRecord* o, std::uint16_t event);
constexpr std::uint32_t kExtraFindEvent = 2032;
constexpr std::uint32_t kExtraGetProperty = 2044;
constexpr std::uint16_t kErrNoSuchProperty = 5044;
constexpr std::uint16_t kErrFindDirection = 5062;
constexpr std::size_t kEventNameSize = 256;
constexpr std::size_t kPropertyTextSize = 4096;

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

const char* OBJADTCLASS(std::uint32_t reference) {
    // The 1 and the method's own address are for a class reference, whose call goes to the
    // designer; the empty text is the answer when no object can be reached.
    return RunObjectMethod(
        reference, 1, "",
        [&](ScreenObjectRecord& o) -> const char* { return KeepText(ClassNameForType(o.type)); },
        &OBJADTCLASS);
}

std::int16_t OBJADTMOVE(std::uint32_t reference, std::int32_t x, std::int32_t y) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            const merok::kernel::RECT& r = o.rect;
            const bool scaled = o.screen && o.screen->scale_twips;
            // The size is taken in the unit that x and y are given in: twips on a scaled screen,
            // otherwise pixels.
            const merok::kernel::RECT& size = scaled ? o.twips : r;
            // Absolute values are needed because a flipped object has right below left: edges 50
            // and 10 give width 40, and OBJADTPOSITION flips the new rectangle again.
            return OBJADTPOSITION(reference, x, y, std::abs(size.right - size.left),
                                  std::abs(size.bottom - size.top));
        },
        &OBJADTMOVE, x, y);
}

std::int16_t OBJADTPOSITION(std::uint32_t reference, std::int32_t x, std::int32_t y,
                            std::int32_t width, std::int32_t height) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // A negative size is refused because direction comes from the current rectangle and
            // not from the sign of the size.
            if (width < 0 || height < 0 || o.type == kObjectAppWindow) return -1;
            const bool scaled = o.screen && o.screen->scale_twips;
            // Both rectangles take their orientation from o.rect, so they are worked out before
            // DrawSetObjectRect is called.
            const merok::kernel::RECT given = OrientedRect(o.rect, x, y, width, height);
            merok::kernel::RECT pixels = given;
            if (scaled) {
                pixels = OrientedRect(o.rect, UtilTwipsToPixelsX(x), UtilTwipsToPixelsY(y),
                                      UtilTwipsToPixelsX(width), UtilTwipsToPixelsY(height));
            }
            DrawSetObjectRect(&o, &pixels);
            // The twips keep the caller's exact figures instead of values converted back from
            // rounded pixels.
            if (scaled) o.twips = given;
            MarkScreenModified(o);
            return 0;
        },
        &OBJADTPOSITION, x, y, width, height);
}

std::int16_t OBJADTDOEVENT(std::uint32_t reference, const char* name) {
    try {
        AdtCell* cell;
        ScreenObjectRecord* o;
        // Only a live object will do; a class reference gets -1 here and is not handed to the
        // designer.
        if (Hold(reference, cell, o) != Held::kLive || !name) return -1;
        if (!DrawIsEnabled(o)) return static_cast<std::int16_t>(kErrDisabled);
        const std::int16_t index = ScriptFindEvent(o, name);
        // The event code is read only for a found index, as a negative one would turn into a large
        // unsigned number.
        const std::uint16_t event =
            index < 0 ? 0 : ScriptGetEvent(o, static_cast<std::uint16_t>(index));
        if (index < 0 || (o->type == kObjectAppWindow && event == kEventCloseAppWindow)) {
            const auto report = static_cast<std::int16_t>(ReportMethodError(o, 0, kErrNoEvent));
            return UnknownEventAnswer(report);
        }
        // FireWithDefaults supplies arguments for an event that expects them, so this method needs
        // nothing but the name.
        return static_cast<std::int16_t>(DoEventAnswer(FireWithDefaults(o, event)));
    } catch (...) {
    }
    return -1;
}

std::int32_t OBJADTGETADTADDR(std::uint32_t reference) {
    // An existing cell is enough here, even an empty one, whereas OBJADTGETHANDLE needs a live
    // object behind the reference.
    return FindCell(reference) ? static_cast<std::int32_t>(reference) : 0;
}

std::int16_t QLSETPROPERTYVALUE(std::uint32_t reference, const char* name, const char* text) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            AdtPropertyRow row{};
            // The name is looked up for the object's actual type, and the row found tells the
            // conversion which property and value type to use.
            if (!name || !ADTLOOKUP(static_cast<std::uint8_t>(o.type), name, &row)) return -1;
            // The text is converted and set in one call whose answer is not used, so 0 from this
            // method means that the property exists.
            CONVERTANDSETPROPERTYDATA(reference, text ? text : "", &row);
            MarkScreenModified(o);
            return 0;
        },
        &QLSETPROPERTYVALUE, name, text);
}

const char* QLGETPROPERTYVALUE(std::uint32_t reference, const char* name) {
    return RunObjectMethod(
        reference, 1, "",
        [&](ScreenObjectRecord& o) -> const char* {
            AdtPropertyRow row{};
            if (!name || !ADTLOOKUP(static_cast<std::uint8_t>(o.type), name, &row)) {
                // The script gets a run-time error for an unknown name, while QLSETPROPERTYVALUE
                // only answers -1.
                ReportMethodError(&o, kExtraGetProperty, kErrNoSuchProperty);
                return "";
            }
            // The conversion writes a C string into this fixed buffer; afterwards the string is
            // cut at the terminator so that the zero padding is not kept.
            std::string text(kPropertyTextSize, '\0');
            GETANDCONVERTPROPERTYDATA(reference, text.data(),
                                      static_cast<std::uint16_t>(text.size()), &row);
            text.resize(std::strlen(text.c_str()));
            return KeepText(std::move(text));
        },
        &QLGETPROPERTYVALUE, name);
}

const char* OBJADTFINDEVENT(std::uint32_t reference, const char* name, std::int16_t direction) {
    return RunObjectMethod(
        reference, 1, "",
        [&](ScreenObjectRecord& o) -> const char* {
            // An empty name counts as none, so next and previous then start from an end of the
            // table.
            const bool has_name = name && *name;
            const std::int32_t named = has_name ? ScriptFindEvent(&o, name) : -1;
            const std::int32_t index =
                FindEventIndex(ScriptEventCount(&o), has_name, named, direction);
            // A bad direction is a script error and is reported; running off either end of the
            // table is a normal result and gives just the empty text.
            if (index == kBadEventDirection) {
                ReportMethodError(&o, kExtraFindEvent, kErrFindDirection);
                return "";
            }
            if (index == kNoEventFound) return "";
            char text[kEventNameSize] = {};
            ScriptGetEventName(ScriptGetEvent(&o, static_cast<std::uint16_t>(index)), text,
                               sizeof text);
            return KeepText(text);
        },
        &OBJADTFINDEVENT, name, direction);
}

std::int16_t OBJADTREPAINT(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 2, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            ScreenRecord* s = o.screen;
            // An AppWindow stands for its whole screen, so the screen is invalidated instead of a
            // single object being redrawn.
            if (o.type == kObjectAppWindow) {
                if (s) ScreenInvalidate(s, nullptr, 1);
            } else {
                DrawRepaintObject(&o);
            }
            // An object without a window of its own is painted by its screen, so the screen's
            // window is updated instead; with neither there is nothing to update.
            const std::uint32_t window =
                o.type != kObjectAppWindow && o.window ? o.window : (s ? s->window : 0);
            // UpdateWindow has the pending painting done at once, so the result shows before the
            // script goes on.
            if (window) merok::user::UpdateWindow(merok::user::HWND{window});
            return 0;
        },
        &OBJADTREPAINT);
}
}

namespace merok::adt {
namespace {

constexpr std::uint16_t kObjectControlOrdinal = 200;
constexpr std::uint16_t kLinkControlOrdinal = 212;
constexpr std::uint16_t kMatrixOrdinal = 213;
constexpr std::uint32_t kChildWindow = 0x40000000;
constexpr std::uint32_t kVerticalBar = 0x1;
constexpr std::size_t kPlacementSize = 256;

// The interpreter's value slots: payload in bytes 0-7, type in byte 10.
enum : std::uint8_t { kSlotString = 8 };

// The current application is searched first, and the application of the cell's owner screen serves
// when there is none. Without either, no screen can be found by name.
ScreenRecord* FindScreenNamed(AdtCell& cell, std::string_view name) {
    ApplicationRecord* app = UtilGetCurrentApplicationRecord();
    if (!app) {
        ScreenRecord* owner = ValidOwner(cell);
        app = owner ? owner->application : nullptr;
    }
    return app ? ScreenFindByName(app, std::string(name).c_str()) : nullptr;
}

}  // namespace

// The classes whose control procedures have these three ordinals are kept out of construction;
// others may go on to ConstructObject.
bool ConstructsObjects(std::uint16_t control_ordinal) {
    return control_ordinal != kObjectControlOrdinal && control_ordinal != kLinkControlOrdinal &&
           control_ordinal != kMatrixOrdinal;
}

std::uint16_t ConstructObject(ZSISESSION session, std::uint32_t reference,
                              const ZSIADTCREATEBLOCK* block) {
    // A New without arguments is no error: 0 is answered and the reference stays empty.
    if (!block || block->count == 0 || !block->arguments) return 0;
    const auto* slots = static_cast<const ZSIVALUESLOT*>(block->arguments);
    std::string placement;
    bool named = false;
    // The first slot is read as a placement only if it holds a string. Otherwise null is passed
    // on, which ResolvePlacement treats as missing, giving the design screen.
    if (slots[0].bytes[10] == kSlotString) {
        ZSISTRING s;
        std::memcpy(&s, slots[0].bytes, sizeof s);
        const char* text = ZSISTRINGTEXT(session, s);
        placement = text ? text : "";
        named = true;
    }
    std::int16_t n[5] = {};
    // Slots 1 to 5 become x, y, width, height and visible, and further ones are ignored. Missing
    // ones stay 0, so a count of 3 gives only x and y, and the object is made with no size and not
    // visible.
    for (std::uint16_t i = 1; i < block->count && i <= 5; ++i) n[i - 1] = merok::SlotInteger16(slots[i]);
    return OBJADTCREATEOBJECT(reference, named ? placement.c_str() : nullptr, n[0], n[1], n[2],
                              n[3], n[4]);
}

}  // namespace merok::adt

// Creates the object for an empty reference. Every refusal before creation leaves o null and meets
// at one error report, and the reference is bound only after the last step that can fail.
extern "C" std::uint16_t OBJADTCREATEOBJECT(std::uint32_t reference, const char* placement,
                                            std::int16_t x, std::int16_t y, std::int16_t width,
                                            std::int16_t height, std::int16_t visible) {
    try {
        AdtCell* cell = FindCell(reference);
        ScreenObjectRecord* o = nullptr;
        Placement where;
        // The type sits in the low seven bits of the class word; without a cell it is 0, which
        // CanCreate would refuse as well.
        const std::uint16_t type = cell ? cell->class_word & 0x7F : 0;
        // A reference that already holds a live object is refused, so New cannot replace it.
        if (cell && !LiveObject(*cell) && CanCreate(type, width, height)) {
            char screen_name[kPlacementSize] = {};
            char object_name[kPlacementSize] = {};
            const bool separator =
                placement && QLNAMEEXTRACT(placement, screen_name, object_name) != 0;
            // The lambdas capture locals by reference, so the lookup must not outlive this call;
            // ResolvePlacement uses it only while it runs.
            const PlacementLookup lookup{
                [] { return UtilGetDesignScreen(); },
                [&] { return ValidOwner(*cell); },
                [&](std::string_view name) { return FindScreenNamed(*cell, name); },
                [](ScreenRecord* s, std::string_view name) {
                    return ScreenFindObject(s, std::string(name).c_str());
                },
            };
            if (ResolvePlacement(!placement || !*placement, separator, screen_name, object_name,
                                 lookup, where))
                o = DrawCreateObject(type, where.screen, where.container, ClassNameForType(type));
        }
        if (!o) {
            LangReportError(nullptr, nullptr, 0, 0, 0, 0, 0, kErrCannotPlace, "", nullptr);
            return kErrNewFailed;
        }
        // The screen cannot be null here, since o exists only after ResolvePlacement returned
        // true.
        ScreenRecord* s = where.screen;
        const bool running = s->mode == kScreenRun;
        o->run_time_object = running ? 1 : 0;
        merok::kernel::RECT r{x, y, x + width, y + height};
        if (s->scale_twips) {
            o->twips = r;
            // Position and size are converted separately and then added, so equal widths in twips
            // give equal widths in pixels wherever the object stands.
            r = {UtilTwipsToPixelsX(x), UtilTwipsToPixelsY(y),
                 UtilTwipsToPixelsX(x) + UtilTwipsToPixelsX(width),
                 UtilTwipsToPixelsY(y) + UtilTwipsToPixelsY(height)};
        }
        o->rect = r;
        // A scroll bar's direction follows its shape: 20 by 200 is vertical, while a square one is
        // horizontal. The style is set before the object is realised, so that its window is made
        // with it.
        if (type == kObjectScrollBar)
            DrawSetObjectStyle(o, kChildWindow | (width < height ? kVerticalBar : 0));
        o->visible = visible ? 1 : 0;
        ScreenAddObject(s, o, where.container);
        if (running && ScreenRealizeObject(o) != 0) {
            // The object was already on the screen when realising it failed, so it has to be taken
            // off again; the reference is not bound yet and stays empty.
            ScreenRemoveObject(o);
            LangReportError(nullptr, nullptr, 0, 0, 0, 0, 0, kErrCannotPlace, "", nullptr);
            return kErrNewFailed;
        }
        if (!running) MarkScreenModified(*o);
        SetCellObject(*cell, o);
        cell->base.screen = s;
        return 0;
    } catch (...) {
        return kErrNewFailed;
    }
}

namespace merok::adt {
namespace {

constexpr std::uint32_t kExtraGetScript = 2045;
constexpr std::int16_t kWinHelpRefused = -1;

// The event of the object's table by name, or null after reporting kErrNoEvent (its report's
// answer in *answer).
bool KnownEvent(ScreenObjectRecord* o, const char* name, std::uint16_t& event,
                std::int16_t& answer) {
    // The output event is 0 when the name is unknown, and answer is written only when the function
    // returns false.
    const std::int16_t index = ScriptFindEvent(o, name);
    event = index < 0 ? 0 : ScriptGetEvent(o, static_cast<std::uint16_t>(index));
    if (index >= 0 && !(o->type == kObjectAppWindow && event == kEventCloseAppWindow)) return true;
    answer = UnknownEventAnswer(static_cast<std::int16_t>(ReportMethodError(o, 0, kErrNoEvent)));
    return false;
}

// The interpreter's data types of the variable part of a call; a value slot's type is the
// data type + 1 for these.
enum : std::uint32_t { kDtInteger = 1, kDtLong = 2, kDtSingle = 3, kDtDouble = 4 };

// The caller's argument as the value slot the language module's argument blocks take; false
// for a type that is no number.
bool ArgumentSlot(std::uint32_t type, const void* value, ZSIVALUESLOT& slot) {
    // The slot is cleared first, so the bytes beyond a short value are zero.
    slot = ZSIVALUESLOT{};
    std::size_t size = 0;
    // Only the low byte of the type word selects the size, and that decides how many bytes are
    // read from the caller's variable; an unknown type is refused before anything is read.
    switch (type & 0xFF) {
        case kDtInteger: size = 2; break;
        case kDtLong: size = 4; break;
        case kDtSingle: size = 4; break;
        case kDtDouble: size = 8; break;
        default: return false;
    }
    if (!value) return false;
    std::memcpy(slot.bytes, value, size);
    // The slot's type byte is the data type plus one, so an Integer of type 1 is stored as 2 and a
    // Double of type 4 as 5.
    slot.bytes[10] = static_cast<std::uint8_t>((type & 0xFF) + 1);
    return true;
}

// Writes the slot's Integer back into the caller's variable, in the variable's own type.
void PutArgument(std::uint32_t type, void* value, const ZSIVALUESLOT& slot) {
    std::int16_t v;
    std::memcpy(&v, slot.bytes, sizeof v);
    // Each case writes exactly as many bytes as the variable has; an Integer -3 goes into a Double
    // variable as -3.0.
    switch (type & 0xFF) {
        case kDtInteger: std::memcpy(value, &v, sizeof v); break;
        case kDtLong: { const std::int32_t w = v; std::memcpy(value, &w, sizeof w); break; }
        case kDtSingle: { const float w = v; std::memcpy(value, &w, sizeof w); break; }
        case kDtDouble: { const double w = v; std::memcpy(value, &w, sizeof w); break; }
        default: break;
    }
}

// An event's argument block of count + 1 entries, released whatever happens.
struct ArgumentBlock {
    // The entries start as null, so the destructor's release has defined pointers to work on even
    // when building the block failed halfway.
    explicit ArgumentBlock(std::uint16_t n) : count(n), entries(n + 1u, nullptr) {}
    ~ArgumentBlock() { LangEventArgsRelease(count, entries.data()); }
    std::uint16_t count;
    std::vector<std::int16_t*> entries;
};

std::int16_t FireWithDefaults(ScreenObjectRecord* o, std::uint16_t event) {
    const std::uint16_t count = ScriptEventArgCount(o, event);
    // An event without arguments needs no block and is fired directly.
    if (count == 0) return ScriptFireEvent(o, event);
    // The description only points at this vector, so the vector must live as long as the
    // description is used. All zeros means that no argument is by reference.
    const std::vector<std::uint16_t> by_reference(count, 0);
    const LangEventDescription description{count, by_reference.data()};
    ArgumentBlock block(count);
    if (LangEventArgsBuild(nullptr, count, &description, nullptr, block.entries.data()))
        return static_cast<std::int16_t>(kErrNoEventMemory);
    // The block was built without argument slots, so the entries get their default values here,
    // before the handler sees them.
    LangEventArgsDefaults(nullptr, &description, block.entries.data());
    return ScriptFireEventArgs(o, event, count, block.entries.data());
}

}  // namespace
}  // namespace merok::adt

extern "C" {

std::int16_t OBJADTSETFOCUS(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 2, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            namespace user = merok::user;
            if (o.type == kObjectAppWindow) {
                // An AppWindow answers 0 even when its screen has no window yet; another object
                // without a window answers -1.
                if (o.screen && o.screen->window) user::SetFocus(user::HWND{o.screen->window});
                return 0;
            }
            if (!DrawHasWindow(&o)) return -1;
            user::SetFocus(user::HWND{DrawGetObjectWindow(&o)});
            return 0;
        },
        &OBJADTSETFOCUS);
}

std::int32_t OBJADTGETHANDLE(std::uint32_t reference) {
    // kKeepPending leaves the pending byte alone when the reference is a class reference.
    return RunObjectMethod(
        reference, kKeepPending, std::int32_t{0},
        [&](ScreenObjectRecord&) { return static_cast<std::int32_t>(reference); },
        &OBJADTGETHANDLE);
}

const char* OBJADTGETSCRIPT(std::uint32_t reference, const char* name) {
    return RunObjectMethod(
        reference, 1, "",
        [&](ScreenObjectRecord& o) -> const char* {
            const std::int16_t index = name ? ScriptFindEvent(&o, name) : -1;
            // A missing name and an unknown event take the same path: the error is reported and
            // the empty text returned.
            if (index < 0) {
                ReportMethodError(&o, kExtraGetScript, kErrNoScript);
                return "";
            }
            return KeepText(
                ScriptGetHandler(&o, ScriptGetEvent(&o, static_cast<std::uint16_t>(index))));
        },
        &OBJADTGETSCRIPT, name);
}

std::int16_t OBJADTSETSCRIPT(std::uint32_t reference, const char* name, const char* script) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // Handlers can be replaced only in the designer; on a running screen the call is
            // refused.
            if (!o.screen || o.screen->mode != kScreenDesign) return -1;
            std::uint16_t event = 0;
            // The name is looked up without reference to the object, unlike OBJADTGETSCRIPT, which
            // searches the object's own events.
            if (!name || !merok::outside::ScriptEventByName(name, &event)) return -1;
            o.screen->modified = 1;
            ScriptSetHandler(&o, event, script ? script : "");
            return 0;
        },
        &OBJADTSETSCRIPT, name, script);
}

// Fires an event with the caller's numeric arguments and copies the results back. Values go from
// variables to slots to the block, and return the same way only if the handler did not fail.
std::int16_t _OBJADTDOEVENTARGS(std::uint32_t reference, const char* name, std::uint16_t count,
                                const std::uint32_t* types, void* const* values) {
    try {
        AdtCell* cell;
        ScreenObjectRecord* o;
        if (Hold(reference, cell, o) != Held::kLive || !name) return kErrEventFailed;
        if (!DrawIsEnabled(o)) return kErrDisabled;
        std::uint16_t event = 0;
        std::int16_t answer = 0;
        if (!KnownEvent(o, name, event, answer)) return answer;
        const std::uint16_t wanted = ScriptEventArgCount(o, event);
        // The count must match the event's exactly, and the arrays may be null only when there are
        // no arguments.
        if (count != wanted || (count && (!types || !values))) return kErrEventFailed;
        if (count == 0)
            return static_cast<std::int16_t>(DoEventArgsAnswer(ScriptFireEventArgs(o, event, 0, nullptr)));
        // Every argument is put into its slot before the block is built, so one of an unsupported
        // type ends the call before the handler has run.
        std::vector<ZSIVALUESLOT> slots(count);
        for (std::uint16_t i = 0; i < count; ++i)
            if (!ArgumentSlot(types[i], values[i], slots[i])) return kErrNoEvent;
        const std::vector<std::uint16_t> by_reference(count, 0);
        const LangEventDescription description{count, by_reference.data()};
        ArgumentBlock block(count);
        if (LangEventArgsBuild(nullptr, count, &description, slots.data(), block.entries.data()))
            return kErrNoEventMemory;
        if (LangEventArgsCheck(&description, count, slots.data(), 0, 0)) return kErrNoEvent;
        const std::int16_t fired = ScriptFireEventArgs(o, event, count, block.entries.data());
        // Returning before the copy back leaves the caller's variables untouched after a failure.
        // A positive result does not count as one.
        if (fired < 0) return static_cast<std::int16_t>(DoEventArgsAnswer(fired));
        // The order matters: the block's values must reach the slots before the slots are written
        // into the variables.
        LangEventArgsCopyBack(nullptr, &description, count, slots.data(), 0, 0, block.entries.data());
        for (std::uint16_t i = 0; i < count; ++i) PutArgument(types[i], values[i], slots[i]);
        return 0;
    } catch (...) {
    }
    return kErrEventFailed;
}

std::int16_t QLWINHELP(const char* file, std::uint16_t command, const char* key, std::int32_t data) {
    try {
        std::uintptr_t value = 0;
        switch (HelpDataForCommand(command)) {
            case HelpData::kNumber:
                // The detour through an unsigned 32-bit type stops sign extension, so -1 is passed
                // as 0xFFFFFFFF even where pointers have 64 bits.
                value = static_cast<std::uint32_t>(data);
                break;
            case HelpData::kZero:
                break;
            case HelpData::kKey:
                // A null key becomes the empty text, so the command receives a valid address.
                value = reinterpret_cast<std::uintptr_t>(key ? key : "");
                break;
            case HelpData::kRefused:
                return kWinHelpRefused;
        }
        ScreenRecord* main = LangGetMainScreen();
        const merok::user::HWND window{main ? main->window : 0};
        return HelpShowTopic(window, file, command, value) ? 0 : kWinHelpRefused;
    } catch (...) {
        return kWinHelpRefused;
    }
}

std::int32_t QLCOLORSELECT(std::int32_t color) {
    std::uint32_t chosen = 0;
    // Any choice in the ordinary colour range 0 to 0xFFFFFF is positive, so -1 can be told apart
    // from it.
    if (!WINCOLORSELECT(static_cast<std::uint32_t>(color), &chosen)) return -1;
    return static_cast<std::int32_t>(chosen);
}

std::int16_t QLPLAYSOUND(const char* name) {
    // Null is answered here because sndPlaySound would take it as a request to stop the current
    // sound.
    if (!name) return 0;
    // SND_SYNC makes the call return only after the sound has finished, so the script waits for
    // it.
    return static_cast<std::int16_t>(merok::user::sndPlaySound(name, merok::user::SND_SYNC));
}

// This and the neighbouring create, destroy and focus entries do nothing, whatever the reference;
// of the group only ANYOBJADTGETADTADDR does real work.
std::int16_t ANYOBJADTCREATENEW(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                std::int16_t, std::int16_t) {
    return 0;
}
void ANYOBJADTAUTHORCREATE(std::uint32_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                           std::int16_t) {}
void ANYOBJADTDESTROY(std::uint32_t) {}
void ANYOBJADTSETFOCUS(std::uint32_t) {}
std::int32_t ANYOBJADTGETADTADDR(std::uint32_t reference) {
    return OBJADTGETADTADDR(reference);
}
}

namespace merok::adt {
namespace {

// A DDE method on a live object through the DDE module; a class reference hands the method to
// the designer without touching its pending byte.
template <typename Call, typename... Args>
std::int16_t DdeMethod(std::uint32_t reference, Call call,
                       std::int16_t (*self)(std::uint32_t, Args...), Args... args) {
    // The argument types are deduced both from self and from the values passed, so they must match
    // exactly for a call to compile.
    return RunObjectMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t { return call(&o); }, self, args...);
}

}  // namespace
}  // namespace merok::adt

extern "C" {

std::int16_t OBJADTDDECLIENTLINKREQUEST(std::uint32_t reference) {
    return DdeMethod(reference, LinkOleDdeRequest, &OBJADTDDECLIENTLINKREQUEST);
}

std::int16_t OBJADTDDECLIENTLINKEXECUTE(std::uint32_t reference, const char* command) {
    // DdeMethod calls with the object alone, so the command has to be captured in the lambda; it
    // is also passed separately for handing the call on.
    return DdeMethod(
        reference, [command](ScreenObjectRecord* o) { return LinkOleDdeExecute(o, command); },
        &OBJADTDDECLIENTLINKEXECUTE, command);
}

std::int16_t OBJADTDDECLIENTLINKPOKE(std::uint32_t reference) {
    return DdeMethod(reference, LinkOleDdePoke, &OBJADTDDECLIENTLINKPOKE);
}

std::int16_t OBJADTDDEUSEDATA(std::uint32_t reference) {
    return DdeMethod(reference, LinkOleDdeUseData, &OBJADTDDEUSEDATA);
}

std::int16_t OBJADTSETPROPERTYDATA(std::uint32_t reference, const char* link) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // The screen is marked only after the link data was accepted, so a refused link leaves
            // it unchanged.
            if (!LinkOleSetLinkData(&o, link)) return -1;
            MarkScreenModified(o);
            return 0;
        },
        &OBJADTSETPROPERTYDATA, link);
}
}

extern "C" std::int16_t OBJADTFONTSELECT(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            namespace user = merok::user;
            // The screen's faces on a device of the call's own.
            const auto dc = user::GetDC(user::HWND{});
            Device device;
            device.font_list = _QLFONTCREATELIST(nullptr, dc);
            // The device context is needed only to build the list and is released before the null
            // test, so it goes back on both paths.
            user::ReleaseDC(user::HWND{}, dc);
            if (!device.font_list) return -1;
            // An object without a font starts the dialog at System, and one without a positive
            // size at 10 points.
            const std::string face = o.font_name.empty() ? "System" : o.font_name;
            const auto size = static_cast<std::uint16_t>(o.font_size > 0 ? o.font_size : 10);
            // The object's font is added to the list first, so the dialog has an entry to open on.
            const std::uint32_t current = QLFONTADD(&device, face.c_str(), size, o.font_style);
            std::uint8_t cancelled = 0;
            const std::uint32_t owner = o.window ? o.window : (o.screen ? o.screen->window : 0);
            const std::uint32_t chosen =
                QLFONTSELECT(user::HWND{owner}, &device, current, 1, &cancelled);
            // Name, style and size are read out before the list is destroyed, because the chosen
            // font is an entry of that list.
            char name[kFontFaceNameSize] = {};
            QLFONTGETFACENAME(chosen, &device, name);
            const std::uint16_t style =
                FontStyleBits(QLFONTISBOLD(chosen), QLFONTISITALIC(chosen),
                              QLFONTISUNDERLINE(chosen), QLFONTISSTRIKEOUT(chosen));
            const auto points = static_cast<std::int16_t>(QLFONTGETSIZE(chosen));
            _QLFONTDESTROYLIST(device.font_list);
            // Cancelling is tested only after the list is freed, so that path needs no cleanup of
            // its own. Without an owner window the choice is not applied either.
            if (cancelled || !owner) return -1;
            DrawSetObjectFont(&o, name, points, style);
            MarkScreenModified(o);
            return 0;
        },
        &OBJADTFONTSELECT);
}

namespace merok::adt {
namespace {

// A new object of the cell's type placed on the screen at (x, y) with the size, realised when
// the screen runs; null for a negative size, a cell that holds an object or a type New cannot
// make.
ScreenObjectRecord* PlaceNew(AdtCell& cell, ScreenRecord* screen, bool convert, std::int16_t x,
                             std::int16_t y, std::int16_t width, std::int16_t height,
                             std::int16_t visible) {
    // The reference is not bound here, only its type is read; what becomes of the new object is
    // left to the caller.
    const std::uint16_t type = cell.class_word & 0x7F;
    if (!screen || LiveObject(cell) || !CanCreate(type, width, height)) return nullptr;
    ScreenObjectRecord* o = DrawCreateObject(type, screen, nullptr, ClassNameForType(type));
    if (!o) return nullptr;
    o->run_time_object = screen->mode == kScreenRun ? 1 : 0;
    merok::kernel::RECT r{x, y, x + width, y + height};
    // Only OBJADTCREATENEW asks for conversion; OBJADTAUTHORCREATE has its numbers taken as pixels
    // even on a screen scaled in twips.
    if (convert && screen->scale_twips) {
        o->twips = r;
        r = {UtilTwipsToPixelsX(x), UtilTwipsToPixelsY(y),
             UtilTwipsToPixelsX(x) + UtilTwipsToPixelsX(width),
             UtilTwipsToPixelsY(y) + UtilTwipsToPixelsY(height)};
    }
    o->rect = r;
    o->visible = visible ? 1 : 0;
    ScreenAddObject(screen, o, nullptr);
    // Realising comes after adding, and when it fails the object is taken off the screen again, so
    // null means that nothing was left behind.
    if (screen->mode == kScreenRun && ScreenRealizeObject(o) != 0) {
        ScreenRemoveObject(o);
        return nullptr;
    }
    return o;
}

}  // namespace
}  // namespace merok::adt

extern "C" {

std::int16_t OBJADTCREATENEW(std::uint32_t reference, std::int16_t x, std::int16_t y,
                             std::int16_t width, std::int16_t height, std::int16_t visible) {
    try {
        AdtCell* cell = FindCell(reference);
        if (!cell) return -1;
        // The object goes on the reference's own screen; if that is no longer valid, PlaceNew gets
        // null and refuses.
        ScreenObjectRecord* o =
            PlaceNew(*cell, ValidOwner(*cell), true, x, y, width, height, visible);
        if (!o || !SetCellObject(*cell, o)) return -1;
        return 0;
    } catch (...) {
        return -1;
    }
}

std::int32_t OBJADTAUTHORCREATE(std::uint32_t reference, std::int16_t x, std::int16_t y,
                                std::int16_t width, std::int16_t height, std::int16_t visible) {
    try {
        AdtCell* cell = FindCell(reference);
        if (!cell) return 0;
        ScreenObjectRecord* o =
            PlaceNew(*cell, UtilGetDesignScreen(), false, x, y, width, height, visible);
        if (!o) {
            // A reference that already holds an object always lands here, as PlaceNew refuses it,
            // and it gets the existing object's key. 0 is left for a real failure.
            ScreenObjectRecord* held = LiveObject(*cell);
            return held ? static_cast<std::int32_t>(ScrnObjectKey(held)) : 0;
        }
        o->run_time_object = 0;  // placed at design time
        // The object is answered by its key and the cell is not bound to it, unlike in
        // OBJADTCREATENEW.
        return static_cast<std::int32_t>(ScrnObjectKey(o));
    } catch (...) {
        return 0;
    }
}

void OBJADTDESTROY(std::uint32_t reference) {
    try {
        AdtCell* cell = FindCell(reference);
        ScreenObjectRecord* o = cell ? LiveObject(*cell) : nullptr;
        if (!o) return;
        // The reference stays, empty, with the object's type.
        DrawUnlinkObjectCell(o, &cell->base);
        // The cell is cleared before the object is removed, so it never points at a removed one,
        // and the type is still read from the object while it is there.
        cell->base.object = nullptr;
        cell->object_key = 0;
        // Only the type's seven bits are kept. They are what the create methods read, so the
        // emptied reference can be used to make a new object of the same type.
        cell->class_word = static_cast<std::uint16_t>(o->type & 0x7F);
        ScreenRemoveObject(o);
    } catch (...) {
    }
}

std::uint16_t OBJADTGETCLASSNAME(ScreenObjectRecord* object, char** variable) {
    if (!variable) return 0;
    // A null object assigns the empty text and still answers 1; 0 means only that there was no
    // variable to write to.
    UtilStringAssign(variable, object ? ClassNameForType(object->type) : "");
    return 1;
}
}
