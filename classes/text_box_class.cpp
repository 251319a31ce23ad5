// The TextBox class: the edit control's style as switches (every change restyles the control
// and keeps its text and password character), its modified state and lines, and the edit
// methods, with 1-based lines and character positions.
#include <array>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "classes/item_list_classes.h"
#include "classes/item_lists.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/window_helpers.h"

namespace merok::adt {
namespace {

namespace user = merok::user;

// Serves the properties and methods of a text box by changing style bits on its record and by
// sending edit messages to its live control. EFADTGET and EFADTSET pass kOwn, the table that names
// GetOwn, SetOwn and the text property, to the shared property routines. Setters that change the
// style work out a new style word and go through RestyleKeepingText, which carries the control's
// text and password character over. Each method hands a lambda to RunObjectMethod, and that lambda
// receives the object record. Lines and characters count from 1 for the caller and from 0 in the
// messages, so values shift by one on the way in and out.
enum : std::uint16_t {
    kIdJustify = 5,
    kIdLineStyle = 7,
    kIdSwitches = 400,
    kIdModified = 401,
    kIdPasswordChar = 402,
    kIdLineCount = 403,
    kIdMultiLine = 404,
    kIdFilter = 405,
    kIdVerticalScroll = 407,
    kIdHorizontalScroll = 408,
    kIdAutoHScroll = 409,
    kIdAutoVScroll = 410,
    kIdReadOnly = 411,
    kIdWantReturn = 412,
    kIdShowSelection = 413,
    kIdOemConvert = 414,
};

// The two values the line style property accepts: 0 stands for WS_BORDER being set and 5 for it
// being clear.
constexpr std::int16_t kLineBordered = 0, kLineNone = 5;
// LineText reports this code when the control knows no such line, and the next one when the line
// buffer can't be allocated.
constexpr std::uint16_t kErrNoLine = 5061;
constexpr std::uint16_t kErrNoMemory = 5007;
constexpr std::uint32_t kExtraGetLine = 2043;

// Switch bit k - 1 stands for entry k; entry 0 is the base every switch set starts from.
constexpr std::array<std::uint32_t, 17> kStyleTable = {
    0x44000000,          user::ES_AUTOHSCROLL, user::ES_AUTOVSCROLL, user::ES_LOWERCASE,
    user::ES_UPPERCASE,  user::WS_BORDER,      user::WS_VSCROLL,     user::WS_HSCROLL,
    user::ES_MULTILINE,  user::ES_PASSWORD,    user::ES_READONLY,    user::ES_WANTRETURN,
    user::ES_NOHIDESEL,  user::ES_OEMCONVERT,  0,                    user::ES_CENTER,
    user::ES_RIGHT,
};

// The style bit of each Boolean style property.
std::uint32_t StyleBitOf(std::uint16_t id) {
    // Ids without a style bit of their own give 0. GetOwn and SetOwn come here from their default
    // branches, after the ids that need special handling.
    switch (id) {
        case kIdMultiLine:
            return user::ES_MULTILINE;
        case kIdVerticalScroll:
            return user::WS_VSCROLL;
        case kIdHorizontalScroll:
            return user::WS_HSCROLL;
        case kIdAutoHScroll:
            return user::ES_AUTOHSCROLL;
        case kIdAutoVScroll:
            return user::ES_AUTOVSCROLL;
        case kIdReadOnly:
            return user::ES_READONLY;
        case kIdWantReturn:
            return user::ES_WANTRETURN;
        case kIdShowSelection:
            return user::ES_NOHIDESEL;
        case kIdOemConvert:
            return user::ES_OEMCONVERT;
        default:
            return 0;
    }
}

// The text the live control holds, which can differ from o.text once the user has typed. An object
// without a window gives an empty string.
std::string WindowText(const ScreenObjectRecord& o) {
    if (!o.window) return {};
    const user::HWND w{o.window};
    // One byte more than the reported length leaves room for the end byte. For "abc" the buffer
    // has 4 bytes, GetWindowText returns 3, and the resize drops the end byte again.
    std::string text(static_cast<std::size_t>(user::GetWindowTextLength(w)) + 1, '\0');
    text.resize(static_cast<std::size_t>(user::GetWindowText(w, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The control takes the new style with the text it holds now and its password character. The
// object's own text is put back afterwards, except when the style change fails: it then keeps
// the control's text.
std::int16_t RestyleKeepingText(ScreenObjectRecord& o, std::uint32_t style) {
    // The object's text is moved aside so that o.text can carry the control's current text through
    // Restyle.
    std::string kept = std::move(o.text);
    o.text = WindowText(o);
    // This must be asked before Restyle, as the answer is what gets sent to the restyled control
    // below.
    const std::intptr_t password = SendToControl(o, user::EM_GETPASSWORDCHAR);
    if (const std::int16_t r = Restyle(o, style)) return r;
    // A 0 means the control had no password character, so nothing is sent.
    if (password) SendToControl(o, user::EM_SETPASSWORDCHAR, static_cast<std::uint8_t>(password));
    o.text = std::move(kept);
    return 0;
}

// Before a selection or a line is read of a hidden control, it takes the object's rectangle.
void PlaceHidden(const ScreenObjectRecord& o) {
    // A visible control is already in place, and without a window there is nothing to move.
    if (!o.window || user::IsWindowVisible(user::HWND{o.window})) return;
    WINMOVEWINDOW(user::HWND{o.window}, &o.rect, 0);
}

// Most readings come from the style word in the record. Only the modified state and the line count
// ask the control. Yes and no are given as -1 and 0.
std::int32_t GetOwn(ScreenObjectRecord& o, std::uint16_t id) {
    const std::uint32_t style = o.style;
    switch (id) {
        case kIdSwitches: {
            std::uint16_t switches = 0;
            // Entry 0 is the base and has no switch. An entry of 0 must be skipped, because the
            // mask test would hold for any style and report its switch as on. A multiline box with
            // a vertical scroll bar matches entries 8 and 6, which gives bits 7 and 5, or 160.
            for (std::size_t k = 1; k < kStyleTable.size(); ++k)
                if (kStyleTable[k] && (style & kStyleTable[k]) == kStyleTable[k])
                    switches |= static_cast<std::uint16_t>(1u << (k - 1));
            // The set is read as a signed 16-bit number, so a right-aligned box, whose switch is
            // bit 15, gives a negative value.
            return static_cast<std::int16_t>(switches);
        }
        case kIdModified:
            return SendToControl(o, user::EM_GETMODIFY) ? -1 : 0;
        case kIdLineCount:
            return static_cast<std::int16_t>(SendToControl(o, user::EM_GETLINECOUNT));
        case kIdFilter:
            // Lowercase is tested first and wins if both bits are set. Neither bit reads as 0.
            if (style & user::ES_LOWERCASE) return 1;
            return (style & user::ES_UPPERCASE) ? 2 : 0;
        case kIdJustify:
            // Centre is tested first: 1 is centre, 2 is right, and 0 is left, which has no bit of
            // its own here.
            if (style & user::ES_CENTER) return 1;
            return (style & user::ES_RIGHT) ? 2 : 0;
        case kIdLineStyle:
            return (style & user::WS_BORDER) ? kLineBordered : kLineNone;
        default:
            return BitReading(style, StyleBitOf(id));
    }
}

// Justify is set as for every object; the edit control then aligns its text by the
// horizontal placement (bits 2-3 of the code: 0 centre, 1 left, 2 right), so that it shows it
// and Justify reads it back from the style.
void AlignToJustify(ScreenObjectRecord& o) {
    // A justify code of 8 is binary 1000, so the two bits give 2 and the text goes right. Code 4
    // gives 1 and leaves both style bits clear, which is left.
    const std::uint32_t horizontal = (o.justify >> 2) & 0x3;
    std::uint32_t style = o.style & ~(user::ES_CENTER | user::ES_RIGHT);
    if (horizontal == 0) style |= user::ES_CENTER;
    if (horizontal == 2) style |= user::ES_RIGHT;
    // The control is restyled only if the alignment really changes.
    if (style != o.style) RestyleKeepingText(o, style);
}

// Applies one property value. It returns 0 on success or an error code, and style changes share
// the restyle helper below.
std::uint16_t SetOwn(std::uint32_t reference, ScreenObjectRecord& o, std::uint16_t id,
                     const PropertyValue& v) {
    // Only the low 16 bits count, read as signed, so 0xFFFF becomes -1.
    const std::int32_t value = static_cast<std::int16_t>(v.integer);
    // Whatever code a failed restyle gives, the caller sees kErrItemListValue.
    auto restyle = [&](std::uint32_t style) -> std::uint16_t {
        return RestyleKeepingText(o, style) ? kErrItemListValue : 0;
    };
    switch (id) {
        case kIdJustify: {
            // OBJADTSET takes a pointer it may write through, so it gets a copy of the constant
            // value. It has to run before AlignToJustify, which works from o.justify.
            PropertyValue common = v;
            OBJADTSET(reference, id, &common);
            AlignToJustify(o);
            return 0;
        }
        case kIdSwitches: {
            // The style is built anew from the base and not from o.style, so bits outside the
            // table are dropped. A value of 160 gives the base with WS_VSCROLL and ES_MULTILINE.
            // The cast back to unsigned lets a negative value still name bit 15.
            std::uint32_t style = kStyleTable[0];
            for (std::size_t k = 1; k < kStyleTable.size(); ++k)
                if (static_cast<std::uint16_t>(value) & (1u << (k - 1))) style |= kStyleTable[k];
            return restyle(style);
        }
        case kIdModified:
            SendToControl(o, user::EM_SETMODIFY, static_cast<std::uint16_t>(value));
            return 0;
        case kIdPasswordChar: {
            // Only the first byte of the text is used. Null or empty text gives 0, which takes the
            // password character away.
            const auto c = static_cast<std::uint8_t>(v.text && v.length ? v.text[0] : 0);
            o.password_char = c;
            // The character goes to the control before the restyle, because RestyleKeepingText
            // asks the control for it and sends that answer again afterwards. In the other order
            // the old character would be carried over.
            SendToControl(o, user::EM_SETPASSWORDCHAR, c);
            if (const std::uint16_t code = restyle(WithBits(o.style, user::ES_PASSWORD, c != 0)))
                return code;
            DrawRepaintObject(&o);
            return 0;
        }
        case kIdFilter: {
            // 0 is no filter, 1 lowercase and 2 uppercase. Other values are refused before the
            // style is touched.
            if (value < 0 || value > 2) return kErrItemListValue;
            // Both case bits are cleared first, so the two are never set together by this
            // property.
            std::uint32_t style = o.style & ~(user::ES_LOWERCASE | user::ES_UPPERCASE);
            if (value == 1) style |= user::ES_LOWERCASE;
            if (value == 2) style |= user::ES_UPPERCASE;
            return restyle(style);
        }
        case kIdLineStyle:
            // Values between the two, such as 1, are refused and leave the border as it was.
            if (value != kLineBordered && value != kLineNone) return kErrItemListValue;
            return restyle(WithBits(o.style, user::WS_BORDER, value == kLineBordered));
        case kIdLineCount:
            return 0;  // read only
        default:
            // The Boolean style properties end here. Any nonzero value turns the bit on, so 1
            // works as well as -1.
            return restyle(WithBits(o.style, StyleBitOf(id), value != 0));
    }
}

// Accepts ids 5 and 7 and the range 400 to 414 without 406, which has no case in this class. A new
// property needs its id admitted here as well as handled in GetOwn and SetOwn.
bool IsOwn(std::uint16_t id, bool) {
    if (id == kIdLineStyle || id == kIdJustify) return true;
    return id >= kIdSwitches && id <= kIdOemConvert && id != 406;
}

// The password character as a string of one byte, or an empty string when the stored character is
// 0.
std::string PasswordText(ScreenObjectRecord& o) {
    return o.password_char ? std::string(1, static_cast<char>(o.password_char)) : std::string();
}

// Besides the three functions, the table names the one property read as text and the function that
// supplies it.
const OwnProperties kOwn{&IsOwn, &GetOwn, &SetOwn, kIdPasswordChar, &PasswordText};
// Constructing this object at program start registers the two entry points for text boxes, so
// nothing else has to refer to it by name.
const PropertyOperationsRegistrar kRegistered({kObjectTextBox}, &EFADTGET, &EFADTSET);

// Both failures of LineText are reported as method errors with the same extra number; only the
// code differs.
void ReportLineError(ScreenObjectRecord& o, std::uint16_t code) {
    LangReportError(nullptr, &o, 2, 0, 0, kLangFlagMethod, kExtraGetLine, code, "", nullptr);
}

// GetLine on the live control: the buffer holds the line's length and the end byte (at least
// the size word EM_GETLINE reads), and the text ends within it.
const char* LineText(ScreenObjectRecord& o, std::int16_t line) {
    PlaceHidden(o);
    // EM_LINEINDEX turns the line number into the index of the line's first character, and a
    // negative answer means there is no such line.
    const std::intptr_t index = SendToControl(o, user::EM_LINEINDEX, ZeroBased(line));
    if (index < 0) {
        ReportLineError(o, kErrNoLine);
        return "";
    }
    // EM_LINELENGTH expects a character index, not a line number, hence the index found above.
    const std::intptr_t length =
        SendToControl(o, user::EM_LINELENGTH, static_cast<std::uint16_t>(index));
    // An empty line needs 1 byte for its end but 2 for the size word, so the buffer has 2. A line
    // of 10 characters gets 11.
    const std::size_t size =
        std::max<std::size_t>(2, static_cast<std::size_t>(std::max<std::intptr_t>(length, 0)) + 1);
    std::string buffer;
    // The allocation failure is turned into a reported error here, so that it doesn't leave
    // through the extern "C" function that called.
    try {
        buffer.assign(size, '\0');
    } catch (const std::bad_alloc&) {
        ReportLineError(o, kErrNoMemory);
        return "";
    }
    // EM_GETLINE reads the buffer's capacity from its first two bytes, low byte first. A size of
    // 300 is stored as 0x2C, 0x01.
    buffer[0] = static_cast<char>(size & 0xFF);
    buffer[1] = static_cast<char>(size >> 8);
    const std::intptr_t got = SendToControl(o, user::EM_GETLINE, ZeroBased(line),
                                            reinterpret_cast<std::intptr_t>(buffer.data()));
    // EM_GETLINE adds no end byte, so the string is cut to the count it returns. A negative count
    // becomes 0, and the count can't go past size - 1.
    buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<std::intptr_t>(got, 0)), size - 1));
    // The local buffer ends with this function, so the text is handed to KeepText and its pointer
    // is returned.
    return KeepText(std::move(buffer));
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;
namespace user = merok::user;

extern "C" {

std::uint16_t EFADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return GetClassProperty(kOwn, &EFADTGET, reference, id, value);
}

std::uint16_t EFADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return SetClassProperty(kOwn, &EFADTSET, reference, id, value);
}

// The control's nonzero answer becomes -1. Like the other methods here that only ask for
// something, it passes 1 as the second argument; those that change the control mostly pass 0.
std::int16_t EFADTCANUNDO(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 1, std::int16_t{0},
        [](ScreenObjectRecord& o) -> std::int16_t {
            return SendToControl(o, user::EM_CANUNDO) ? -1 : 0;
        },
        &EFADTCANUNDO);
}

// EM_UNDO answers 0 when it fails, which is turned into -1, and success into 0. The design is
// marked modified before the outcome is known.
std::int16_t EFADTUNDO(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [](ScreenObjectRecord& o) -> std::int16_t {
            MarkDesignModified(o);
            return SendToControl(o, user::EM_UNDO) == 0 ? -1 : 0;
        },
        &EFADTUNDO);
}

std::int16_t EFADTEMPTYUNDO(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [](ScreenObjectRecord& o) -> std::int16_t {
            SendToControl(o, user::EM_EMPTYUNDOBUFFER);
            MarkDesignModified(o);
            return 0;
        },
        &EFADTEMPTYUNDO);
}

