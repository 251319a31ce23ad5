// File and directory statements and functions over names: FILECOPY, NAME, KILL, MKDIR,
// RMDIR, CHDIR, CHDRIVE, SETFILEATTR, GETFILEATTR, FILELEN, FILEDATETIME, CURDIR and DIR.
// The FILE service's failure codes become the run-time errors of each operation.
#include <string>

#include "script/core/file_routines.h"
#include "script/core/values/date_serial.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/files/file_table.h"
#include "script/runtime/format/format_engine.h"
#include "zas_file.h"

namespace merok::script {

namespace {

constexpr std::uint16_t kRenameTargetExists = 0xFFF9;  // -7
constexpr std::uint16_t kAttrDirectory = 0x10;
constexpr std::uint32_t kCopyBlock = 512;

// Handles, byte counts and failure codes share one 16-bit result. Codes take the top sixteen
// values, so 0xFFEF still counts as a success and 0xFFF0 does not.
bool Failed(std::uint16_t r) {
    return r >= 0xFFF0;
}

// The error for a failure code: by the table's codes, else `other`.
struct Mapping {
    std::uint16_t code, error;
};
// Never returns: the first entry with code r decides the error, and `other` covers codes the table
// lacks. Handles that are still open must be closed before the call.
[[noreturn]] void RaiseMapped(std::uint16_t r, std::initializer_list<Mapping> table,
                              std::uint16_t other) {
    for (const Mapping& m : table)
        if (m.code == r) RaiseRunError(m.error);
    RaiseRunError(other);
}

// Hands back the handle or the failure code unchanged. Raising is left to the caller, which may
// first have another file to close.
std::uint16_t OpenForCopy(const std::string& name, std::uint16_t flags) {
    const std::uint16_t h = ZASFMOPEN(FileService(), name.c_str(), flags);
    return h;
}

[[noreturn]] void RaiseCopyOpen(std::uint16_t r) {
    RaiseMapped(r, {{FM_NOT_FOUND, kErrFileNotFound}, {FM_ACCESS_DENIED, kErrPermissionDenied}},
                kErrIllegalCall);
}

// Numbers drive letters from 1 in either case: 'c' becomes 'C' and gives 3. Any other character
// gives 0.
std::uint16_t DriveOfLetter(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return static_cast<std::uint16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0);
}

}  // namespace

void FileCopy(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string from = ArgText(s, a[0]), to = ArgText(s, a[1]);
    const std::uint16_t source = OpenForCopy(from, 0x20);
    if (Failed(source)) RaiseCopyOpen(source);
    const std::uint16_t target = OpenForCopy(to, FM_CREATE | 0x01);
    if (Failed(target)) {
        // RaiseCopyOpen does not come back, so the source handle has to be closed here.
        ZASFMCLOSE(FileService(), source);
        RaiseCopyOpen(target);
    }
    bool ok = true;
    char block[kCopyBlock];
    for (;;) {
        // A file of 1300 bytes arrives as 512, 512 and 276 bytes, then a count of 0 ends the loop.
        // An empty file ends it at once.
        const std::uint16_t n = ZASFMREAD(FileService(), source, block, kCopyBlock);
        if (n == 0) break;
        // A failed read returns a code of 0xFFF0 or more, far above the block size, so the first
        // test catches it before it is used as a length. A short write counts as a failure too.
        if (n > kCopyBlock || ZASFMWRITE(FileService(), target, block, n) != n) {
            ok = false;
            break;
        }
    }
    // A failure only sets `ok`, so both handles are closed on either path before the error is
    // raised.
    ZASFMCLOSE(FileService(), source);
    ZASFMCLOSE(FileService(), target);
    if (!ok) RaiseRunError(kErrDeviceIo);
}

void FileName(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string from = ArgText(s, a[0]), to = ArgText(s, a[1]);
    const std::uint16_t r = ZASFMRENAME(FileService(), from.c_str(), to.c_str());
    if (!Failed(r)) return;
    // Codes outside this table end as kErrPathFileAccess.
    RaiseMapped(r,
                {{kRenameTargetExists, kErrFileAlreadyOpen},
                 {FM_NOT_SAME_DRIVE, kErrRenameAcrossDrives},
                 {FM_NOT_FOUND, kErrFileNotFound},
                 {FM_ACCESS_DENIED, kErrPermissionDenied}},
                kErrPathFileAccess);
}

void FileKill(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    const std::string name = ArgText(*t.session, a[0]);
    if (Failed(ZASFMKILL(FileService(), name.c_str()))) RaiseRunError(kErrPathFileAccess);
}

void FileMkDir(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    const std::string name = ArgText(*t.session, a[0]);
    const std::uint16_t r = ZASFMMKDIR(FileService(), name.c_str());
    if (Failed(r)) RaiseMapped(r, {{FM_NOT_FOUND, kErrPathNotFound}}, kErrPathFileAccess);
}

void FileRmDir(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    const std::string name = ArgText(*t.session, a[0]);
    const std::uint16_t r = ZASFMRMDIR(FileService(), name.c_str());
    if (Failed(r)) RaiseMapped(r, {{FM_NOT_FOUND, kErrPathNotFound}}, kErrPathFileAccess);
}

void FileChDir(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    const std::string name = ArgText(*t.session, a[0]);
    if (Failed(ZASFMCHDIR(FileService(), name.c_str()))) RaiseRunError(kErrPathNotFound);
}

