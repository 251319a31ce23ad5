/*
 * Turns values into the text that PRINT # and WRITE # put out, and measures or reads an open file
 * through callables the caller supplies. The item functions choose a form by the slot's type and
 * leave the conversion to TextOf or DateToText, which work on a copy so that the caller's slot is
 * not changed. WriteLineText joins the items of WriteItemText into a finished line. No state is
 * kept between calls, and failures are raised as run-time errors.
 */
#include "script/runtime/files/file_items.h"

#include "script/core/script_error.h"
#include "script/core/values/conversions.h"
#include "script/core/values/library_strings.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/format/format_engine.h"

namespace merok::script {

namespace {

inline constexpr std::uint16_t kStrNullText = 500;

// The conversion replaces the slot's content, hence the copy. The reference added for a STRING
// pairs with the release at the end; without it the item would lose a reference it still counts
// on.
std::string TextOf(ValueSession& s, const ValueSlot& item) {
    ValueSlot copy = item;
    if (copy.type == VtString) AddRefString(s, copy.v.str);
    ToText(s, &copy);
    // The text is copied out before the release, which may free the string behind it.
    std::string text(SlotText(s, copy));
    ReleaseSlotString(s, copy);
    return text;
}

}  // namespace

std::string PrintItemText(ValueSession& s, const ValueSlot& item) {
    switch (item.type) {
        case VtEmpty:
            return std::string();
        case VtNull:
            return std::string(LibraryString(kStrNullText));
        case VtString:
        case VtDate:
            return TextOf(s, item);
        default: {
            std::string t = TextOf(s, item);
            // The number 5 becomes " 5 " and -5 becomes "-5 ".
            if (t.empty() || (t[0] != '-' && t[0] != '+')) t.insert(0, 1, ' ');
            return t + ' ';
        }
    }
}

std::uint16_t NextPrintZone(std::uint16_t column) {
    // The division drops the remainder: columns 1 and 13 go to 14, and column 14 goes on to 28.
    return static_cast<std::uint16_t>((column / 14 + 1) * 14);
}

std::string WriteItemText(ValueSession& s, const ValueSlot& item) {
    switch (item.type) {
        case VtEmpty:
            return std::string();
        case VtNull:
            return std::string(LibraryString(kStrNullText));
        case VtString:
            return '"' + TextOf(s, item) + '"';
        case VtDate: {
            const double v = item.v.f64;
            // Days are the whole part of the serial and the time is its fraction: 2.0 is written
            // as a date, 0.25 as a time, and 2.25 as both.
            const bool day = static_cast<std::int64_t>(v) != 0,
                       time = v != static_cast<double>(static_cast<std::int64_t>(v));
            if (!day && !time) return "#";
            ValueSlot copy = item;
            DateToText(s,
                       day && time ? "\\#yyyy-mm-dd hh:mm:ss\\#"
                       : day       ? "\\#yyyy-mm-dd\\#"
                                   : "\\#hh:mm:ss\\#",
                       copy);
            std::string text(SlotText(s, copy));
            ReleaseSlotString(s, copy);
            return text;
        }
        default:
            return TextOf(s, item);
    }
}

std::string WriteLineText(ValueSession& s, const std::vector<ValueSlot>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // EMPTY adds no text but keeps its comma, so 1, EMPTY, 2 gives 1,,2. With no items the
        // line is just the CRLF.
        if (i) line += ',';
        line += WriteItemText(s, items[i]);
    }
    return line + "\r\n";
}

std::int32_t LengthOfOpenFile(const FileSeek& seek) {
    // Only the high word tells a failure from a position.
    auto failed = [](std::uint32_t r) { return (r >> 16) == 0xFFFF; };
    const std::uint32_t here = seek(0, 1);
    if (failed(here)) RaiseRunError(kErrInternal);
    const std::uint32_t end = seek(0, 2);
    const std::uint32_t back = seek(static_cast<std::int32_t>(here), 0);
    // The end seek is checked only now, so that the old position is restored even when that seek
    // failed.
    if (failed(end) || failed(back)) RaiseRunError(kErrInternal);
    return static_cast<std::int32_t>(end);
}

std::string InputFromFile(std::int32_t count, std::uint8_t mode, const FileRead& read) {
    // The upper bound also makes sure that the cast to 16 bits below loses nothing.
    if (count < 0 || count > 65534) RaiseRunError(kErrIllegalCall);
    if (mode != FileInput && mode != FileBinary) RaiseRunError(kErrIllegalForFileMode);
    if (count == 0) return std::string();
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const std::uint16_t got = read(bytes.data(), static_cast<std::uint16_t>(count));
    if (got != count) RaiseRunError(kErrInputPastEnd);  // fewer bytes, or a failure code
    // Ctrl-Z ends the text of a sequential file; in a BINARY file it is a byte like any other.
    if (mode == FileInput && bytes.find('\x1a') != std::string::npos)
        RaiseRunError(kErrInputPastEnd);
    return bytes;
}

}  // namespace merok::script
