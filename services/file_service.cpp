// The "FILE" service: the DOS file layer for the interpreter, every failure a small result code.
#include "zas_file.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kernel/dos_file.h"
#include "services/creators.h"
#include "services/file_results.h"
#include "services/service_object.h"

namespace merok::services {
namespace {
namespace dos = merok::kernel::dos;

constexpr ServiceId kFileId = merok::zas::MakeServiceId("FILE");
// Checked against the caller's text, before DirFirst appends "*.*" or a current directory.
constexpr std::size_t kPatternMax = 260;   // longest search path taken
constexpr std::size_t kListPathMax = 268;  // longest search-list element and composed path
constexpr std::size_t kCurDirBuffer = 256;

struct FileObject : ServiceObject {
    std::uint16_t refs = 0;
    ServiceObject* mem = nullptr;
    // The search in progress and the entry whose name was handed out; each object its own.
    dos::FindState find;
    // DirFirst and DirNext hand out a pointer into this entry's name, so the text lasts only until
    // the next search call on the same object or its destruction.
    dos::FindEntry found;
};

// The cast is unchecked: it holds only for objects built by CreateFileService.
FileObject* FileOf(ServiceObject* s) {
    return static_cast<FileObject*>(s);
}

// The object was built by placement new in a block from AllocServiceObject, so the destructor is
// run by hand to release the search state and the name before the block itself goes back.
void DestroyFile(FileObject* f) {
    f->~FileObject();
    merok::zas::FreeServiceObject(f);
}
using Common = CommonSlots<FileObject, kFileId, DestroyFile>;

// ---- Result codes ----------------------------------------------------------------------

// A 16-bit code in a 32-bit answer: the high word 0xFFFF for the negative codes.
std::uint32_t Wide(std::uint16_t code) {
    // Sign extension done by hand: 0xFFFD (-3) becomes 0xFFFFFFFD, while a DOS error such as 5
    // stays 5.
    return code >= 0x8000 ? 0xFFFF0000u | code : code;
}

// ---- Opening ---------------------------------------------------------------------------

dos::OpenMode ModeOf(std::uint16_t flags) {
    dos::OpenMode m;
    // Creating ignores the access and sharing bits: a new file is opened for reading and writing
    // and denied to all others.
    if (flags & FM_CREATE) {
        m.access = dos::Access::kReadWrite;
        m.share = dos::Share::kDenyAll;
        m.create = true;
        return m;
    }
    // Without FM_CREATE the low four bits choose the access and the next four the sharing. Flags
    // of 0x42 thus give read and write access with nothing denied to others.
    switch (flags & 0x0F) {
        case 0:
            m.access = dos::Access::kRead;
            break;
        case 1:
            m.access = dos::Access::kWrite;
            break;
        case 2:
            m.access = dos::Access::kReadWrite;
            break;
        // Values 3 to 15 all open for reading in text mode.
        default:
            m.access = dos::Access::kRead;
            m.text = true;
            break;
    }
    switch (flags & 0xF0) {
        case 0x10:
            m.share = dos::Share::kDenyAll;
            break;
        case 0x20:
            m.share = dos::Share::kDenyWrite;
            break;
        case 0x30:
            m.share = dos::Share::kDenyRead;
            break;
        case 0x40:
            m.share = dos::Share::kDenyNone;
            break;
        // Covers 0 as well as 0x50 to 0xF0.
        default:
            m.share = dos::Share::kCompatibility;
            break;
    }
    return m;
}

// Handle and failure share one 16-bit answer; PathOpen and DateTime take 0x8000 and above as
// failure. The kRunTime mapping is needed here because it never passes a raw DOS error through,
// which would be a small number and look like a handle.
std::uint16_t Open(ServiceObject*, const char* path, std::uint16_t flags) {
    if (!path || std::strlen(path) > FM_MAX_PATH) return FM_GENERAL_FAILURE;
    std::uint16_t handle = 0;
    std::uint16_t e = dos::Open(path, ModeOf(flags), handle);
    return e ? FmResult(FmOperation::kRunTime, e) : handle;
}

// Tries the path as given, then under each directory of the semicolon-separated list, and answers
// the first handle obtained. The out buffer and length are written only when the list search finds
// the file, so they stay untouched after a direct hit.
std::uint16_t PathOpen(ServiceObject* self, const char* path, std::uint16_t flags, const char* list,
                       char* out, std::uint16_t* out_len) {
    if (!path || (flags & FM_CREATE)) return FM_GENERAL_FAILURE;
    std::uint16_t h = Open(self, path, flags);
    // Access denied ends the search at once, since the file was reached but refused. Other
    // failures go on to the list. Inside the loop below, a denied element is skipped like one that
    // is not found.
    if (h < 0x8000 || h == FM_ACCESS_DENIED) return h;
    std::string_view name(path);
    // A name with a drive or from the root is not searched for.
    bool anchored =
        name.size() > 1 && (name[0] == '\\' || name[0] == '/' || name[0] == ':' || name[1] == ':');
    if (anchored || !list) return FM_GENERAL_FAILURE;
    std::string_view rest(list);
    // With the list "C:\A;;D:\B" and the name "X.DAT" this tries C:\A\X.DAT, passes over the empty
    // element and tries D:\B\X.DAT.
    while (!rest.empty()) {
        std::size_t cut = rest.find(';');
        std::string_view dir = rest.substr(0, cut);
        // The npos test is what ends the loop: npos + 1 wraps to 0, and substr(0) would give the
        // last element again for ever.
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        if (dir.empty() || dir.size() > kListPathMax) continue;
        std::string full(dir);
        // back() needs a non-empty string, which the empty-element test above ensures.
        if (full.back() != '\\' && full.back() != '/') full += '\\';
        // An element that would make the composed path too long is skipped whole, so a cut name is
        // never opened.
        if (full.size() + name.size() > kListPathMax) continue;
        full += name;
        h = Open(self, full.c_str(), flags);
        if (h >= 0x8000) continue;
        // Open refuses paths longer than FM_MAX_PATH, so the text fits the caller's buffer.
        if (out) std::memcpy(out, full.c_str(), full.size() + 1);
        // The length leaves out the terminating zero that was copied with the text.
        if (out_len) *out_len = static_cast<std::uint16_t>(full.size());
        return h;
    }
    return FM_GENERAL_FAILURE;
}

// ---- Handles ---------------------------------------------------------------------------

std::uint16_t Close(ServiceObject*, std::uint16_t handle) {
    return dos::Close(handle) ? FM_GENERAL_FAILURE : 0;
}

std::uint16_t Write(ServiceObject*, std::uint16_t handle, const void* buf, std::uint16_t count) {
    // A null buffer is accepted only together with a count of 0.
    if (!buf && count) return FM_GENERAL_FAILURE;
    std::size_t done = 0;
    // A short write is not a failure here: the answer is the number of bytes done, which the
    // caller compares with count.
    return dos::Write(handle, buf, count, done) ? FM_GENERAL_FAILURE
                                                : static_cast<std::uint16_t>(done);
}

std::uint16_t Read(ServiceObject*, std::uint16_t handle, void* buf, std::uint16_t count) {
    if (!buf && count) return FM_GENERAL_FAILURE;
    std::size_t done = 0;
    // Fewer bytes than asked for is a normal answer; only an error from the DOS layer gives
    // FM_GENERAL_FAILURE.
    return dos::Read(handle, buf, count, done) ? FM_GENERAL_FAILURE
                                               : static_cast<std::uint16_t>(done);
}

std::uint32_t Seek(ServiceObject*, std::uint16_t handle, std::int32_t offset,
                   std::uint16_t origin) {
    std::uint64_t pos = 0;
    // The tests run left to right, so an origin above 2 is refused before the file position is
    // touched. 0xFFFFFFFF is the failure answer, which makes 0xFFFFFFFE the highest position that
    // can be reported.
    if (origin > 2 || dos::Seek(handle, offset, origin, pos) || pos >= 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(pos);
}

// Finds the end by trying to read one byte. FM_GENERAL_FAILURE is the answer for "at the end"; 0
// means that more follows or that the handle could not be tested.
std::uint16_t EndOfFile(ServiceObject*, std::uint16_t handle) {
    std::uint64_t pos = 0, back = 0;
    // A move of 0 from the current position (origin 1) changes nothing and yields the position to
    // return to.
    if (dos::Seek(handle, 0, 1, pos)) return 0;
    char byte;
    std::size_t done = 0;
    if (dos::Read(handle, &byte, 1, done)) return 0;  // a read error is not the end
    if (done == 0) return FM_GENERAL_FAILURE;
    // Undoes the probe: at position 100 the read moved on to 101, and without this the caller's
    // next read would miss a byte. At the end nothing was read, so nothing needs undoing.
    dos::Seek(handle, static_cast<std::int64_t>(pos), 0, back);
    return 0;
}

std::uint16_t FileLock(ServiceObject*, std::uint16_t mode, std::uint16_t handle,
                       std::int32_t offset, std::int32_t length) {
    // Must come before the casts to unsigned, where -1 would turn into 4294967295. Below, only
    // mode 1 passes true to LockRange; every other mode passes false.
    if (offset < 0 || length < 0) return FM_GENERAL_FAILURE;
    return dos::LockRange(handle, static_cast<std::uint32_t>(offset),
                          static_cast<std::uint32_t>(length), mode == 1)
               ? FM_GENERAL_FAILURE
               : 0;
}

// ---- Names and directories -------------------------------------------------------------

std::uint16_t ChDir(ServiceObject*, const char* path) {
    // The DOS layer answers 0 for success, hence the negation; a null path never reaches it.
    return path && !dos::ChangeDirectory(path) ? 0 : FM_GENERAL_FAILURE;
}

std::uint16_t ChDrive(ServiceObject*, std::uint16_t drive) {
    return dos::SetDefaultDrive(drive) ? FM_GENERAL_FAILURE : 0;
}

// Reads the stamp through a handle, so the file must be open to reading. Flags 0 mean read access
// with compatibility sharing, and a null path is refused by Open.
std::uint32_t DateTime(ServiceObject* self, FmDateTime* out, const char* path) {
    std::uint16_t h = Open(self, path, 0);
    if (h >= 0x8000) return Wide(h);
    std::uint16_t date = 0, time = 0;
    std::uint16_t e = dos::GetFileTime(h, date, time);
    // Closed before the error is looked at, so that the handle is released on every way out.
    dos::Close(h);
    // The packed date holds years since 1980 in its top seven bits, then four bits of month and
    // five of day. The time holds hours, minutes and two-second units: 0x6C8F splits into 13, 36
    // and 15, giving 13:36:30.
    if (e || !out) return Wide(FM_GENERAL_FAILURE);
    *out = {static_cast<std::uint16_t>(1980 + (date >> 9)),
            static_cast<std::uint16_t>((date >> 5) & 0x0F),
            static_cast<std::uint16_t>(date & 0x1F),
            static_cast<std::uint16_t>(time >> 11),
            static_cast<std::uint16_t>((time >> 5) & 0x3F),
            static_cast<std::uint16_t>((time & 0x1F) * 2)};
    return 0;
}

std::uint32_t FileSize(ServiceObject*, const char* path) {
    std::uint64_t size = 0;
    // Any failure answers 0xFFFFFFFF, and a size that large or larger is refused too, so it cannot
    // be mistaken for a real size or cut to 32 bits.
    if (!path || dos::GetPathSize(path, size) || size >= 0xFFFFFFFFu) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(size);
}

std::uint16_t CurDir(ServiceObject*, std::uint16_t drive, char* buf) {
    std::string dir;
    // The caller's buffer must take kCurDirBuffer bytes: 255 characters and the zero just fit, and
    // 256 characters are refused. Nothing is written on failure.
    if (!buf || dos::GetCurrentDirectory(drive, dir) || dir.size() >= kCurDirBuffer)
        return FM_GENERAL_FAILURE;
    std::memcpy(buf, dir.c_str(), dir.size() + 1);
    return 0;
}

std::uint16_t MkDir(ServiceObject*, const char* path) {
    // A null path is given a DOS error of its own and then mapped like a real one, so it answers
    // FM_NOT_FOUND.
    std::uint16_t e = path ? dos::MakeDirectory(path) : dos::kPathNotFound;
    return FmResult(FmOperation::kRunTime, e);
}

std::uint16_t RmDir(ServiceObject*, const char* path) {
    std::uint16_t e = path ? dos::RemoveDirectory(path) : dos::kPathNotFound;
    return FmResult(FmOperation::kRunTime, e);
}

std::uint16_t Kill(ServiceObject*, const char* path) {
    // Null counts as file not found, which the run-time table also maps to FM_NOT_FOUND.
    std::uint16_t e = path ? dos::DeleteFile(path) : dos::kFileNotFound;
    return FmResult(FmOperation::kRunTime, e);
}

std::uint16_t Rename(ServiceObject*, const char* from, const char* to) {
    // Either name being null counts as file not found. The kRename mapping tells a move to another
    // drive apart from other failures.
    std::uint16_t e = from && to ? dos::RenameFile(from, to) : dos::kFileNotFound;
    return FmResult(FmOperation::kRename, e);
}

std::uint16_t GetAttr(ServiceObject*, const char* path, std::uint16_t* attr) {
    std::uint16_t a = 0;
    // The attributes go into a local first, so the caller's value is unchanged after a failure. No
    // table is used: every failure gives the same code.
    if (!path || !attr || dos::GetAttributes(path, a)) return FM_GENERAL_FAILURE;
    *attr = a;
    return 0;
}

std::uint16_t SetAttr(ServiceObject*, const char* path, std::uint16_t attr) {
    // A null path becomes FM_BAD_PATH by way of kSetAttr. DOS errors outside that table reach the
    // caller as plain positive numbers.
    std::uint16_t e = path ? dos::SetAttributes(path, attr) : dos::kPathNotFound;
    return FmResult(FmOperation::kSetAttr, e);
}

// ---- Searches --------------------------------------------------------------------------

// Hands out the name found (null after a failure) and answers the operation's result.
std::uint16_t Found(FileObject* f, FmOperation op, std::uint16_t e, const char** name) {
    // The pointer refers to the object's own string, so the caller must copy the name if it is
    // needed after the next search call.
    if (name) *name = e ? nullptr : f->found.name.c_str();
    return FmResult(op, e);
}

std::uint16_t DirFirst(ServiceObject* self, const char* path, std::uint16_t attr,
                       const char** name) {
    FileObject* f = FileOf(self);
    // Done before the arguments are checked, so a refused pattern does not leave the previous
    // search for DirNext to carry on with.
    f->find.Clear();
    if (name) *name = nullptr;
    if (!path || !*path) return FM_BAD_PATH;
    std::string pattern(path);
    if (pattern.size() > kPatternMax) return FM_BAD_PATH;  // the text is composed, never cut
    // Only the letters a to z change; other bytes stay as they are. The drive arithmetic below
    // relies on this having been done.
    for (char& c : pattern)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (pattern.size() == 2 && pattern[1] == ':') {
        // A bare drive lists its current directory.
        std::string dir;
        // Drives count from 1 for A: 'C' is 67, so 67 - 64 gives 3. A lower-case 'c' would have
        // given 35.
        if (dos::GetCurrentDirectory(pattern[0] - 64, dir)) return FM_BAD_PATH;
        // A root already ends in a backslash: "C:\" becomes "C:\*.*", while "C:\WORK" becomes
        // "C:\WORK\*.*".
        pattern = dir.back() == '\\' ? dir + "*.*" : dir + "\\*.*";
    } else if (pattern.back() == '\\' || pattern.back() == '/' || pattern.back() == ':') {
        // "C:\WORK\" lists the directory's contents, whereas "C:\WORK" without the backslash is
        // searched for as a name itself.
        pattern += "*.*";
    }
    // First fills f->found while the arguments are evaluated, before Found reads the name from it.
    return Found(f, FmOperation::kDirFirst, f->find.First(pattern, attr, f->found), name);
}

std::uint16_t DirNext(ServiceObject* self, const char** name) {
    FileObject* f = FileOf(self);
    // Next overwrites f->found, so the name from the previous call must no longer be used. The
    // mapping adds FM_TOO_MANY_FILES to the codes of DirFirst.
    return Found(f, FmOperation::kDirNext, f->find.Next(f->found), name);
}

// Filled by position, so the order must match FileMethodTable. MkDir, RmDir and Kill have the same
// signature, and swapping them would compile without complaint.
constexpr FileMethodTable kFileTable{
    Common::table, Open,     PathOpen, Close,   Write,     Read,     Seek, ChDir,
    ChDrive,       DateTime, FileSize, CurDir,  MkDir,     RmDir,    Kill, Rename,
    GetAttr,       SetAttr,  DirFirst, DirNext, EndOfFile, FileLock,
};

}  // namespace

// Builds the object in a block obtained through mem and answers null when there is none.
// DestroyFile is the counterpart and must change with it if the way of allocating changes.
ServiceObject* CreateFileService(ServiceObject* mem) {
    void* block = merok::zas::AllocServiceObject(sizeof(FileObject), mem);
    if (!block) return nullptr;
    auto* f = new (block) FileObject;
    // The object carries only the address of the common part; the file methods follow it in the
    // same table.
    f->methods = &kFileTable.common;
    f->mem = mem;
    return f;
}

}  // namespace merok::services

using namespace merok::services;
namespace {
constexpr ServiceId kFile = merok::zas::MakeServiceId("FILE");
// R is deduced from the failure value, so that value must have the exact type the exported
// function answers with. The callable receives the method table and the object and makes the one
// call.
template <class R, class F>
R Fm(ServiceObject* o, R failure, F&& f) {
    return Dispatch<FileMethodTable>(o, kFile, failure, std::forward<F>(f));
}
}  // namespace

extern "C" {

std::uint16_t ZASFMOPEN(ServiceObject* o, const char* path, std::uint16_t flags) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.Open(s, path, flags); });
}
std::uint16_t ZASFMPATHOPEN(ServiceObject* o, const char* path, std::uint16_t flags,
                            const char* list, char* out, std::uint16_t* out_len) {
    return Fm(o, FM_GENERAL_FAILURE,
              [&](auto& t, auto* s) { return t.PathOpen(s, path, flags, list, out, out_len); });
}
std::uint16_t ZASFMCLOSE(ServiceObject* o, std::uint16_t handle) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.Close(s, handle); });
}
std::uint16_t ZASFMWRITE(ServiceObject* o, std::uint16_t handle, const void* buf,
                         std::uint16_t count) {
    return Fm(o, FM_GENERAL_FAILURE,
              [&](auto& t, auto* s) { return t.Write(s, handle, buf, count); });
}
std::uint16_t ZASFMREAD(ServiceObject* o, std::uint16_t handle, void* buf, std::uint16_t count) {
    return Fm(o, FM_GENERAL_FAILURE,
              [&](auto& t, auto* s) { return t.Read(s, handle, buf, count); });
}
std::uint32_t ZASFMSEEK(ServiceObject* o, std::uint16_t handle, std::int32_t offset,
                        std::uint16_t origin) {
    // All ones is also what Seek itself answers on failure, so callers have one value to test.
    return Fm(o, 0xFFFFFFFFu, [&](auto& t, auto* s) { return t.Seek(s, handle, offset, origin); });
}
std::uint16_t ZASFMCHDIR(ServiceObject* o, const char* path) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.ChDir(s, path); });
}
std::uint16_t ZASFMCHDRIVE(ServiceObject* o, std::uint16_t drive) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.ChDrive(s, drive); });
}
std::uint32_t ZASFMDATETIME(ServiceObject* o, FmDateTime* out, const char* path) {
    return Fm(o, 0xFFFFFFFFu, [&](auto& t, auto* s) { return t.DateTime(s, out, path); });
}
std::uint32_t ZASFMFILESIZE(ServiceObject* o, const char* path) {
    // Uses the same failure value as FileSize, since 0 is a valid size for an empty file.
    return Fm(o, 0xFFFFFFFFu, [&](auto& t, auto* s) { return t.FileSize(s, path); });
}
std::uint16_t ZASFMCURDIR(ServiceObject* o, std::uint16_t drive, char* buf) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.CurDir(s, drive, buf); });
}
std::uint16_t ZASFMMKDIR(ServiceObject* o, const char* path) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.MkDir(s, path); });
}
std::uint16_t ZASFMRMDIR(ServiceObject* o, const char* path) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.RmDir(s, path); });
}
std::uint16_t ZASFMKILL(ServiceObject* o, const char* path) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.Kill(s, path); });
}
std::uint16_t ZASFMRENAME(ServiceObject* o, const char* from, const char* to) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.Rename(s, from, to); });
}
std::uint16_t ZASFMGETATTR(ServiceObject* o, const char* path, std::uint16_t* attr) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.GetAttr(s, path, attr); });
}
std::uint16_t ZASFMSETATTR(ServiceObject* o, const char* path, std::uint16_t attr) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.SetAttr(s, path, attr); });
}
std::uint16_t ZASFMDIRFIRST(ServiceObject* o, const char* pattern, std::uint16_t attr,
                            const char** name) {
    return Fm(o, FM_GENERAL_FAILURE,
              [&](auto& t, auto* s) { return t.DirFirst(s, pattern, attr, name); });
}
std::uint16_t ZASFMDIRNEXT(ServiceObject* o, const char** name) {
    return Fm(o, FM_GENERAL_FAILURE, [&](auto& t, auto* s) { return t.DirNext(s, name); });
}
std::uint16_t ZASFMENDOFFILE(ServiceObject* o, std::uint16_t handle) {
    // The braces fix the type at 16 bits, where a plain 0 would make R an int. The value 0 agrees
    // with EndOfFile, which reports "not at the end" when it cannot tell.
    return Fm(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.EndOfFile(s, handle); });
}
std::uint16_t ZASFMFILELOCK(ServiceObject* o, std::uint16_t mode, std::uint16_t handle,
                            std::int32_t offset, std::int32_t length) {
    return Fm(o, FM_GENERAL_FAILURE,
              [&](auto& t, auto* s) { return t.FileLock(s, mode, handle, offset, length); });
}

}  // extern "C"