// The control counts lines from 0, so a box that isn't scrolled gives 1.
std::int16_t EFADTGETFIRSTVISIBLELINE(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [](ScreenObjectRecord& o) {
            return static_cast<std::int16_t>(SendToControl(o, user::EM_GETFIRSTVISIBLELINE) + 1);
        },
        &EFADTGETFIRSTVISIBLELINE);
}

std::int16_t EFADTLINECOUNT(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [](ScreenObjectRecord& o) {
            return static_cast<std::int16_t>(SendToControl(o, user::EM_GETLINECOUNT));
        },
        &EFADTLINECOUNT);
}

// EM_GETSEL packs the start into the low word and the end into the high word. The end is the
// position after the last selected character: with the first three selected the control gives 0
// and 3, and the caller gets 1 and 4. Either pointer may be null.
std::int16_t EFADTGETCHARSEL(std::uint32_t reference, std::int16_t* start, std::int16_t* end) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            const auto sel = static_cast<std::uint32_t>(SendToControl(o, user::EM_GETSEL));
            if (start) *start = static_cast<std::int16_t>((sel & 0xFFFF) + 1);
            if (end) *end = static_cast<std::int16_t>((sel >> 16) + 1);
            return 0;
        },
        &EFADTGETCHARSEL, start, end);
}

