// Public interface of the system services library mrkssw21: the service registry, the
// common shape of every service object, the "MEM " memory manager and the "SAM " asset
// manager with its exceptions.
//
// Every extern "C" function is also exported under the same name with a leading underscore
// (the name other modules import by); neither form ever lets a C++ exception out. C++ callers
// that want exceptions to travel use the merok::zas:: functions at the end of this header.
#pragma once

#include <cstdint>

#ifdef __cplusplus
#include <exception>
#endif

#define ZAS_API __attribute__((visibility("default")))

extern "C" {

// Four ASCII characters, the first in the low byte, padded with blanks ("MEM " = 0x204D454D).
typedef std::uint32_t ServiceId;

// An exception's code, handed on untouched. High word: 0 run error, 1 API status,
// 2 compile error; low word: the number.
typedef std::uint32_t ExceptionCode;

struct ServiceObject;
struct ServiceDescriptor;

// Slots 0 to 4, the same in every service; a service's own operations follow in its own
// table type, which begins with this one.
struct ServiceMethodTable {
    std::uint16_t (*AddRef)(ServiceObject* self);
    std::uint16_t (*Release)(ServiceObject* self);
    std::uint16_t (*GetInfo)(ServiceObject* self, ServiceId id, ServiceDescriptor* out);
    std::uint32_t (*GetVectorCnt)(ServiceObject* self);
    void* (*GetVector)(ServiceObject* self, std::uint32_t index);
};

// Every service object begins with its method table.
struct ServiceObject {
    const ServiceMethodTable* methods;
};

// Creates a service object for the task whose "MEM " object is given; null on failure.
typedef ServiceObject* (*ServiceCreator)(ServiceObject* mem);

struct ServiceDescriptor {
    const char* name;
    std::uint16_t version;
    std::uint16_t subversion;
    ServiceId id;
    ServiceCreator creator;
};

// ---- Registry -------------------------------------------------------------------------

ZAS_API ServiceObject* ZASSERVICEINIT(ServiceId id);
ZAS_API std::uint16_t ZASSERVICETERM(ServiceId id);
// extra: module handle of the library that supplied the object in the low word.
ZAS_API std::uint16_t ZASSERVICEOVERRIDE(ServiceId id, ServiceObject* obj, std::uint32_t extra);
ZAS_API ServiceObject* ZASSERVICEGETPTR(ServiceId id);
ZAS_API ServiceObject* ZASSERVICECREATEINSTANCE(ServiceId id, ServiceObject* mem);
ZAS_API ServiceObject* ZASSERVICECREATEREMOTEINST(ServiceId id, ServiceObject* mem,
                                                  std::uint32_t* module);
ZAS_API std::uint16_t ZASSERVICEGETINFO(ServiceId id, ServiceDescriptor* out);
ZAS_API std::uint16_t ZASSERVICEADDREF(ServiceId id);
ZAS_API std::uint16_t ZASSERVICERELEASE(ServiceId id);
ZAS_API std::uint32_t ZASSERVICEGETVECTORCNT(ServiceId id);
ZAS_API void* ZASSERVICEGETVECTOR(ServiceId id, std::uint32_t index);
ZAS_API std::uint16_t LIBMAIN();
ZAS_API std::uint16_t WEP(std::uint16_t exit_type);

// ---- "MEM " ---------------------------------------------------------------------------

struct MmHeapHeader;
typedef MmHeapHeader* MmHeap;  // null: the MEM object's own "General Heap"
typedef void* MmBlock;         // the block's bytes; its 4-byte header lies in front

constexpr std::uint16_t MM_ZEROINIT = 0x400;  // zero-filled memory

// Items of ZASMMHEAPINFO.
constexpr std::uint16_t MM_INFO_BYTES_IN_USE = 1;
constexpr std::uint16_t MM_INFO_SEGMENT_BYTES = 2;  // sum of the heap's segment sizes
constexpr std::uint16_t MM_INFO_NAME = 3;

struct MemMethodTable {
    ServiceMethodTable common;
    MmHeap (*HeapCreate)(ServiceObject* self, const char* name, std::uint16_t flags);
    std::uint16_t (*HeapDestroy)(ServiceObject* self, MmHeap heap);
    MmBlock (*BlkAlloc)(ServiceObject* self, MmHeap heap, std::uint16_t size, std::uint16_t flags);
    std::uint16_t (*BlkSize)(ServiceObject* self, MmBlock block);
    MmBlock (*BlkResize)(ServiceObject* self, MmBlock block, std::uint16_t size,
                         std::uint16_t flags);
    std::uint16_t (*BlkFree)(ServiceObject* self, MmBlock block);
    std::uint32_t (*HeapInfo)(ServiceObject* self, MmHeap heap, std::uint16_t item, char* buf,
                              std::uint16_t len);
    MmHeap (*HeapFromBlk)(ServiceObject* self, MmBlock block);
};

ZAS_API MmHeap ZASMMHEAPCREATE(ServiceObject* mem, const char* name, std::uint16_t flags);
// A null heap is refused here: "General Heap" holds the task's service objects.
ZAS_API std::uint16_t ZASMMHEAPDESTROY(ServiceObject* mem, MmHeap heap);
ZAS_API MmBlock ZASMMBLKALLOC(ServiceObject* mem, MmHeap heap, std::uint16_t size,
                              std::uint16_t flags);
ZAS_API std::uint16_t ZASMMBLKSIZE(ServiceObject* mem, MmBlock block);
ZAS_API MmBlock ZASMMBLKRESIZE(ServiceObject* mem, MmBlock block, std::uint16_t size,
                               std::uint16_t flags);
ZAS_API std::uint16_t ZASMMBLKFREE(ServiceObject* mem, MmBlock block);
ZAS_API std::uint32_t ZASMMHEAPINFO(ServiceObject* mem, MmHeap heap, std::uint16_t item, char* buf,
                                    std::uint16_t len);
ZAS_API MmHeap ZASMMHEAPFROMBLK(ServiceObject* mem, MmBlock block);

// ---- "SAM " ---------------------------------------------------------------------------

// Low four bits of a tracked operation's flag word.
constexpr std::uint16_t ASSET_UNTRACKED = 0;
constexpr std::uint16_t ASSET_SCOPE = 1;  // undone when its scope ends and when an exception passes
constexpr std::uint16_t ASSET_ON_ERROR = 2;  // undone only when an exception passes (3 alike)
constexpr std::uint16_t ASSET_ON_ERROR3 = 3;
constexpr std::uint16_t ASSET_NULL_ON_FAIL = 4;  // not tracked; a failed allocation answers null
constexpr std::uint16_t ASSET_MARKER = 5;
constexpr std::uint16_t ASSET_SETTLED = 6;
constexpr std::uint16_t ASSET_KIND_MASK = 0x0F;

// Undo actions (bits 4 to 7 of the flag word of ZASSAMASSETSAVE).
constexpr std::uint16_t ASSET_CALL = 0x00;  // call target(value)
constexpr std::uint16_t ASSET_BYTE = 0x10;  // write the value's low byte to target
constexpr std::uint16_t ASSET_WORD = 0x20;  // its low word
constexpr std::uint16_t ASSET_LONG = 0x30;  // all four bytes

// Undo function of an action-0x00 asset.
typedef void (*AssetUndo)(std::uintptr_t value);

// A try block; lives in the frame of the function that opens it.
struct HandlerFrame {
    HandlerFrame* outer;
    ExceptionCode code;    // stored by the exception that reached this frame
    std::uint16_t depth;   // handler depth when the frame opened
    std::uint16_t raised;  // 1 once an exception has reached this frame
};

struct SamMethodTable {
    ServiceMethodTable common;
    MmHeap (*HeapCreate)(ServiceObject* self, const char* name, std::uint16_t flags);
    void (*HeapDestroy)(ServiceObject* self, MmHeap heap);
    MmBlock (*BlkAlloc)(ServiceObject* self, MmHeap heap, std::uint16_t size, std::uint16_t flags);
    std::uint16_t (*BlkSize)(ServiceObject* self, MmBlock block);
    MmBlock (*BlkResize)(ServiceObject* self, MmBlock block, std::uint16_t size,
                         std::uint16_t flags);
    std::uint16_t (*BlkFree)(ServiceObject* self, MmBlock block);
    std::uint32_t (*HeapInfo)(ServiceObject* self, MmHeap heap, std::uint16_t item, char* buf,
                              std::uint16_t len);
    MmHeap (*HeapFromBlk)(ServiceObject* self, MmBlock block);
    void (*AssetSave)(ServiceObject* self, std::uintptr_t value, std::uintptr_t target,
                      std::uint16_t flags);
    void (*SaveBegin)(ServiceObject* self, std::uintptr_t scope);
    std::uintptr_t (*SaveEnd)(ServiceObject* self, std::uintptr_t scope);
    void (*HandlerBegin)(ServiceObject* self, HandlerFrame* frame);
    std::uintptr_t (*HandlerEnd)(ServiceObject* self);
    void (*Exception)(ServiceObject* self, ExceptionCode code);
    void (*SaveByte)(ServiceObject* self, std::uint8_t* addr, std::uint16_t kind);
    void (*SaveWord)(ServiceObject* self, std::uint16_t* addr, std::uint16_t kind);
    void (*SaveLong)(ServiceObject* self, std::uint32_t* addr, std::uint16_t kind);
    void (*AssetRemoved)(ServiceObject* self, std::uintptr_t value, std::uintptr_t new_value,
                         std::uintptr_t target);
    void (*Assertion)(ServiceObject* self, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    std::uint16_t (*HandleTraps)(ServiceObject* self, std::uint16_t flag);
};

// The method-table entries of SAM raise C++ exceptions (merok::zas::Exception). These exports
// cannot carry one across their C boundary: when an exception arises in them, the assets are undone
// down to the innermost try block as usual, the code is stored in that HandlerFrame with
// `raised` set, and the export answers its failure value (null, 0).
ZAS_API MmHeap ZASSAMHEAPCREATE(ServiceObject* sam, const char* name, std::uint16_t flags);
ZAS_API void ZASSAMHEAPDESTROY(ServiceObject* sam, MmHeap heap);
ZAS_API MmBlock ZASSAMBLKALLOC(ServiceObject* sam, MmHeap heap, std::uint16_t size,
                               std::uint16_t flags);
ZAS_API std::uint16_t ZASSAMBLKSIZE(ServiceObject* sam, MmBlock block);
ZAS_API MmBlock ZASSAMBLKRESIZE(ServiceObject* sam, MmBlock block, std::uint16_t size,
                                std::uint16_t flags);
ZAS_API std::uint16_t ZASSAMBLKFREE(ServiceObject* sam, MmBlock block);
ZAS_API std::uint32_t ZASSAMHEAPINFO(ServiceObject* sam, MmHeap heap, std::uint16_t item, char* buf,
                                     std::uint16_t len);
ZAS_API MmHeap ZASSAMHEAPFROMBLK(ServiceObject* sam, MmBlock block);
ZAS_API void ZASSAMASSETSAVE(ServiceObject* sam, std::uintptr_t value, std::uintptr_t target,
                             std::uint16_t flags);
ZAS_API void ZASSAMSAVEBEGIN(ServiceObject* sam, std::uintptr_t scope);
ZAS_API std::uintptr_t ZASSAMSAVEEND(ServiceObject* sam, std::uintptr_t scope);
ZAS_API void ZASSAMHANDLERBEGIN(ServiceObject* sam, HandlerFrame* frame);
ZAS_API std::uintptr_t ZASSAMHANDLEREND(ServiceObject* sam);
ZAS_API void ZASSAMEXCEPTION(ServiceObject* sam, ExceptionCode code);
ZAS_API void ZASSAMSAVEBYTE(ServiceObject* sam, std::uint8_t* addr, std::uint16_t kind);
ZAS_API void ZASSAMSAVEWORD(ServiceObject* sam, std::uint16_t* addr, std::uint16_t kind);
ZAS_API void ZASSAMSAVELONG(ServiceObject* sam, std::uint32_t* addr, std::uint16_t kind);
ZAS_API void ZASSAMASSETREMOVED(ServiceObject* sam, std::uintptr_t value);
ZAS_API void ZASSAMASSERTION(ServiceObject* sam, std::uint32_t a, std::uint32_t b, std::uint32_t c);
ZAS_API std::uint16_t ZASSAMHANDLETRAPS(ServiceObject* sam, std::uint16_t flag);

}  // extern "C"

#ifdef __cplusplus
namespace merok::zas {

constexpr ServiceId MakeServiceId(const char (&s)[5]) {
    return static_cast<ServiceId>(static_cast<std::uint8_t>(s[0])) |
           static_cast<ServiceId>(static_cast<std::uint8_t>(s[1])) << 8 |
           static_cast<ServiceId>(static_cast<std::uint8_t>(s[2])) << 16 |
           static_cast<ServiceId>(static_cast<std::uint8_t>(s[3])) << 24;
}

inline constexpr ServiceId kMem = MakeServiceId("MEM ");
inline constexpr ServiceId kSam = MakeServiceId("SAM ");
inline constexpr ServiceId kFile = MakeServiceId("FILE");
inline constexpr ServiceId kCls = MakeServiceId("CLS ");
inline constexpr ServiceId kDlib = MakeServiceId("DLIB");
inline constexpr ServiceId kPlat = MakeServiceId("PLAT");
inline constexpr ServiceId kZsi = MakeServiceId("ZSI ");

// ExceptionCode families.
enum class ExceptionFamily : std::uint16_t { RunError = 0, ApiStatus = 1, CompileError = 2 };

constexpr ExceptionCode MakeExceptionCode(ExceptionFamily family, std::uint16_t number) {
    return static_cast<ExceptionCode>(static_cast<std::uint16_t>(family)) << 16 | number;
}
constexpr ExceptionFamily FamilyOf(ExceptionCode code) {
    return static_cast<ExceptionFamily>(code >> 16);
}
constexpr std::uint16_t NumberOf(ExceptionCode code) {
    return static_cast<std::uint16_t>(code);
}

// SAM's own "out of memory" (run error 7).
inline constexpr ExceptionCode kOutOfMemory = 7;

// What a SAM exception is in C++. Caught by the TryBlock that it was raised to.
class ZAS_API Exception : public std::exception {
public:
    explicit Exception(ExceptionCode code, const HandlerFrame* frame = nullptr)
        : code_(code), frame_(frame) {}
    ExceptionCode code() const { return code_; }
    const HandlerFrame* frame() const { return frame_; }
    const char* what() const noexcept override;

private:
    ExceptionCode code_;
    const HandlerFrame* frame_;
};

// The calling task's SAM object (null when the task has not started "SAM ").
ZAS_API ServiceObject* Sam();

// Undoes the pending assets down to the innermost try block, stores the code there and
// throws merok::zas::Exception. Without an open try block the task stops (fatal). A null sam is
// the calling task's.
[[noreturn]] ZAS_API void Raise(ExceptionCode code, ServiceObject* sam = nullptr);

// Tracked memory (throwing forms of the SAM exports; null sam = the calling task's).
ZAS_API MmBlock BlkAlloc(MmHeap heap, std::uint16_t size, std::uint16_t flags,
                         ServiceObject* sam = nullptr);
ZAS_API MmBlock BlkResize(MmBlock block, std::uint16_t size, std::uint16_t flags,
                          ServiceObject* sam = nullptr);
ZAS_API void BlkFree(MmBlock block, ServiceObject* sam = nullptr);
ZAS_API MmHeap HeapCreate(const char* name, std::uint16_t flags, ServiceObject* sam = nullptr);
ZAS_API void HeapDestroy(MmHeap heap, ServiceObject* sam = nullptr);
ZAS_API void AssetSave(std::uintptr_t value, std::uintptr_t target, std::uint16_t flags,
                       ServiceObject* sam = nullptr);
ZAS_API void SaveWord(std::uint16_t* addr, std::uint16_t kind, ServiceObject* sam = nullptr);
ZAS_API void SaveLong(std::uint32_t* addr, std::uint16_t kind, ServiceObject* sam = nullptr);
ZAS_API void SaveByte(std::uint8_t* addr, std::uint16_t kind, ServiceObject* sam = nullptr);

// A cleanup scope. Ending normally undoes its kind-1 assets and keeps the others; when a C++
// exception leaves it (one that did not come through Raise), every pending asset above it is
// undone as an exception would.
class ZAS_API CleanupScope {
public:
    explicit CleanupScope(ServiceObject* sam = nullptr);
    ~CleanupScope();
    CleanupScope(const CleanupScope&) = delete;
    CleanupScope& operator=(const CleanupScope&) = delete;
    // Ends the scope now (as at its end).
    void End();

private:
    ServiceObject* sam_;
    std::uint32_t pos_;
    int uncaught_;
    bool open_;
};

// A try block. Run() opens the block, calls the body and closes the block; an exception raised to
// this block is caught there and Run answers false with the code in code(). Raising again from the
// handler therefore reaches the next outer block. Any other C++ exception passes through,
// undoing the assets recorded inside the block on its way.
class ZAS_API TryBlock {
public:
    explicit TryBlock(ServiceObject* sam = nullptr);
    ~TryBlock();
    TryBlock(const TryBlock&) = delete;
    TryBlock& operator=(const TryBlock&) = delete;

    template <class F>
    bool Run(F&& body) {
        Begin();
        try {
            body();
        } catch (const Exception& e) {
            if (e.frame() != &frame_) throw;
            End();
            return false;
        }
        // An exception that reached this block through a C export left its code here.
        bool ok = !raised();
        End();
        return ok;
    }
    ExceptionCode code() const { return frame_.code; }
    bool raised() const { return frame_.raised != 0; }
    HandlerFrame& frame() { return frame_; }

private:
    void Begin();
    void End();

    ServiceObject* sam_;
    HandlerFrame frame_;
    std::uint32_t pos_;
    int uncaught_;
    bool open_;
};

// Allocates a service object of the given size from the MEM object's "General Heap",
// zero-filled, with the MEM object noted in front of it; null on failure.
ZAS_API void* AllocServiceObject(std::uint16_t size, ServiceObject* mem);
ZAS_API void FreeServiceObject(void* obj);

}  // namespace merok::zas
#endif
