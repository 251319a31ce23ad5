// The open files of a session: file numbers 1 to 255, each with its FILE-service handle,
// mode, record length and line width, and the I/O helpers the file statements share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "script/core/values/run_error.h"
#include "script/runtime/interpreter/run_state.h"
#include "zas.h"

namespace merok::script {

inline constexpr int kMaxFileNumber = 255;

struct OpenFile {
    std::uint16_t handle = 0;                     // FILE-service handle
    std::uint8_t mode = 0, access = 0, lock = 0;  // FileMode, FileAccess, FileLockCode
    std::uint16_t record_length = 0;
    std::uint16_t width = 0;   // WIDTH #; 0 = no wrapping
    std::uint16_t column = 1;  // PRINT # output column of this file, counted from 1
};

struct FileNumberTable {
    std::array<std::unique_ptr<OpenFile>, kMaxFileNumber + 1> files;  // index 0 never used
    bool dir_active = false;  // a DIR enumeration is in progress
};

FileNumberTable& FilesOf(ScriptSession& s);

// The open file of a number: 98 for 0 or above 255, 99 for a free number.
OpenFile& OpenFileOf(ScriptSession& s, std::int32_t number);
// Closes one number (a number out of range or not open is ignored).
void CloseFileNumber(ScriptSession& s, std::int32_t number);
// Closes every open number: RESET, CLOSE alone, END, an untrapped error, the session's end.
void CloseAllFiles(ScriptSession& s);

// A variable reference PUT, GET and INPUT # may use: arrays, lists, records and host
// properties answer 5.
void CheckFileTarget(const ValueSlot& ref);
// Stores the value through the reference (converted to its type); the value is consumed.
void StoreThroughReference(ScriptSession& s, const ValueSlot& ref, ValueSlot value);

// The calling task's FILE service (started for the task when it has none yet).
ServiceObject* FileService();

// --- the FILE service over an open file ---
// The byte offset of the file position; 51 when the service fails.
std::uint32_t FilePosition(const OpenFile& f);
// Moves to the byte offset; false when the service refuses.
bool SeekFile(const OpenFile& f, std::uint32_t offset);
// The length of the open file, its position kept (never a name: that may mean another file).
std::uint32_t FileLength(const OpenFile& f);
// Writes all bytes; 57 when the service fails or writes fewer.
void WriteFileBytes(const OpenFile& f, std::string_view bytes);
// Reads up to count bytes from the position (fewer at the end); 57 when the service fails.
std::string ReadFileBytes(const OpenFile& f, std::uint32_t count);

// The file number argument of a file routine (an Integer slot).
std::int32_t FileNumberArg(ScriptSession& s, ValueSlot& slot);

}  // namespace merok::script
