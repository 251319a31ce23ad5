/*
 * Keeps a session's numbered open files and carries out their I/O through the FILE service of the
 * calling task. The table is created on first use and owns its entries, but the service handle
 * inside an entry has to be closed explicitly, which CloseFileNumber does before it drops the
 * entry. Lookups raise an error for a bad or free number, while closing passes over them. Reads
 * and writes are cut into chunks because the service counts bytes in 16 bits.
 */
#include "script/runtime/files/file_table.h"

#include <algorithm>

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/files/file_items.h"
#include "script/runtime/interpreter/assignment.h"
#include "script/runtime/interpreter/task_service.h"
#include "zas_file.h"

namespace merok::script {

namespace {

constexpr std::uint32_t kChunk = 32768;  // bytes per FILE-service call
// A seek returns the new position, or a value whose high word is 0xFFFF when it fails. Valid
// positions stay below that because SeekFile refuses offsets above 0x7FFFFFFF.
bool SeekFailed(std::uint32_t r) {
    return (r >> 16) == 0xFFFF;
}

}  // namespace

ServiceObject* FileService() {
    return TaskService(merok::zas::kFile);
}

FileNumberTable& FilesOf(ScriptSession& s) {
    if (!s.files) s.files = std::make_shared<FileNumberTable>();
    return *s.files;
}

// The reference points into the table entry and is valid until that number is closed.
OpenFile& OpenFileOf(ScriptSession& s, std::int32_t number) {
    if (number < 1 || number > kMaxFileNumber) RaiseRunError(kErrIllegalFileNumber);
    OpenFile* f = FilesOf(s).files[static_cast<std::size_t>(number)].get();
    if (!f) RaiseRunError(kErrFileNotOpen);
    return *f;
}

void CloseFileNumber(ScriptSession& s, std::int32_t number) {
    if (number < 1 || number > kMaxFileNumber || !s.files) return;
    std::unique_ptr<OpenFile>& slot = s.files->files[static_cast<std::size_t>(number)];
    if (!slot) return;
    ZASFMCLOSE(FileService(), slot->handle);
    slot.reset();
}

void CloseAllFiles(ScriptSession& s) {
    if (!s.files) return;
    for (int n = 1; n <= kMaxFileNumber; ++n) CloseFileNumber(s, n);
}

void CheckFileTarget(const ValueSlot& ref) {
    if (!ref.isIndirect() || !ref.v.ptr || (ref.flags & (kSlotArray | kSlotList)) ||
        ref.type == VtHostProperty || ref.type == VtRecord)
        RaiseRunError(kErrIllegalCall);
}

void StoreThroughReference(ScriptSession& s, const ValueSlot& ref, ValueSlot value) {
    ValueSlot pair[2] = {ref, value};
    try {
        StoreValue(s, pair);
    } catch (...) {
        // When the store throws, the string of the value is released here, since the caller has
        // already handed the value over.
        ReleaseSlotString(s, pair[1]);
        throw;
    }
}

std::uint32_t FilePosition(const OpenFile& f) {
    // Moving 0 bytes from the current position (origin 1) leaves the position alone and returns
    // it.
    const std::uint32_t r = ZASFMSEEK(FileService(), f.handle, 0, 1);
    if (SeekFailed(r)) RaiseRunError(kErrInternal);
    return r;
}

bool SeekFile(const OpenFile& f, std::uint32_t offset) {
    if (offset > 0x7FFFFFFFu) return false;
    return !SeekFailed(ZASFMSEEK(FileService(), f.handle, static_cast<std::int32_t>(offset), 0));
}

std::uint32_t FileLength(const OpenFile& f) {
    return static_cast<std::uint32_t>(
        LengthOfOpenFile([&](std::int32_t offset, std::uint16_t origin) {
            return ZASFMSEEK(FileService(), f.handle, offset, origin);
        }));
}

void WriteFileBytes(const OpenFile& f, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), kChunk));
        const std::uint16_t done = ZASFMWRITE(FileService(), f.handle, bytes.data(), n);
        // A short write raises at once, and the chunks before it stay in the file.
        if (done != n) RaiseRunError(kErrDeviceIo);
        bytes.remove_prefix(n);
    }
}

std::string ReadFileBytes(const OpenFile& f, std::uint32_t count) {
    std::string out;
    while (out.size() < count) {
        // A count of 70000 is read as 32768, 32768 and 4464 bytes. The buffer grows by the wanted
        // size first and is then cut back to what arrived.
        const auto want =
            static_cast<std::uint16_t>(std::min<std::size_t>(count - out.size(), kChunk));
        const std::size_t at = out.size();
        out.resize(at + want);
        const std::uint16_t got = ZASFMREAD(FileService(), f.handle, out.data() + at, want);
        // A result above the request cannot be a byte count, so it is taken as failure. One below
        // the request means the end of the file and ends the loop without an error.
        if (got > want) RaiseRunError(kErrDeviceIo);
        out.resize(at + got);
        if (got < want) break;
    }
    return out;
}

}  // namespace merok::script
