// The run-time error numbers of the file statements (texts: string 300 + n).
#pragma once

#include <cstdint>

namespace merok::script {

// By the rule above, the text of this error is string 353. The constants are inline, so that every
// source file including this header shares one definition.
inline constexpr std::uint16_t ErrFileNotFound = 53;
inline constexpr std::uint16_t ErrBadFileMode = 54;
inline constexpr std::uint16_t ErrFileAlreadyOpen = 55;
inline constexpr std::uint16_t ErrDeviceIo = 57;
inline constexpr std::uint16_t ErrBadRecordLength = 59;
inline constexpr std::uint16_t ErrInputPastEnd = 62;
inline constexpr std::uint16_t ErrBadRecordNumber = 63;
inline constexpr std::uint16_t ErrDeviceUnavailable = 68;
inline constexpr std::uint16_t ErrPermissionDenied = 70;
inline constexpr std::uint16_t ErrRenameAcrossDrives = 74;
inline constexpr std::uint16_t ErrPathFileAccess = 75;
inline constexpr std::uint16_t ErrPathNotFound = 76;
inline constexpr std::uint16_t ErrIllegalFileNumber = 98;
inline constexpr std::uint16_t ErrFileNotOpen = 99;
// The answer to a mode, access and lock that do not fit together; it comes before the FILE service
// is asked to open anything.
inline constexpr std::uint16_t ErrConflictingModes = 100;
// Stands for whichever FM_ code made OPEN fail, so the service's own reason is not passed on.
inline constexpr std::uint16_t ErrUnableToOpen = 101;
inline constexpr std::uint16_t ErrIllegalForFileMode = 102;
inline constexpr std::uint16_t ErrBadAttribute = 104;
inline constexpr std::uint16_t ErrCannotSetAttribute = 105;

}  // namespace merok::script