void FileChDrive(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    const std::string drive = ArgText(*t.session, a[0]);
    // An empty text leaves the current drive alone. Otherwise only the first character counts, so
    // "d:" and "Data" both select drive 4.
    if (drive.empty()) return;
    if (Failed(ZASFMCHDRIVE(FileService(), DriveOfLetter(drive[0]))))
        RaiseRunError(kErrDeviceUnavailable);
}

void FileSetAttr(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string name = ArgText(s, a[0]);
    const std::uint16_t r =
        ZASFMSETATTR(FileService(), name.c_str(), static_cast<std::uint16_t>(ArgInteger(s, a[1])));
    if (Failed(r))
        RaiseMapped(r, {{FM_BAD_PATH, kErrFileNotFound}, {FM_ACCESS_DENIED, kErrPermissionDenied}},
                    kErrCannotSetAttribute);
}

void FileGetAttr(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string name = ArgText(s, a[0]);
    std::uint16_t attr = 0;
    if (Failed(ZASFMGETATTR(FileService(), name.c_str(), &attr))) RaiseRunError(kErrFileNotFound);
    // The argument slot also takes the result. Its string is dropped before the number overwrites
    // the slot; the name was copied out earlier, so it is no longer needed.
    DropString(s, a[0]);
    a[0].setInteger(static_cast<std::int16_t>(attr));
}

void FileLen(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string name = ArgText(s, a[0]);
    std::uint16_t attr = 0;
    // A directory has attributes but is reported as not found, just like a missing name.
    if (Failed(ZASFMGETATTR(FileService(), name.c_str(), &attr)) || (attr & kAttrDirectory))
        RaiseRunError(kErrFileNotFound);
    const std::uint32_t size = ZASFMFILESIZE(FileService(), name.c_str());
    // The result is a signed 32-bit number, so sizes above 2,147,483,647 raise. Values with 0xFFFF
    // in the upper half lie in that range as well.
    if ((size >> 16) == 0xFFFF || size > 0x7FFFFFFF) RaiseRunError(kErrFileNotFound);
    DropString(s, a[0]);
    a[0].setLong(static_cast<std::int32_t>(size));
}

void FileDateTime(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::string name = ArgText(s, a[0]);
    FmDateTime when{};
    const std::uint32_t r = ZASFMDATETIME(FileService(), &when, name.c_str());
    // Success is exactly 0 here, so Failed is not used. The low 16 bits carry the code that is
    // matched against the table.
    if (r != 0) {
        RaiseMapped(static_cast<std::uint16_t>(r),
                    {{FM_NOT_FOUND, kErrFileNotFound}, {FM_ACCESS_DENIED, kErrPermissionDenied}},
                    kErrIllegalCall);
    }
    double day = 0, time = 0;
    DateSerial({static_cast<std::int16_t>(when.year), static_cast<std::int16_t>(when.month),
                static_cast<std::int16_t>(when.day)},
               day);
    TimeSerial({static_cast<std::int16_t>(when.hour), static_cast<std::int16_t>(when.minute),
                static_cast<std::int16_t>(when.second)},
               time);
    DropString(s, a[0]);
    // Date and time are worked out separately and added into one date value. The slot must hold it
    // before DateToText is applied to that same slot.
    a[0].setDate(day + time);
    DateToText(s, nullptr, a[0]);
}

void FileCurDir(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    std::uint16_t drive = 0;
    if (!Omitted(a[0])) {
        const std::string text = ArgText(s, a[0]);
        if (!text.empty()) {
            drive = DriveOfLetter(text[0]);
            // 0 already stands for "no drive given", as with an omitted or empty argument, so a
            // character that is no letter must raise instead of being passed on.
            if (drive == 0) RaiseRunError(kErrIllegalCall);
        }
    }
    // Filled with zeros, so it reads as an empty string if nothing is written to it.
    char dir[256] = {};
    if (Failed(ZASFMCURDIR(FileService(), drive, dir))) RaiseRunError(kErrDeviceUnavailable);
    SetResultText(s, a[0], dir);
}

// With a pattern it starts a search, without one it continues the last, and dir_active carries
// that state between calls. With two matches, the pattern call gives the first, the next call the
// second, the third an empty text, and a fourth raises kErrIllegalCall.
void FileDir(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    FileNumberTable& table = FilesOf(s);
    const bool pattern = !Omitted(a[0]);
    std::int16_t attr = 0;
    if (!Omitted(a[1])) {
        // Attributes belong to the start of a search, so they are refused without a pattern. The
        // accepted range is 0 to 63.
        if (!pattern) RaiseRunError(kErrIllegalCall);
        attr = ArgInteger(s, a[1]);
        if (attr < 0 || attr >= 64) RaiseRunError(kErrIllegalCall);
    }
    const char* found = nullptr;
    std::uint16_t r = 0;
    if (pattern) {
        const std::string text = ArgText(s, a[0]);
        r = ZASFMDIRFIRST(FileService(), text.c_str(), static_cast<std::uint16_t>(attr), &found);
        // Set before the result is known; the error branch and the empty-name test below clear it
        // again.
        table.dir_active = true;
    } else {
        if (!table.dir_active) RaiseRunError(kErrIllegalCall);
        r = ZASFMDIRNEXT(FileService(), &found);
    }
    // Finding nothing is no error: it falls through and yields an empty text.
    if (r != 0 && r != FM_NOT_FOUND) {
        table.dir_active = false;
        RaiseMapped(r, {{FM_BAD_PATH, kErrPathNotFound}, {FM_ACCESS_DENIED, kErrPathFileAccess}},
                    kErrIllegalCall);
    }
    const std::string name = found ? found : "";
    if (name.empty()) table.dir_active = false;
    SetResultText(s, a[0], name);
}

}  // namespace merok::script
