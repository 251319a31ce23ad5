// QRLHOST storage files (thin wrappers over the DOS file calls, with length-prefixed strings)
// and memory files (named "__..." files kept in linked blocks in the heap "File Heap", or disk
// files behind the same record interface).
#pragma once

#include <cstdint>

extern "C" {

typedef std::int16_t StorageHandle;  // -1 = failure
struct ContainerDataRecord;
typedef ContainerDataRecord* ContainerDataHandle;

StorageHandle STORAGENEW(const char* path, std::uint16_t attribute);
StorageHandle STORAGEOPEN(const char* path, std::uint16_t style);
// location: 0 as passed, 1 program directory, 2 Windows directory; use_openfile: nonzero OpenFile.
StorageHandle STORAGEOPENEXTENDED(const char* path, std::uint16_t style, std::uint16_t location,
                                  std::uint16_t use_openfile);
std::uint16_t STORAGECLOSE(StorageHandle file);
std::uint16_t STORAGEREAD(StorageHandle file, void* buffer,
                          std::uint16_t count);  // 0xFFFF on error
std::uint16_t STORAGEWRITE(StorageHandle file, const void* buffer, std::uint16_t count);
std::int32_t STORAGESEEK(StorageHandle file, std::int32_t offset, std::uint16_t origin);
std::int32_t STORAGELENGTH(StorageHandle file);
// The result of the last write; texts of 65535 bytes and more are refused (0xFFFF) and nothing
// is written.
std::uint16_t STORAGEWRITESTRING(StorageHandle file, const char* text);
// 0, or -1 when the stored count runs past the end of the file (the variable then holds the
// bytes that were there).
std::int16_t STORAGEREADSTRING(StorageHandle file, char** variable);

// Memory files.
constexpr std::uint16_t kMemoryFileMagic = 0x0949;
constexpr std::int16_t kMfNotOpen = -1001, kMfNotMemoryFile = -1003, kMfDeleteOpen = -1004,
                       kMfNoMemory = -1005;

struct MemoryBlock;
struct MemoryFile {
    char name[61];
    std::uint16_t magic;
    std::uint16_t flags;  // bit 0 open, bit 1 disk file
    std::uint16_t last_used;
    MemoryBlock* first;
    MemoryBlock* current;
    MemoryBlock* last;
    std::uint16_t blocks;
    std::uint16_t index;
    std::uint16_t offset;
    std::uint32_t position;
    std::uint16_t first_size;
    std::uint16_t later_size;
    std::uint32_t size;
    std::uint16_t handle;
};

// The failure result of QLMFCREAT and QLMFOPEN: all bits set.
inline MemoryFile* const kMfFailed = reinterpret_cast<MemoryFile*>(~static_cast<std::uintptr_t>(0));

std::int16_t QLMFINIT();
MemoryFile* QLMFCREAT(const char* name, std::uint16_t attribute, std::uint32_t first_size);
MemoryFile* QLMFOPEN(const char* name, std::uint16_t style);
std::int16_t QLMFCLOSE(MemoryFile* file);
std::int16_t QLMFDELETE(const char* name);
std::int16_t QLMFREAD(MemoryFile* file, void* destination, std::uint16_t count);
std::int16_t QLMFWRITE(MemoryFile* file, const void* source, std::uint16_t count);
std::int32_t QLMFSEEK(MemoryFile* file, std::int32_t offset, std::uint16_t origin);
std::int16_t QLMFGETSIZE(MemoryFile* file, std::uint32_t* out);
std::int16_t QLMFGETCBAVAIL(MemoryFile* file, std::uint16_t* out);
std::int16_t QLMFSETPARMS(MemoryFile* file, std::uint16_t first_size, std::uint16_t later_size);
std::int16_t QLMFALLOCATE(MemoryFile* file, std::uint16_t count);
std::int32_t QLMFTOSTORAGE(MemoryFile* file, StorageHandle target, std::int32_t count);
std::int32_t QLMFFROMSTORAGE(MemoryFile* file, StorageHandle source, std::int32_t count);
std::int32_t QLMFTOCONTAINER(MemoryFile* file, ContainerDataHandle target, std::int32_t count);
std::int32_t QLMFFROMCONTAINER(MemoryFile* file, ContainerDataHandle source, std::int32_t count);
std::int16_t QLMFSEARCHPATH(std::uint16_t, std::uint16_t, std::uint16_t, const char* name,
                            std::uint16_t, std::uint16_t, std::uint16_t, char* out,
                            std::uint16_t size);
}
