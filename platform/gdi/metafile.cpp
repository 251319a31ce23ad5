/*
 * Keeps finished metafiles as byte vectors behind handles and moves them in and out of global
 * memory blocks. The store owns each object while the handle table holds only a raw pointer to it,
 * so the two must change together, as MakeMetaFile and DeleteMetaFile do. Bytes from a global
 * block pass CheckedMetaFileSize before they get a handle.
 */
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "include/merok/bytes.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_store.h"

namespace merok::gdi {

namespace {

struct MetaFileObject {
    std::vector<std::uint8_t> bytes;
};

std::mutex& StoreMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::uint32_t, std::unique_ptr<MetaFileObject>>& Store() {
    static std::unordered_map<std::uint32_t, std::unique_ptr<MetaFileObject>> store;
    return store;
}

}  // namespace

HMETAFILE MakeMetaFile(std::vector<std::uint8_t> bytes) {
    auto object = std::make_unique<MetaFileObject>();
    object->bytes = std::move(bytes);
    // The handle table gets the heap address, which stays the same when the pointer moves into the
    // store or the map rehashes.
    const std::uint32_t handle = AllocHandle(HandleKind::kMetaFile, object.get());
    if (!handle) return HMETAFILE{};
    std::lock_guard lock(StoreMutex());
    Store()[handle] = std::move(object);
    return HMETAFILE{handle};
}

const std::vector<std::uint8_t>* MetaFileBytes(HMETAFILE metafile) {
    auto* object =
        static_cast<MetaFileObject*>(LookupHandle(metafile.value, HandleKind::kMetaFile));
    return object ? &object->bytes : nullptr;
}

std::size_t CheckedMetaFileSize(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < meta::kHeaderBytes) return 0;
    ByteReader r(bytes);
    const std::uint16_t type = r.u16(), header_words = r.u16(), version = r.u16();
    // Widened before doubling: 0x80000009 words would wrap to 18 bytes in 32 bits and pass the
    // size test below.
    const std::uint64_t size = std::uint64_t{r.u32()} * 2;
    if (type != meta::kMemoryMetaFile && type != meta::kDiskMetaFile) return 0;
    if (header_words != meta::kHeaderWords) return 0;
    if (version != meta::kVersion100 && version != meta::kVersion300) return 0;
    // Bytes past the stated size are allowed, as a block may be longer than its metafile; the
    // answer tells the caller where to cut.
    if (size < meta::kHeaderBytes || size > bytes.size()) return 0;
    return static_cast<std::size_t>(size);
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
    if (!MetaFileBytes(metafile)) return kFalse;
    // The handle goes first, so no lookup through it can reach the object once it is erased.
    FreeHandle(metafile.value);
    std::lock_guard lock(StoreMutex());
    Store().erase(metafile.value);
    return kTrue;
}

HMETAFILE CopyMetaFile(HMETAFILE metafile, const char* file) {
    const std::vector<std::uint8_t>* bytes = MetaFileBytes(metafile);
    if (!bytes || file) return HMETAFILE{};
    return MakeMetaFile(*bytes);
}

HGLOBAL GetMetaFileBits(HMETAFILE metafile) {
    const std::vector<std::uint8_t>* bytes = MetaFileBytes(metafile);
    if (!bytes) return HGLOBAL{};
    const HGLOBAL block = kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(bytes->size()));
    void* at = kernel::GlobalLock(block);
    if (!at) {
        kernel::GlobalFree(block);
        return HGLOBAL{};
    }
    std::memcpy(at, bytes->data(), bytes->size());
    kernel::GlobalUnlock(block);
    // Ended only after the copy is made, so a failed allocation leaves the caller's handle usable.
    DeleteMetaFile(metafile);
    return block;
}

HMETAFILE SetMetaFileBits(HGLOBAL block) {
    const auto* at = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    if (!at) return HMETAFILE{};
    const std::span<const std::uint8_t> bytes(at, kernel::GlobalSize(block));
    const std::size_t size = CheckedMetaFileSize(bytes);
    // Copied while the block is locked, as bytes points into it; refused bytes give size 0 and an
    // empty copy.
    std::vector<std::uint8_t> copy(bytes.begin(),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(size));
    kernel::GlobalUnlock(block);
    if (!size) return HMETAFILE{};
    const HMETAFILE metafile = MakeMetaFile(std::move(copy));
    if (metafile) kernel::GlobalFree(block);
    return metafile;
}

}  // namespace merok::gdi