std::int16_t EFADTSETCHARSEL(std::uint32_t reference, std::int16_t start, std::int16_t end) {
    // Negative positions are refused before the object is looked up.
    if (start < 0 || end < 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            PlaceHidden(o);
            // An end of 0 after the first character selects to the end.
            const std::int16_t last = end == 0 && start > 1 ? -2 : static_cast<std::int16_t>(end - 1);
            // A start of 2 and an end of 5 go out as 1 in the low word and 4 in the high word,
            // which matches what EFADTGETCHARSEL reports.
            const auto range = user::MAKELONG(static_cast<user::WORD>(start - 1),
                                              static_cast<user::WORD>(last));
            return SendToControl(o, user::EM_SETSEL, 0, range) == 0 ? -1 : 0;
        },
        &EFADTSETCHARSEL, start, end);
}

// Gives the formatting rectangle in the screen's unit, twips or pixels. Without a screen it is in
// pixels. Null pointers are skipped.
std::int16_t EFADTGETRECT(std::uint32_t reference, std::int16_t* left, std::int16_t* top,
                          std::int16_t* right, std::int16_t* bottom) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            user::RECT r{};
            SendToControl(o, user::EM_GETRECT, 0, reinterpret_cast<std::intptr_t>(&r));
            const bool twips = o.screen && o.screen->scale_twips;
            // Left and right go with the horizontal resolution, top and bottom the vertical.
            auto x = [&](std::int32_t p) {
                // The shift to counting from 1 is made in pixels, before any conversion; one added
                // after it would be a single twip.
                const auto pixels = static_cast<std::int16_t>(p + 1);
                return static_cast<std::int16_t>(twips ? UtilPixelsToTwipsX(pixels) : pixels);
            };
            auto y = [&](std::int32_t p) {
                const auto pixels = static_cast<std::int16_t>(p + 1);
                return static_cast<std::int16_t>(twips ? UtilPixelsToTwipsY(pixels) : pixels);
            };
            if (left) *left = x(r.left);
            if (top) *top = y(r.top);
            if (right) *right = x(r.right);
            if (bottom) *bottom = y(r.bottom);
            return 0;
        },
        &EFADTGETRECT, left, top, right, bottom);
}

