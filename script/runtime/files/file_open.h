// OPEN of the file statements: the mode, access and lock rules, the FILE service flags they
// give, and the opening order with its create retry.
#pragma once

#include <cstdint>
#include <functional>

#include "script/core/values/run_error.h"

namespace merok::script {

enum FileMode : std::uint8_t {
    FileRandom = 1,
    FileBinary = 2,
    FileInput = 3,
    FileOutput = 4,
    FileAppend = 5
};
enum FileAccess : std::uint8_t { AccessRead = 1, AccessWrite = 2, AccessReadWrite = 3 };
enum FileLockCode : std::uint8_t { LockShared = 1, LockRead = 2, LockWrite = 3, LockReadWrite = 4 };

struct OpenRequest {
    std::uint8_t mode = 0;    // 0: RANDOM
    std::uint8_t access = 0;  // 0: the mode's default (no ACCESS clause)
    std::uint8_t lock = 0;    // 0: SHARED
};

struct OpenedFile {
    std::uint16_t handle = 0;
    std::uint8_t mode = 0, access = 0, lock = 0;
};

// The FILE service as OPEN uses it: open answers a handle or an FM_ code (0xFFF0 and above).
struct FileOpener {
    std::function<std::uint16_t(std::uint16_t flags)> open;
    std::function<void(std::uint16_t handle)> close;
};

// Settles the defaults and checks the three combination rules; error 100 when one fails.
OpenRequest SettleOpenRequest(OpenRequest r);
// The FILE service flags of an access code (OUTPUT adds create).
std::uint16_t OpenFlags(std::uint8_t mode, std::uint8_t access);

// Opens by the rules of the mode: error 100 or 101. A missing file of a RANDOM, BINARY or
// APPEND open is created empty and then opened as asked; an existing file is never truncated.
OpenedFile OpenScriptFile(const FileOpener& fm, OpenRequest r);

}  // namespace merok::script
