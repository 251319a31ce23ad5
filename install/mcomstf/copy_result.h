// The results of the copy engine's work on one entry or run (message number = 128 + code).
#pragma once

#include <cstdint>

#include "mcomstf.h"

namespace merok::mcomstf {

// Names the outcomes of copy work with the values of the public MCOMSTF_GRC constants, so a result
// converts to the 16-bit code that callers of the library see. The message number is derived from
// the value, code 5 giving message 133 for instance, so changing a constant also changes which
// message belongs to it.
enum CopyResult : std::uint16_t {
    kCopyOk = MCOMSTF_GRC_OK,
    kCopyOutOfMemory = MCOMSTF_GRC_OUT_OF_MEMORY,
    kCopyMakeDirectory = MCOMSTF_GRC_MAKE_DIRECTORY,
    kCopyDirectoryReadOnly = MCOMSTF_GRC_DIRECTORY_READ_ONLY,
    kCopyNoDialog = MCOMSTF_GRC_NO_DIALOG,
    kCopyNoDecompressor = MCOMSTF_GRC_NO_DECOMPRESSOR,
    kCopyUserExit = MCOMSTF_GRC_USER_EXIT,
    kCopySetProperties = MCOMSTF_GRC_SET_PROPERTIES,
    kCopyBackup = MCOMSTF_GRC_BACKUP,
    kCopyWrongSize = MCOMSTF_GRC_WRONG_SIZE,
    kCopyRemove = MCOMSTF_GRC_REMOVE,
    kCopyOpen = MCOMSTF_GRC_OPEN,
    kCopyRead = MCOMSTF_GRC_READ,
    kCopyWrite = MCOMSTF_GRC_WRITE,
    kCopyExtraction = MCOMSTF_GRC_EXTRACTION,
    kCopyArchiveDamaged = MCOMSTF_GRC_ARCHIVE_DAMAGED,
    kCopyUnknownMethod = MCOMSTF_GRC_UNKNOWN_METHOD,
    kCopyMembersMissing = MCOMSTF_GRC_MEMBERS_MISSING,
    kCopyNoRestartDirectory = MCOMSTF_GRC_NO_RESTART_DIRECTORY,
};

}  // namespace merok::mcomstf