std::int16_t EFADTSETRECT(std::uint32_t reference, std::int16_t left, std::int16_t top,
                          std::int16_t right, std::int16_t bottom) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // Undoes the shift of 1, so 1, 1, 101, 51 reaches the control as 0, 0, 100, 50.
            const user::RECT r{left - 1, top - 1, right - 1, bottom - 1};
            SendToControl(o, user::EM_SETRECT, 0, reinterpret_cast<std::intptr_t>(&r));
            MarkDesignModified(o);
            return 0;
        },
        &EFADTSETRECT, left, top, right, bottom);
}

std::int16_t EFADTLIMITTEXT(std::uint32_t reference, std::int32_t limit) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // The value sent to the control is also kept in the record, so the two hold the same
            // limit.
            const std::uint32_t sent = TextLimitValue(limit);
            SendToControl(o, user::EM_LIMITTEXT, sent);
            o.text_limit = sent;
            return 0;
        },
        &EFADTLIMITTEXT, limit);
}

std::int16_t EFADTFMTLINES(std::uint32_t reference, std::int16_t flag) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            SendToControl(o, user::EM_FMTLINES, static_cast<std::uint16_t>(flag));
            return 0;
        },
        &EFADTFMTLINES, flag);
}

// LineText reports its own errors and returns an empty string for them, so the caller gets a
// string and not null.
const char* EFADTGETLINE(std::uint32_t reference, std::int16_t line) {
    return RunObjectMethod(
        reference, 1, static_cast<const char*>(""),
        [&](ScreenObjectRecord& o) { return LineText(o, line); }, &EFADTGETLINE, line);
}

