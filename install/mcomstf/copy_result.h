// The results of the copy engine's work on one entry or run (message number = 128 + code).
#pragma once

#include <cstdint>

namespace merok::mcomstf {

enum CopyResult : std::uint16_t {
    kCopyOk = 0,
    kCopyOutOfMemory = 2,
    kCopyMakeDirectory = 3,
    kCopyDirectoryReadOnly = 4,
    kCopyNoDialog = 5,
    kCopyNoDecompressor = 6,
    kCopyUserExit = 7,
    kCopySetProperties = 8,
    kCopyBackup = 9,
    kCopyWrongSize = 10,
    kCopyRemove = 11,
    kCopyOpen = 12,
    kCopyRead = 13,
    kCopyWrite = 14,
    kCopyExtraction = 15,
    kCopyArchiveDamaged = 16,
    kCopyUnknownMethod = 17,
    kCopyMembersMissing = 18,
    kCopyNoRestartDirectory = 19,
};

}  // namespace merok::mcomstf
