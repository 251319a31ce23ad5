// OPEN, CLOSE, RESET, WIDTH #, SEEK and LOCK/UNLOCK.
#include <string>

#include "script/core/file_routines.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/files/file_table.h"
#include "zas_file.h"

namespace merok::script {

namespace {

constexpr std::uint16_t kDefaultRandomLength = 128, kDefaultSequentialLength = 512;

bool Sequential(const OpenFile& f) {
    return f.mode == FileInput || f.mode == FileOutput || f.mode == FileAppend;
}

// The first and last 1-based byte of a LOCK range.
void LockRange(ScriptThread& t, ValueSlot* a, std::uint16_t mode) {
    ScriptSession& s = *t.session;
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, a[0]));
    const std::int64_t from = ArgLong(s, a[1]), to = ArgLong(s, a[2]);
    std::int64_t first = 0, last = 0;
    // Two zero bounds stand for the whole file, and a sequential file ignores the range it was
    // given. Both cases lock from byte 1 to the current length.
    if ((from == 0 && to == 0) || Sequential(f)) {
        first = 1;
        last = FileLength(f);
    } else if (f.mode == FileRandom) {
        // Record numbers count from 1. With 128-byte records, the range 3 to 4 gives first = 2 *
        // 128 + 1 = 257 and last = 4 * 128 = 512, so the service is asked for 256 bytes at offset
        // 256.
        first = (from - 1) * f.record_length + 1;
        last = to * f.record_length;
    } else {
        first = from;
        last = to;
    }
    // The bounds are 64-bit, so a large record number times the record length is still exact here
    // and is refused before the casts below narrow it to 32 bits.
    if (first < 1 || last < 1 || first > 0x7FFFFFFF || last > 0x7FFFFFFF)
        RaiseRunError(kErrBadRecordNumber);
    // The service takes a 0-based offset and a byte count.
    const std::int64_t length = last - first + 1;
    if (ZASFMFILELOCK(FileService(), mode, f.handle, static_cast<std::int32_t>(first - 1),
                      static_cast<std::int32_t>(length)))
        RaiseRunError(kErrInternal);
}

}  // namespace

// No range check is made here. FileOpen and OpenFileOf raise for a bad number, while
// CloseFileNumber ignores it.
std::int32_t FileNumberArg(ScriptSession& s, ValueSlot& slot) {
    return ArgInteger(s, slot);
}

void FileOpen(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string name = ArgText(s, a[0]);
    const std::uint16_t word = static_cast<std::uint16_t>(ArgInteger(s, a[1]));
    const std::int32_t number = FileNumberArg(s, a[2]);
    FileNumberTable& table = FilesOf(s);
    if (number < 1 || number > kMaxFileNumber) RaiseRunError(kErrIllegalFileNumber);
    if (table.files[static_cast<std::size_t>(number)]) RaiseRunError(kErrFileAlreadyOpen);
    // The word packs three 4-bit fields, lowest first: mode, access, lock. 0x0231 gives mode 1,
    // access 3 and lock 2.
    const OpenRequest asked{static_cast<std::uint8_t>(word & 0x0F),
                            static_cast<std::uint8_t>((word >> 4) & 0x0F),
                            static_cast<std::uint8_t>((word >> 8) & 0x0F)};
    // The settled request is used just to choose the default length. OpenScriptFile gets the
    // request as asked and reports the mode, access and lock it ended with, and those are what the
    // table entry keeps.
    const OpenRequest settled = SettleOpenRequest(asked);
    std::int32_t length = settled.mode == FileRandom || settled.mode == FileBinary
                              ? kDefaultRandomLength
                              : kDefaultSequentialLength;
    if (!Omitted(a[3])) length = ArgInteger(s, a[3]);
    if (length <= 0) RaiseRunError(kErrIllegalCall);
    const FileOpener opener{
        [&](std::uint16_t flags) { return ZASFMOPEN(FileService(), name.c_str(), flags); },
        [](std::uint16_t h) { ZASFMCLOSE(FileService(), h); }};
    const OpenedFile opened = OpenScriptFile(opener, asked);
    auto f = std::make_unique<OpenFile>();
    f->handle = opened.handle;
    f->mode = opened.mode;
    f->access = opened.access;
    f->lock = opened.lock;
    f->record_length = static_cast<std::uint16_t>(length);
    // APPEND starts at the end of the file (origin 2). The handle is closed by hand on failure
    // because OpenFile has no destructor that would do it and the table does not hold the entry
    // yet.
    if (f->mode == FileAppend && (ZASFMSEEK(FileService(), f->handle, 0, 2) >> 16) == 0xFFFF) {
        ZASFMCLOSE(FileService(), f->handle);
        RaiseRunError(kErrUnableToOpen);
    }
    // The number is taken last, so an OPEN that raised an error earlier leaves it free.
    table.files[static_cast<std::size_t>(number)] = std::move(f);
}

void FileClose(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    if (Omitted(a[0])) return CloseAllFiles(s);
    // A number that is not open is ignored here, unlike in the other statements, which look it up
    // with OpenFileOf.
    CloseFileNumber(s, FileNumberArg(s, a[0]));
}

void FileReset(ScriptThread& t, ValueSlot*, std::uint8_t) {
    CloseAllFiles(*t.session);
}

void FileWidth(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, a[0]));
    const std::int16_t width = ArgInteger(s, a[1]);
    if (width < 0 || width > 255) RaiseRunError(kErrIllegalCall);
    f.width = static_cast<std::uint16_t>(width);
}

void FileSeekStatement(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, a[0]));
    const std::int64_t position = ArgLong(s, a[1]);
    if (position < 1) RaiseRunError(kErrBadRecordNumber);
    // Positions count from 1, in records for RANDOM and in bytes otherwise. Record 5 of 128 bytes
    // starts at offset 512.
    const std::int64_t offset =
        f.mode == FileRandom ? (position - 1) * f.record_length : position - 1;
    // The limit is tested before the cast. Record 33554433 of 128 bytes lies at 4294967296, which
    // would become 0 in 32 bits and move to the start of the file.
    if (offset > 0x7FFFFFFF || !SeekFile(f, static_cast<std::uint32_t>(offset)))
        RaiseRunError(kErrInternal);
}

void FileLock(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    LockRange(t, a, 1);
}
void FileUnlock(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    LockRange(t, a, 2);
}

}  // namespace merok::script
