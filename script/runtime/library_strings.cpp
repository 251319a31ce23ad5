/*
 * Turns a text number into the library's wording, for status and error messages as well as day and
 * month names and default formats. One constant table holds the texts and a single function
 * searches it. The answers are views of string literals, so nothing is allocated and they stay
 * valid for the life of the program. Placeholders such as %s and %ld come back unfilled.
 */
#include "runtime/library_strings.h"

#include <algorithm>
#include <utility>

namespace merok::script {

namespace {
// The position of an entry means nothing, since the numbers have gaps; the first entry with a
// matching number wins, so a repeated one would be hidden. Callers reach a text by adding to a
// base: error 13 is 300 + 13 = 313, "Type mismatch", and status 22 is 222. Names must stay in
// calendar order within their runs: counting Sunday as 0, Wednesday is 502 + 3 = 505 and its short
// form 509 + 3 = 512. The kind and order of the placeholders in a text are part of its contract
// with the code that fills them in.
constexpr std::pair<std::uint16_t, std::string_view> kStrings[] = {
    // Status texts (200 + status), run-time error texts (300 + number).
    {211, "Internally Generated Abort"}, {212, "out of memory abort"},
    {213, "required resource not available"}, {214, "unable to access, authorization error"},
    {215, "attempt to create duplicate item"}, {216, "requested item is not available"},
    {217, "invalid argument passed to function"}, {218, "error compiling script"},
    {219, "input/output stream error"}, {220, "re-entered event handler"},
    {221, "invalid session handle"}, {222, "Returned at end of Enumeration"},
    {230, "Couldn't Open File"}, {231, "File too large - Will fix soon"},
    {232, "Couldn't Load DLL"}, {233, "Symbol Index is invalid"},
    {234, "(Internal) Invalid ADT id"}, {235, "Invalid Argument Count"},
    {236, "Invalid File Format"}, {237, "Invalid File Revision"},
    {238, "Client I/O Error in Load/Save Proc"}, {239, "Unable to Open/Create file"},
    {240, "Parameter has wrong datatype"}, {301, "User-defined error"},
    {303, "RETURN without GOSUB"}, {305, "Illegal function call"}, {306, "Overflow"},
    {307, "Out of memory"}, {309, "Subscript out of range"}, {311, "Division by zero"},
    {313, "Type mismatch"}, {314, "Out of string space"}, {319, "No RESUME"},
    {320, "RESUME without error"}, {328, "Out of stack space"},
    {335, "Sub or function not defined"}, {348, "Error in loading DLL"},
    {349, "Bad DLL calling convention"}, {351, "Internal error[%ld-%ld]"},
    {352, "Bad file name or number"}, {353, "File not found"}, {354, "Bad file mode"},
    {355, "File already open"}, {357, "Device I/O error"}, {358, "File already exists"},
    {359, "Bad record length"}, {361, "Disk full"}, {362, "Input past end of file"},
    {363, "Bad record number"}, {364, "Bad file name"}, {367, "Too many files"},
    {368, "Device unavailable"}, {370, "Permission denied"}, {371, "Disk not ready"},
    {374, "Cannot rename with different drive"}, {375, "Path/file access error"},
    {376, "Path not found"}, {391, "Object variable not set"}, {392, "FOR loop not initialized"},
    {393, "Invalid pattern string"}, {394, "Invalid use of null"},
    {395, "Cannot destroy active instance"}, {396, "File not writable"}, {397, "File not readable"},
    {398, "Illegal file number"}, {399, "File not open"}, {400, "Conflicting modes supplied"},
    {401, "Unable to open file"}, {402, "Illegal operation for file mode"},
    {403, "Data too big for record"}, {404, "Bad attribute"},
    {405, "Cannot set attribute for file"}, {420, "List item does not exist"},
    {450, "Cannot find module %s"}, {451, "Cannot find external name %s"},
    {452, "Type mismatch on external name %s"}, {453, "Module already loaded"},
    {454, "Module not found"}, {455, "Invalid module file"}, {456, "Compiler error"},
    {457, "Opcode [%ld] not implemented"}, {458, "ADT error: Control procedure missing"},
    {459, "Named product object does not exist"}, {460, "Unknown class of product object returned"},
    {461, "ADT error: Object handle changed"}, {462, "Bad argument to external function"},
    {463, "Unsupported argument type to external function"},
    {464, "Unsupported return type for external function"}, {465, "External function not found"},
    {466, "Event handler not attached"}, {467, "Module in use"},
    {468, "Too many calls into module"}, {469, "LISTTAG argument not a list element"},
    {470, "Illegal REDIM of fixed array"}, {471, "Array size exceeds maximum limit"},
    {472, "Illegal LIKE pattern"}, {473, "Argument out of range"},
    {474, "Illegal circular USE: %s"}, {475, "Duplicate PUBLIC name in USE module %s"},
    {476, "Expression out of range"}, {477, "Invalid ^ operator operands"}, {500, "#NULL#"},
    {501, "%s+%ld: %s"},
    {502, "Sunday"}, {503, "Monday"}, {504, "Tuesday"}, {505, "Wednesday"},
    {506, "Thursday"}, {507, "Friday"}, {508, "Saturday"},
    {509, "Sun"}, {510, "Mon"}, {511, "Tue"}, {512, "Wed"}, {513, "Thu"}, {514, "Fri"}, {515, "Sat"},
    {516, "January"}, {517, "February"}, {518, "March"}, {519, "April"}, {520, "May"},
    {521, "June"}, {522, "July"}, {523, "August"}, {524, "September"}, {525, "October"},
    {526, "November"}, {527, "December"},
    {528, "Jan"}, {529, "Feb"}, {530, "Mar"}, {531, "Apr"}, {532, "May"}, {533, "Jun"},
    {534, "Jul"}, {535, "Aug"}, {536, "Sep"}, {537, "Oct"}, {538, "Nov"}, {539, "Dec"},
    {540, "AM"}, {541, "PM"}, {542, "A"}, {543, "P"}, {544, "am"}, {545, "pm"}, {546, "a"}, {547, "p"},
    {548, "Yes"}, {549, "No"}, {550, "True"}, {551, "False"}, {552, "On"}, {553, "Off"},
    {554, "."}, {555, ","}, {556, "/"}, {557, ":"},
    {560, "$"}, {561, "M/d/yy"}, {562, "dddd, MMMM dd, yyyy"},
};
}  // namespace

// Walks the table from the start on each call, which needs no sorting by number.
std::string_view LibraryString(std::uint16_t id) {
    auto it = std::find_if(std::begin(kStrings), std::end(kStrings),
                           [id](const auto& e) { return e.first == id; });
    // This test must come before the entry is read. An unknown number, such as 558, gives an empty
    // view, which cannot be mistaken for a found text because no entry is empty.
    if (it == std::end(kStrings)) return {};
    // Caps the answer at 127 characters; the present texts are all shorter and pass whole. A
    // longer one would be cut in the middle of its literal, with no terminating zero after the
    // view, so the view's size has to be respected.
    return it->second.substr(0, 127);
}

}  // namespace merok::script
