/*
 * Holds the master list of built-ins and answers lookups by index from it. The position of a row
 * in the list is its index, so the descriptor, keyword and routine of a built-in agree because
 * they come from the same row. Names and routines are read straight from the rows, while
 * descriptors and argument words are packed once into a DescriptorTable on first use. Both tables
 * are function-local statics that nothing changes afterwards, so the views handed out stay valid
 * until the program's statics are destroyed.
 */
#include "script/core/builtin_table.h"

#include <array>
#include <vector>

#include "script/core/builtin_routines.h"

namespace merok::script {

namespace {

// Argument words: type in the low nibble, flags above it; the high byte is 8 for values,
// 0 for a variable written in place (LSET, RSET, Mid statement) or an array (LBOUND,
// UBOUND), 1 for any variable or value (LEN).
constexpr std::uint16_t V = 0x0800 | ArgVariant, I = 0x0800 | ArgInteger, L = 0x0800 | ArgLong,
                        S = 0x0800 | ArgSingle, D = 0x0800 | ArgDouble, T = 0x0800 | ArgString,
                        O = kArgOptional, VT = T | kArgVariantOrString, Target = ArgString,
                        Array = ArgArray, Any = 0x0100 | ArgVariant, Cmp = I | O | kArgCompareMode;

// One built-in before packing. DescriptorTable reads only flags and words, so the flags decide
// whether the first word counts as a result. ACOS has two words and the result flag, giving one
// argument slot; LSET has two words and no flag, giving two.
struct Row {
    const char* name;
    std::uint8_t flags;
    std::vector<std::uint16_t> words;  // a function's result word first, then the arguments
    // Null where there is nothing to call, as in both YIELD rows; a caller has to test for it
    // before calling.
    BuiltinProc routine;
};

// FC is 0x81, the result bit plus the carried bit.
constexpr std::uint8_t F = kBuiltinHasResult, FC = kBuiltinHasResult | kBuiltinCarried;

// Inserting, removing or moving a row shifts the index of those after it, and kBuiltinEntries must
// match the row count. A keyword can occur twice, once as a statement and once as a function: DATE
// is 2 and 61, so a search by name must also check the result flag. Rows from BIN (58) on have VT,
// 0x0826, as their result word.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"ACTIVATEAPP", 0, {T}, BuiltinActivateApp},
        {"BEEP", 0, {}, BuiltinBeep},
        {"DATE", 0, {T}, BuiltinDateStatement},
        {"YIELD", 0, {}, nullptr},
        {"LSET", 0, {Target, T}, BuiltinLSet},
        {"MID", 0, {Target, L, L | O, T}, BuiltinMidStatement},
        {"MIDB", 0, {Target, L, L | O, T}, BuiltinMidStatement},
        {"MESSAGEBOX", 0, {T, I | O, T | O}, BuiltinMessageBoxStatement},
        {"RANDOMIZE", 0, {S | O}, BuiltinRandomize},
        {"RSET", 0, {Target, T}, BuiltinRSet},
        {"RUN", 0, {T, T}, BuiltinRun},
        {"SENDKEYS", 0, {T, I | O}, BuiltinSendKeys},
        {"TIME", 0, {T}, BuiltinTimeStatement},
        {"ACOS", FC, {D, D}, BuiltinAcos},
        {"ASC", FC, {I, T}, BuiltinAsc},
        {"ASIN", FC, {D, D}, BuiltinAsin},
        {"ATN", FC, {D, D}, BuiltinAtn},
        {"ATN2", FC, {D, D, D}, BuiltinAtn2},
        {"COS", FC, {D, D}, BuiltinCos},
        {"DATENUMBER", FC, {V, I, I, I}, BuiltinDateNumber},
        {"DATEVALUE", F, {V, T}, BuiltinDateValue},
        {"DAY", F, {V, V}, BuiltinDay},
        {"YIELD", F, {I}, nullptr},
        {"EXP", FC, {D, D}, BuiltinExp},
        {"HOUR", F, {V, V}, BuiltinHour},
        {"IMESTATUS", F, {I}, BuiltinImeStatus},
        {"INSTR", FC, {L, L | O, V, V, Cmp}, BuiltinInstr},
        {"INSTRB", FC, {L, L | O, V, V, Cmp}, BuiltinInstr},
        {"ISDATE", F, {I, V}, BuiltinIsDate},
        {"ISEMPTY", FC, {I, V}, BuiltinIsEmpty},
        {"ISNULL", FC, {I, V}, BuiltinIsNull},
        {"ISNUMERIC", FC, {I, V}, BuiltinIsNumeric},
        {"LBOUND", F, {I, Array, I | O}, BuiltinLBound},
        {"LEN", FC, {V, Any}, BuiltinLen},
        {"LENB", FC, {V, Any}, BuiltinLen},
        {"LOG", FC, {D, D}, BuiltinLog},
        {"MINUTE", F, {V, V}, BuiltinMinute},
        {"MONTH", F, {V, V}, BuiltinMonth},
        {"MESSAGEBOX", F, {I, T, I | O, T | O}, BuiltinMessageBox},
        {"NOW", F, {V}, BuiltinNow},
        {"RND", F, {S, S | O}, BuiltinRnd},
        {"ROUND", FC, {D, D, I}, BuiltinRound},
        {"SECOND", F, {V, V}, BuiltinSecond},
        {"SGN", FC, {I, D}, BuiltinSgn},
        {"SHELL", F, {I, T, I | O}, BuiltinShell},
        {"SIN", FC, {D, D}, BuiltinSin},
        {"SQR", FC, {D, D}, BuiltinSqr},
        {"STRCOMPARE", FC, {V, V, V, Cmp}, BuiltinStrCompare},
        {"TAN", FC, {D, D}, BuiltinTan},
        {"TIMER", F, {S}, BuiltinTimer},
        {"TIMENUMBER", FC, {V, I, I, I}, BuiltinTimeNumber},
        {"TIMEVALUE", F, {V, T}, BuiltinTimeValue},
        {"TODAY", F, {V}, BuiltinToday},
        {"UBOUND", F, {I, Array, I | O}, BuiltinUBound},
        {"VAL", FC, {D, T}, BuiltinVal},
        {"DATATYPE", FC, {I, V}, BuiltinDataType},
        {"WEEKDAY", F, {V, V}, BuiltinWeekday},
        {"YEAR", F, {V, V}, BuiltinYear},
        {"BIN", FC, {VT, L}, BuiltinBin},
        {"CHR", F, {VT, I}, BuiltinChr},
        {"COMMAND", F, {VT}, BuiltinCommand},
        {"DATE", F, {VT}, BuiltinToday},
        {"ENVIRON", F, {VT, V}, BuiltinEnviron},
        {"FORMAT", F, {VT, V, T | O}, BuiltinFormat},
        {"HEX", FC, {VT, L}, BuiltinHex},
        {"INPUTBOX", F, {VT, T, T | O, T | O, I | O, I | O}, BuiltinInputBox},
        {"LCASE", FC, {VT, VT}, BuiltinLCase},
        {"LEFT", FC, {VT, VT, L}, BuiltinLeft},
        {"LEFTB", FC, {VT, VT, L}, BuiltinLeft},
        {"LTRIM", FC, {VT, VT}, BuiltinLTrim},
        {"MID", FC, {VT, VT, L, L | O}, BuiltinMid},
        {"MIDB", FC, {VT, VT, L, L | O}, BuiltinMid},
        {"OCT", FC, {VT, L}, BuiltinOct},
        {"RIGHT", FC, {VT, VT, L}, BuiltinRight},
        {"RIGHTB", FC, {VT, VT, L}, BuiltinRight},
        {"RTRIM", FC, {VT, VT}, BuiltinRTrim},
        {"SPACE", FC, {VT, L}, BuiltinSpace},
        {"STR", FC, {VT, V}, BuiltinStr},
        {"STRING", F, {VT, L, V}, BuiltinString},
        {"TIME", F, {VT}, BuiltinTime},
        {"TRIM", FC, {VT, VT}, BuiltinTrim},
        {"UCASE", FC, {VT, VT}, BuiltinUCase},
    };
    return rows;
}

