// The library's string table and its message boxes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "install/mcomstf/text_format.h"
#include "platform/kernel/module_loader.h"

namespace merok::mcomstf {

// String numbers.
enum StringId : std::uint16_t {
    kStrCaption = 1,
    kMsgExitInstall = 2,
    kMsgNoFilesToCopy = 3,
    kMsgInfOpen = 4,
    kMsgInfRead = 5,
    kMsgNoMediaForDisk = 6,
    kMsgCopyAndRemove = 7,
    kMsgAppendConflict = 8,
    kMsgRenameConflict = 9,
    kMsgNoSectionLabel = 10,
    kMsgMediaTooFewFields = 11,
    kMsgMediaNotQuoted = 12,
    kMsgMediaBadDiskId = 13,
    kMsgDefaultsBadValue = 14,
    kMsgDefaultsBadOverwrite = 15,
    kMsgDefaultsUnknownOption = 16,
    kMsgBadDiskId = 17,
    kMsgTooFewFields = 18,
    kMsgKeyWithoutEquals = 19,
    kMsgBadSection = 20,
    kMsgDuplicateSection = 21,
    kMsgChapterSequence = 22,
    kStrKiloSuffix = 25,  // after a chapter's size in kilobytes
    kMsgNotEnoughMemory = 83,
};
// A bad value of a file option: this plus the option's position (APPEND is 0).
inline constexpr std::uint16_t kMsgBadOptionBase = 64;
// The message of a copy result: this plus its CopyResult (130, out of memory, has no text).
inline constexpr std::uint16_t kMsgCopyResultBase = 128;

std::span<const merok::kernel::StringResource> StringTable();

// String id of the library's table into text; false when there is none.
bool LoadLibraryString(std::uint16_t id, std::string& text);

// The library's message box: silent mode answers IDOK without showing anything; otherwise
// the text of string number (formatted with args) under the caption of string 1, after a beep
// when asked. A string that cannot be loaded gives the system-modal "Cannot load string!" box
// and 0.
int InstallMessage(std::uint16_t owner, bool beep, std::uint16_t number, std::uint16_t style,
                   std::initializer_list<FormatArg> args = {});

// A reading or copying error: owner the toolkit's frame window, beep on, the exclamation icon.
int ErrorMessage(std::uint16_t number, std::initializer_list<FormatArg> args = {});

}  // namespace merok::mcomstf
