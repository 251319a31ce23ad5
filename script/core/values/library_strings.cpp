/*
 * Turns a string id into its text. Ids in the run-time error band, kRunErrorTextBase plus a number
 * up to kErrPowerOperands, are answered by RunErrorTemplate, and other ids are looked up in the
 * local table. Both ways cut the text at 127 bytes, and an id without a text gives an empty view.
 */
#include "script/core/values/library_strings.h"

#include "script/core/values/run_error.h"

#include <algorithm>
#include <utility>

namespace merok::script {

namespace {
// Rows are found by id, so their order is free, but the ids within a name group must stay
// consecutive: the index added to the group's first id selects the name, as 516 + 2 = 518 gives
// March. Ids 558 and 559 have no row and give the empty text.
constexpr std::pair<std::uint16_t, std::string_view> kStrings[] = {
    // Status texts (200 + status); the run-time error texts (300 + number) are run_error.h's.
    {211, "Internally Generated Abort"},
    {212, "out of memory abort"},
    {213, "required resource not available"},
    {214, "unable to access, authorization error"},
    {215, "attempt to create duplicate item"},
    {216, "requested item is not available"},
    {217, "invalid argument passed to function"},
    {218, "error compiling script"},
    {219, "input/output stream error"},
    {220, "re-entered event handler"},
    {221, "invalid session handle"},
    {222, "Returned at end of Enumeration"},
    {230, "Couldn't Open File"},
    {231, "File too large - Will fix soon"},
    {232, "Couldn't Load DLL"},
    {233, "Symbol Index is invalid"},
    {234, "(Internal) Invalid ADT id"},
    {235, "Invalid Argument Count"},
    {236, "Invalid File Format"},
    {237, "Invalid File Revision"},
    {238, "Client I/O Error in Load/Save Proc"},
    {239, "Unable to Open/Create file"},
    {240, "Parameter has wrong datatype"},
    {500, "#NULL#"},
    {501, "%s+%ld: %s"},
    {502, "Sunday"},
    {503, "Monday"},
    {504, "Tuesday"},
    {505, "Wednesday"},
    {506, "Thursday"},
    {507, "Friday"},
    {508, "Saturday"},
    {509, "Sun"},
    {510, "Mon"},
    {511, "Tue"},
    {512, "Wed"},
    {513, "Thu"},
    {514, "Fri"},
    {515, "Sat"},
    {516, "January"},
    {517, "February"},
    {518, "March"},
    {519, "April"},
    {520, "May"},
    {521, "June"},
    {522, "July"},
    {523, "August"},
    {524, "September"},
    {525, "October"},
    {526, "November"},
    {527, "December"},
    {528, "Jan"},
    {529, "Feb"},
    {530, "Mar"},
    {531, "Apr"},
    {532, "May"},
    {533, "Jun"},
    {534, "Jul"},
    {535, "Aug"},
    {536, "Sep"},
    {537, "Oct"},
    {538, "Nov"},
    {539, "Dec"},
    {540, "AM"},
    {541, "PM"},
    {542, "A"},
    {543, "P"},
    {544, "am"},
    {545, "pm"},
    {546, "a"},
    {547, "p"},
    {548, "Yes"},
    {549, "No"},
    {550, "True"},
    {551, "False"},
    {552, "On"},
    {553, "Off"},
    {554, "."},
    {555, ","},
    {556, "/"},
    {557, ":"},
    {560, "$"},
    {561, "M/d/yy"},
    {562, "dddd, MMMM dd, yyyy"},
};
}  // namespace

std::string_view LibraryString(std::uint16_t id) {
    // The first test keeps the subtraction from going below zero. An id in this band returns here
    // even when its number has no text, so a table row with such an id would not be reached.
    if (id >= kRunErrorTextBase && id - kRunErrorTextBase <= kErrPowerOperands)
        return RunErrorTemplate(static_cast<std::uint16_t>(id - kRunErrorTextBase)).substr(0, 127);
    auto it = std::find_if(std::begin(kStrings), std::end(kStrings),
                           [id](const auto& e) { return e.first == id; });
    if (it == std::end(kStrings)) return {};
    return it->second.substr(0, 127);
}

}  // namespace merok::script