// Each of the 21 exported functions above has its line here; a new one needs a method, a table
// entry, a wrapper and an alias.
ZAS_EXPORT_ALIAS(ZASFMOPEN)
ZAS_EXPORT_ALIAS(ZASFMPATHOPEN)
ZAS_EXPORT_ALIAS(ZASFMCLOSE)
ZAS_EXPORT_ALIAS(ZASFMWRITE)
ZAS_EXPORT_ALIAS(ZASFMREAD)
ZAS_EXPORT_ALIAS(ZASFMSEEK)
ZAS_EXPORT_ALIAS(ZASFMCHDIR)
ZAS_EXPORT_ALIAS(ZASFMCHDRIVE)
ZAS_EXPORT_ALIAS(ZASFMDATETIME)
ZAS_EXPORT_ALIAS(ZASFMFILESIZE)
ZAS_EXPORT_ALIAS(ZASFMCURDIR)
ZAS_EXPORT_ALIAS(ZASFMMKDIR)
ZAS_EXPORT_ALIAS(ZASFMRMDIR)
ZAS_EXPORT_ALIAS(ZASFMKILL)
ZAS_EXPORT_ALIAS(ZASFMRENAME)
ZAS_EXPORT_ALIAS(ZASFMGETATTR)
ZAS_EXPORT_ALIAS(ZASFMSETATTR)
ZAS_EXPORT_ALIAS(ZASFMDIRFIRST)
ZAS_EXPORT_ALIAS(ZASFMDIRNEXT)
ZAS_EXPORT_ALIAS(ZASFMENDOFFILE)
ZAS_EXPORT_ALIAS(ZASFMFILELOCK)
