/*
 * Turns a DOS error number into the result code for one kind of file operation. FmResult picks a
 * table by operation and Lookup scans it; the two "Extra" tables are tried first and then fall
 * through to the table they extend. An error in no table becomes FM_GENERAL_FAILURE for the
 * run-time and rename kinds, but comes back unchanged for attribute and directory searches.
 */
#include "services/file_results.h"

#include <span>

#include "platform/kernel/dos_file.h"
#include "zas_file.h"

namespace merok::services {
namespace {
namespace dos = merok::kernel::dos;

struct DosResult {
    std::uint16_t dos_error;
    std::uint16_t result;
};

// As the C run time maps DOS errors to errno: ENOENT -3, EACCES -2, EXDEV -6 (rename only).
constexpr DosResult kRunTime[] = {
    {dos::kFileNotFound, FM_NOT_FOUND},         {dos::kPathNotFound, FM_NOT_FOUND},
    {dos::kInvalidDrive, FM_NOT_FOUND},         {dos::kNoMoreFiles, FM_NOT_FOUND},
    {dos::kAccessDenied, FM_ACCESS_DENIED},     {dos::kCurrentDirectory, FM_ACCESS_DENIED},
    {dos::kSharingViolation, FM_ACCESS_DENIED}, {dos::kLockViolation, FM_ACCESS_DENIED},
};
constexpr DosResult kRenameExtra[] = {{dos::kNotSameDevice, FM_NOT_SAME_DRIVE}};
// The tables differ on purpose-bearing points: file not found is FM_BAD_PATH here but FM_NOT_FOUND
// in kDirFirst, so they cannot be merged.
constexpr DosResult kSetAttr[] = {{dos::kInvalidDrive, FM_BAD_PATH},
                                  {dos::kFileNotFound, FM_BAD_PATH},
                                  {dos::kPathNotFound, FM_BAD_PATH},
                                  {dos::kAccessDenied, FM_ACCESS_DENIED}};
constexpr DosResult kDirFirst[] = {{dos::kFileNotFound, FM_NOT_FOUND},
                                   {dos::kNoMoreFiles, FM_NOT_FOUND},
                                   {dos::kPathNotFound, FM_BAD_PATH},
                                   {dos::kInvalidDrive, FM_BAD_PATH},
                                   {dos::kAccessDenied, FM_ACCESS_DENIED}};
constexpr DosResult kDirNextExtra[] = {{dos::kTooManyOpenFiles, FM_TOO_MANY_FILES}};

// On a miss result is left as it was, so the answer counts only when true is returned; FmResult
// then supplies its own default.
bool Lookup(std::span<const DosResult> table, std::uint16_t dos_error, std::uint16_t& result) {
    for (const auto& r : table)
        if (r.dos_error == dos_error) {
            result = r.result;
            return true;
        }
    return false;
}

}  // namespace

std::uint16_t FmResult(FmOperation op, std::uint16_t dos_error) {
    if (dos_error == 0) return 0;
    std::uint16_t r = 0;
    switch (op) {
        case FmOperation::kRename:
            if (Lookup(kRenameExtra, dos_error, r)) return r;
            [[fallthrough]];
        case FmOperation::kRunTime:
            return Lookup(kRunTime, dos_error, r) ? r : FM_GENERAL_FAILURE;
        case FmOperation::kSetAttr:
            return Lookup(kSetAttr, dos_error, r) ? r : dos_error;
        case FmOperation::kDirNext:
            if (Lookup(kDirNextExtra, dos_error, r)) return r;
            [[fallthrough]];
        case FmOperation::kDirFirst:
            return Lookup(kDirFirst, dos_error, r) ? r : dos_error;
    }
    // Reached only by a value outside the enumerators, since each case returns or falls into one
    // that does.
    return FM_GENERAL_FAILURE;
}

}  // namespace merok::services
