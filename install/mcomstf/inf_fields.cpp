/*
 * Holds the table of option keywords and turns the fields of an entry into text. FieldText takes a
 * field code, handles the disk id and file name itself, and maps the remaining codes to table
 * positions, with small helpers giving the literal texts for empty strings, flags and OVERWRITE
 * values.
 */
#include "install/mcomstf/inf_fields.h"

#include <iterator>

#include "install/mcomstf/text_format.h"

namespace merok::mcomstf {
namespace {

// The order must match OptionPosition, because a row's index is also its position in field codes
// and message numbers. A row moved here alone would pair a keyword with another option's field.
const OptionSpec kOptions[] = {
    {"APPEND", OptionKind::kText},         {"BACKUP", OptionKind::kText},
    {"COPY", OptionKind::kFlag},           {"DATE", OptionKind::kText},
    {"DECOMPRESS", OptionKind::kFlag},     {"DESTINATION", OptionKind::kText},
    {"OVERWRITE", OptionKind::kOverwrite}, {"READONLY", OptionKind::kFlag},
    {"REMOVE", OptionKind::kFlag},         {"RENAME", OptionKind::kText},
    {"ROOT", OptionKind::kFlag},           {"SETTIMESTAMP", OptionKind::kFlag},
    {"SHARED", OptionKind::kFlag},         {"SIZE", OptionKind::kNumber},
    {"SYSTEM", OptionKind::kFlag},         {"TIMETOCOPY", OptionKind::kNumber},
    {"RESERVED", OptionKind::kNumber},     {"VERSION", OptionKind::kVersion},
    {"VITAL", OptionKind::kFlag},
};

// Catches a row added or dropped on one side only; two swapped rows still compile.
static_assert(std::size(kOptions) == kOptionCount);

// Indexed by the Overwrite value, 0 to 3, so the order follows that enum.
const char* const kOverwriteNames[] = {"ALWAYS", "NEVER", "OLDER", "UNPROTECTED"};

std::string OrNull(const std::string& text) {
    return text.empty() ? "NULL" : text;
}

// Only 1 counts as on, so a flag still at kDefaultFlag (-1) reads "OFF".
std::string OnOff(std::int16_t flag) {
    return flag == 1 ? "ON" : "OFF";
}

}  // namespace

std::span<const OptionSpec> FileOptions() {
    return kOptions;
}

const char* OverwriteName(std::int16_t overwrite) {
    // The range check keeps kDefaultFlag (-1) from indexing in front of the array; such a value
    // gives an empty text.
    return overwrite >= 0 && overwrite <= kOverwriteUnprotected ? kOverwriteNames[overwrite] : "";
}

std::string FieldText(const FileDescriptionEntry& e, std::int16_t code) {
    if (code == kFieldDiskId) return FormatText("%d", {static_cast<std::int32_t>(e.disk_id)});
    if (code == kFieldFileName) return e.file_name;
    // Code 8 becomes position 6, kOptOverwrite; a negative or too large code matches no case and
    // ends in the empty text.
    switch (code - kFieldOptionBase) {
        case kOptAppend:
            return OrNull(e.append);
        case kOptBackup:
            // A single blank marks a backup that was not given, so it reads the same as an empty
            // one.
            return e.backup == " " ? "NULL" : OrNull(e.backup);
        case kOptCopy:
            return OnOff(e.copy);
        case kOptDate:
            return OrNull(e.date);
        case kOptDecompress:
            return OnOff(e.decompress);
        case kOptDestination:
            return OrNull(e.destination);
        case kOptOverwrite:
            return OverwriteName(e.overwrite);
        case kOptReadOnly:
            return OnOff(e.read_only);
        case kOptRemove:
            return OnOff(e.remove);
        case kOptRename:
            return OrNull(e.rename);
        case kOptRoot:
            return OnOff(e.root);
        case kOptSetTimeStamp:
            return OnOff(e.set_timestamp);
        case kOptShared:
            return OnOff(e.shared);
        case kOptSize:
            return FormatText("%lu", {e.size});
        case kOptSystem:
            return OnOff(e.system);
        case kOptTimeToCopy:
            return FormatText("%lu", {e.time_to_copy});
        case kOptReserved:
            // A fixed text: the entry's reserved value is not consulted.
            return "OFF";
        case kOptVersion:
            return FormatText(
                "%d.%d.%d.%d",
                {static_cast<std::int32_t>(e.version[0]), static_cast<std::int32_t>(e.version[1]),
                 static_cast<std::int32_t>(e.version[2]), static_cast<std::int32_t>(e.version[3])});
        case kOptVital:
            return OnOff(e.vital);
        default:
            return {};
    }
}

}  // namespace merok::mcomstf
