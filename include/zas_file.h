// The "FILE" file manager of mrkssw21. It answers result codes and never raises: a handle,
// count, position or 0 on success, else one of the FM_ codes (a u16, or the low word of a u32
// whose high word is then 0xFFFF). Every export also goes out with a leading underscore; a null
// object is the calling task's.
#pragma once

#include "zas.h"

extern "C" {

constexpr std::uint16_t FM_GENERAL_FAILURE = 0xFFFF;  // -1
constexpr std::uint16_t FM_ACCESS_DENIED = 0xFFFE;    // -2
constexpr std::uint16_t FM_NOT_FOUND = 0xFFFD;        // -3
constexpr std::uint16_t FM_TOO_MANY_FILES = 0xFFFB;   // -5
constexpr std::uint16_t FM_NOT_SAME_DRIVE = 0xFFFA;   // -6
constexpr std::uint16_t FM_BAD_PATH = 0xFFF8;         // -8

// Open flags: 0x04 creates (or truncates) for reading and writing, shared with nobody; else the
// low four bits give the access (0 read, 1 write, 2 both; other values read in text mode) and
// bits 4 to 7 the sharing (0x10 deny both, 0x20 deny write, 0x30 deny read, 0x40 deny none,
// others compatibility).
constexpr std::uint16_t FM_CREATE = 0x0004;
constexpr std::uint16_t FM_MAX_PATH = 128;  // longer paths are refused by ZASFMOPEN

struct FmDateTime {
    std::uint16_t year, month, day, hour, minute, second;
};

struct FileMethodTable {
    ServiceMethodTable common;
    std::uint16_t (*Open)(ServiceObject* self, const char* path, std::uint16_t flags);
    std::uint16_t (*PathOpen)(ServiceObject* self, const char* path, std::uint16_t flags,
                              const char* list, char* out, std::uint16_t* out_len);
    std::uint16_t (*Close)(ServiceObject* self, std::uint16_t handle);
    std::uint16_t (*Write)(ServiceObject* self, std::uint16_t handle, const void* buf,
                           std::uint16_t count);
    std::uint16_t (*Read)(ServiceObject* self, std::uint16_t handle, void* buf,
                          std::uint16_t count);
    std::uint32_t (*Seek)(ServiceObject* self, std::uint16_t handle, std::int32_t offset,
                          std::uint16_t origin);
    std::uint16_t (*ChDir)(ServiceObject* self, const char* path);
    std::uint16_t (*ChDrive)(ServiceObject* self, std::uint16_t drive);
    std::uint32_t (*DateTime)(ServiceObject* self, FmDateTime* out, const char* path);
    std::uint32_t (*FileSize)(ServiceObject* self, const char* path);
    std::uint16_t (*CurDir)(ServiceObject* self, std::uint16_t drive, char* buf);
    std::uint16_t (*MkDir)(ServiceObject* self, const char* path);
    std::uint16_t (*RmDir)(ServiceObject* self, const char* path);
    std::uint16_t (*Kill)(ServiceObject* self, const char* path);
    std::uint16_t (*Rename)(ServiceObject* self, const char* from, const char* to);
    std::uint16_t (*GetAttr)(ServiceObject* self, const char* path, std::uint16_t* attr);
    std::uint16_t (*SetAttr)(ServiceObject* self, const char* path, std::uint16_t attr);
    std::uint16_t (*DirFirst)(ServiceObject* self, const char* pattern, std::uint16_t attr,
                              const char** name);
    std::uint16_t (*DirNext)(ServiceObject* self, const char** name);
    std::uint16_t (*EndOfFile)(ServiceObject* self, std::uint16_t handle);
    std::uint16_t (*FileLock)(ServiceObject* self, std::uint16_t mode, std::uint16_t handle,
                              std::int32_t offset, std::int32_t length);
};

ZAS_API std::uint16_t ZASFMOPEN(ServiceObject* fm, const char* path, std::uint16_t flags);
// Opens path as given, else (when it names no drive or root) in each directory of the
// ";"-separated list; the full path found goes to out (FM_MAX_PATH + 1 bytes) when out is not null.
ZAS_API std::uint16_t ZASFMPATHOPEN(ServiceObject* fm, const char* path, std::uint16_t flags,
                                    const char* list, char* out, std::uint16_t* out_len);
ZAS_API std::uint16_t ZASFMCLOSE(ServiceObject* fm, std::uint16_t handle);
ZAS_API std::uint16_t ZASFMWRITE(ServiceObject* fm, std::uint16_t handle, const void* buf,
                                 std::uint16_t count);
ZAS_API std::uint16_t ZASFMREAD(ServiceObject* fm, std::uint16_t handle, void* buf,
                                std::uint16_t count);
// origin 0 start, 1 current, 2 end; 0xFFFFFFFF on failure.
ZAS_API std::uint32_t ZASFMSEEK(ServiceObject* fm, std::uint16_t handle, std::int32_t offset,
                                std::uint16_t origin);
ZAS_API std::uint16_t ZASFMCHDIR(ServiceObject* fm, const char* path);
ZAS_API std::uint16_t ZASFMCHDRIVE(ServiceObject* fm, std::uint16_t drive);  // 1 = A
ZAS_API std::uint32_t ZASFMDATETIME(ServiceObject* fm, FmDateTime* out, const char* path);
ZAS_API std::uint32_t ZASFMFILESIZE(ServiceObject* fm, const char* path);
// drive 0 = current, 1 = A; buf holds 256 bytes.
ZAS_API std::uint16_t ZASFMCURDIR(ServiceObject* fm, std::uint16_t drive, char* buf);
ZAS_API std::uint16_t ZASFMMKDIR(ServiceObject* fm, const char* path);
ZAS_API std::uint16_t ZASFMRMDIR(ServiceObject* fm, const char* path);
ZAS_API std::uint16_t ZASFMKILL(ServiceObject* fm, const char* path);
ZAS_API std::uint16_t ZASFMRENAME(ServiceObject* fm, const char* from, const char* to);
ZAS_API std::uint16_t ZASFMGETATTR(ServiceObject* fm, const char* path, std::uint16_t* attr);
ZAS_API std::uint16_t ZASFMSETATTR(ServiceObject* fm, const char* path, std::uint16_t attr);
// Each FILE object keeps its own search; the name stays valid until its next search call.
ZAS_API std::uint16_t ZASFMDIRFIRST(ServiceObject* fm, const char* pattern, std::uint16_t attr,
                                    const char** name);
ZAS_API std::uint16_t ZASFMDIRNEXT(ServiceObject* fm, const char** name);
ZAS_API std::uint16_t ZASFMENDOFFILE(ServiceObject* fm, std::uint16_t handle);
// mode 1 locks, other values unlock.
ZAS_API std::uint16_t ZASFMFILELOCK(ServiceObject* fm, std::uint16_t mode, std::uint16_t handle,
                                    std::int32_t offset, std::int32_t length);

}  // extern "C"
