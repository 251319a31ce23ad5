// The options of a file description line, in line order, and the texts of an entry's fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "install/mcomstf/inf_model.h"

namespace merok::mcomstf {

enum class OptionKind { kText, kFlag, kOverwrite, kNumber, kVersion };

// One option: pieces 3 to 21 of a line are the options in this order. An option's position
// in the table (APPEND 0) gives its bad-value message (kMsgBadOptionBase + position) and its
// field code (kFieldOptionBase + position).
struct OptionSpec {
    const char* keyword;
    OptionKind kind;
};
std::span<const OptionSpec> FileOptions();

// Positions in the option table.
enum OptionPosition : std::int16_t {
    kOptAppend,
    kOptBackup,
    kOptCopy,
    kOptDate,
    kOptDecompress,
    kOptDestination,
    kOptOverwrite,
    kOptReadOnly,
    kOptRemove,
    kOptRename,
    kOptRoot,
    kOptSetTimeStamp,
    kOptShared,
    kOptSize,
    kOptSystem,
    kOptTimeToCopy,
    kOptReserved,
    kOptVersion,
    kOptVital,
    kOptionCount
};

// Field codes 0 to 20: the disk id, the file name, then the options in table order.
inline constexpr std::int16_t kFieldDiskId = 0, kFieldFileName = 1, kFieldOptionBase = 2;

// The text of a field of the entry ("NULL", "ON" and "OFF" as literal texts); an empty text
// for an unknown code.
std::string FieldText(const FileDescriptionEntry& entry, std::int16_t code);

// The keyword of an OVERWRITE value.
const char* OverwriteName(std::int16_t overwrite);

}  // namespace merok::mcomstf