std::int16_t EFADTLINEFROMCHAR(std::uint32_t reference, std::int16_t position) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) {
            return static_cast<std::int16_t>(
                SendToControl(o, user::EM_LINEFROMCHAR, ZeroBased(position)) + 1);
        },
        &EFADTLINEFROMCHAR, position);
}

std::int16_t EFADTLINEINDEX(std::uint32_t reference, std::int16_t line) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) {
            return static_cast<std::int16_t>(SendToControl(o, user::EM_LINEINDEX, ZeroBased(line)) +
                                             1);
        },
        &EFADTLINEINDEX, line);
}

std::int16_t EFADTLINELENGTH(std::uint32_t reference, std::int16_t line) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            const std::intptr_t index = SendToControl(o, user::EM_LINEINDEX, ZeroBased(line));
            // Without this test a missing line's -1 would be cast to 65535 and sent as a character
            // index.
            if (index == -1) return 0;
            return static_cast<std::int16_t>(
                SendToControl(o, user::EM_LINELENGTH, static_cast<std::uint16_t>(index)));
        },
        &EFADTLINELENGTH, line);
}

std::int16_t EFADTLINESCROLL(std::uint32_t reference, std::int16_t lines, std::int16_t characters) {
    return RunObjectMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // Lines go in the low word and characters in the high word. A negative amount keeps
            // its bit pattern, so -1 travels as 0xFFFF.
            const auto amount = user::MAKELONG(static_cast<user::WORD>(lines),
                                               static_cast<user::WORD>(characters));
            return SendToControl(o, user::EM_LINESCROLL, 0, amount) == 0 ? -1 : 0;
        },
        &EFADTLINESCROLL, lines, characters);
}

std::int16_t EFADTREPLACESEL(std::uint32_t reference, const char* text) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // Null is sent as an empty string, which deletes the selection.
            SendText(o, user::EM_REPLACESEL, 0, text ? text : "");
            return 0;
        },
        &EFADTREPLACESEL, text);
}

std::int16_t EFADTSETTABSTOPS(std::uint32_t reference, const ZSIARRAYREF* stops) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) { return SetTabStops(o, stops, user::EM_SETTABSTOPS); },
        &EFADTSETTABSTOPS, stops);
}

}  // extern "C"
