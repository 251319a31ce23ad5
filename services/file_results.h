// The result codes of the "FILE" service for the DOS errors of each kind of operation.
#pragma once

#include <cstdint>

namespace merok::services {

enum class FmOperation {
    kRunTime,   // open, make/remove directory, delete: as the C run time's errno reads
    kRename,    // the same, and rename across drives
    kSetAttr,   // the DOS error, with bad paths and access denied mapped
    kDirFirst,  // the DOS error, with not found, bad paths and access denied mapped
    kDirNext,   // as kDirFirst, and too many open files
};

// 0 for success (0), else the operation's FM_ code or the DOS error as it is.
std::uint16_t FmResult(FmOperation op, std::uint16_t dos_error);

}  // namespace merok::services
