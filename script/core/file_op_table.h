// The file statements and file functions: one descriptor and one routine per sub-operation
// of BC_FILE. The descriptors and argument words have the layout of the BuiltinTable's
// (builtin_table.h); the code generator reads them to compile a file function's call, the
// dispatcher of the run time to call the routine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/core/builtin_table.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

struct ScriptThread;

inline constexpr int kFileOpEntries = 35;

// Sub-operations the code generator emits by number.
enum FileSubOp : std::uint8_t {
    kSubOpen = 0,
    kSubClose = 1,
    kSubReset = 2,
    kSubPrintLine = 3,
    kSubPrint = 4,
    kSubWrite = 5,
    kSubPut = 6,
    kSubWidth = 7,
    kSubFileCopy = 8,
    kSubSeek = 9,
    kSubChDir = 10,
    kSubChDrive = 11,
    kSubMkDir = 12,
    kSubRmDir = 13,
    kSubKill = 14,
    kSubLock = 15,
    kSubUnlock = 16,
    kSubName = 17,
    kSubGet = 18,
    kSubInput = 19,
    kSubLineInput = 20,
    kSubSetAttr = 21,
    kSubFirstFunction = 22,
};

std::span<const BuiltinDescriptor, kFileOpEntries> FileOpDescriptors();
std::span<const std::uint16_t> FileOpArgPatterns();
// The keyword of a sub-operation; the functions 31 to 34 also stand with "$".
std::string_view FileOpName(std::uint8_t subop);

// A routine gets the first of its argument slots (or the one pushed result slot); a function
// leaves its result there. The item-list forms 3, 4, 5 and 19 get their item count.
using FileProc = void (*)(ScriptThread& t, ValueSlot* args, std::uint8_t count);
FileProc FileOpRoutine(std::uint8_t subop);

// The item-list forms 3, 4, 5 and 19: their routine gets the item count.
bool FileOpHasItemCount(std::uint8_t subop);

}  // namespace merok::script