// Packs the rows on the first call, which also builds Rows() if needed, so no static
// initialization order is involved. Words are laid end to end: the 13 statements use 23, so ACOS
// at index 13 gets pattern 23. Pattern is a single byte, so no row may start beyond word 255.
const DescriptorTable<kBuiltinEntries>& Built() {
    static const DescriptorTable<kBuiltinEntries> table(Rows());
    return table;
}

}  // namespace

// The span's fixed extent makes the entry count part of the type. It does no bounds checking of
// its own on an index.
std::span<const BuiltinDescriptor, kBuiltinEntries> BuiltinDescriptors() {
    return Built().descriptors;
}
// To find the words of a call, start at the descriptor's pattern and, for a function, step over
// the result word to reach the first argument.
std::span<const std::uint16_t> BuiltinArgPatterns() {
    return Built().words;
}

// The index can reach 255 while the table ends at 81, hence the bounds test. The view points at a
// string literal and never dangles.
std::string_view BuiltinName(std::uint8_t index) {
    return index < Rows().size() ? Rows()[index].name : "";
}

// Null has two meanings here, an index past the table or a row without a routine; BuiltinName
// tells them apart, since it is empty only for the former.
BuiltinProc BuiltinRoutine(std::uint8_t index) {
    return index < Rows().size() ? Rows()[index].routine : nullptr;
}

}  // namespace merok::script
