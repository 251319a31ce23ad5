// The DOS file layer: drive letters mapped to host directories, DOS path syntax ("\" and "/"),
// case-blind resolution of existing names, handles opened with DOS access and share modes,
// DOS attributes, dates and times, directory searches with DOS wildcards and byte-range locks.
// Every function answers a DOS error code (kOk on success) and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace merok::kernel::dos {

// DOS error codes, as the callers map them.
inline constexpr std::uint16_t kOk = 0;
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInvalidDrive = 15;
inline constexpr std::uint16_t kCurrentDirectory = 16;
inline constexpr std::uint16_t kNotSameDevice = 17;
inline constexpr std::uint16_t kNoMoreFiles = 18;
inline constexpr std::uint16_t kGeneralFailure = 31;
inline constexpr std::uint16_t kSharingViolation = 32;
inline constexpr std::uint16_t kLockViolation = 33;
inline constexpr std::uint16_t kDiskFull = 39;
inline constexpr std::uint16_t kFileExists = 80;
inline constexpr std::uint16_t kInvalidParameter = 87;
inline constexpr std::uint16_t kInvalidName = 123;

std::uint16_t ErrorFromErrno(int err);

enum Attribute : std::uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

// ---- Drives (1 = A) ------------------------------------------------------------------
// At start drive C is the host's "/" and the default drive, its current directory the
// process's working directory; the environment variable MEROK_DRIVES maps more drives to
// existing host directories ("A=/media/disk;T=/tmp"), so that a program started by another
// sees the drives its starter gave it. Mapping a drive sets its current directory to its root.
inline constexpr const char* kDrivesVariable = "MEROK_DRIVES";
std::uint16_t MapDrive(int drive, const std::filesystem::path& root);
void UnmapDrive(int drive);
void ResetDrives();
int GetDefaultDrive();
std::uint16_t SetDefaultDrive(int drive);
bool IsDriveMapped(int drive);
// Current directory of a drive (0 = the default drive) as "C:\DIR\SUB" ("C:\" at the root).
std::uint16_t GetCurrentDirectory(int drive, std::string& out);
std::uint16_t ChangeDirectory(std::string_view path);

// A DOS path resolved against the drive map. Directory names are matched case-blind; the last
// name too when such an entry exists, else it keeps the case it was given (for creating).
struct HostPath {
    int drive = 0;
    std::string dos;             // full DOS path, with the names as found on disk
    std::filesystem::path host;  // the host path
    bool exists = false;
    bool is_root = false;
};
std::uint16_t Resolve(std::string_view path, HostPath& out);

// While at least one scope is open, case-blind resolution remembers what it learned of each
// directory (the names found, a directory's whole listing once a name was not found as
// given), so that a job resolving many names below the same directories asks the host once.
// The layer's own creates, renames and deletes keep what is remembered true; a change made
// around the layer is not seen until the last scope closes, so a scope spans one job (an
// extraction run), not a program. Closing the last scope forgets everything.
class NameCacheScope {
public:
    NameCacheScope();
    ~NameCacheScope();
    NameCacheScope(const NameCacheScope&) = delete;
    NameCacheScope& operator=(const NameCacheScope&) = delete;
};
// For code that changes a host directory's entries without this layer: what is remembered
// of that directory is dropped.
void ForgetNames(const std::filesystem::path& host_dir);

// ---- Handles -------------------------------------------------------------------------
enum class Access : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class Share : std::uint8_t { kCompatibility, kDenyAll, kDenyWrite, kDenyRead, kDenyNone };

struct OpenMode {
    Access access = Access::kRead;
    Share share = Share::kCompatibility;
    bool create = false;      // create or truncate; the share mode is checked before truncating
    bool create_new = false;  // with create: only a file that does not exist yet (kFileExists)
    // With create: an existing file keeps its bytes, for a caller that writes over them and
    // cuts the file at its new end with TruncateFile (no truncation to nothing first).
    bool keep_contents = false;
    bool text = false;        // reads turn CR LF into LF and end at Ctrl-Z
};

std::uint16_t Open(std::string_view path, const OpenMode& mode, std::uint16_t& handle);
std::uint16_t Close(std::uint16_t handle);
std::uint16_t Read(std::uint16_t handle, void* buf, std::size_t count, std::size_t& done);
std::uint16_t Write(std::uint16_t handle, const void* buf, std::size_t count, std::size_t& done);
// origin: 0 start, 1 current position, 2 end.
std::uint16_t Seek(std::uint16_t handle, std::int64_t offset, int origin, std::uint64_t& pos);
std::uint16_t GetFileSize(std::uint16_t handle, std::uint64_t& size);
// Cuts the file (or extends it with zeros) to size; the position stays where it was.
std::uint16_t TruncateFile(std::uint16_t handle, std::uint64_t size);
// Byte-range locks conflict between any two handles, also of one process; an unlock must name
// exactly a range that this handle locked.
std::uint16_t LockRange(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                        bool lock);
std::uint16_t GetFileTime(std::uint16_t handle, std::uint16_t& date, std::uint16_t& time);
std::uint16_t SetFileTime(std::uint16_t handle, std::uint16_t date, std::uint16_t time);

// ---- Names ---------------------------------------------------------------------------
std::uint16_t MakeDirectory(std::string_view path);
std::uint16_t RemoveDirectory(std::string_view path);
std::uint16_t DeleteFile(std::string_view path);
std::uint16_t RenameFile(std::string_view from, std::string_view to);
std::uint16_t GetAttributes(std::string_view path, std::uint16_t& attr);
std::uint16_t SetAttributes(std::string_view path, std::uint16_t attr);
std::uint16_t GetPathSize(std::string_view path, std::uint64_t& size);

// ---- Directory searches --------------------------------------------------------------
struct FindEntry {
    std::string name;  // CP1252
    std::uint8_t attr = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
};

// One search in progress; each owner keeps its own.
class FindState {
public:
    std::uint16_t First(std::string_view pattern, std::uint16_t attr_mask, FindEntry& out);
    std::uint16_t Next(FindEntry& out);
    void Clear() {
        entries_.clear();
        next_ = 0;
    }

private:
    std::vector<FindEntry> entries_;
    std::size_t next_ = 0;
};

// DOS wildcard match of a name (case-blind): "*", "?" (also matching nothing before a dot or
// the end), "*.*" matching every name, a trailing "." matching names without extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---- DOS dates and times (local time) ------------------------------------------------
std::uint16_t PackDate(int year, int month, int day);
std::uint16_t PackTime(int hour, int minute, int second);
// Host time to DOS date and time; years before 1980 give 1980-01-01 00:00:00.
void ToDosDateTime(std::int64_t unix_seconds, std::uint16_t& date, std::uint16_t& time);
std::int64_t FromDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace merok::kernel::dos
