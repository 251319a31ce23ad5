// The "SAM " service object: tracked memory on top of MEM, cleanup scopes, try blocks and
// exceptions; its exports; and the C++ forms (merok::zas::Raise, CleanupScope, TryBlock).
#include "platform/kernel/fatal.h"
#include "services/asset_stack.h"
#include "services/creators.h"
#include "services/service_object.h"

#include <exception>
#include <new>

namespace merok::services {
namespace {

constexpr ServiceId kSamId = merok::zas::MakeServiceId("SAM ");
// The stack block gets room for 32 entries while capacity records 31, so one entry lies beyond the
// recorded limit. Keep kInitialRoom at least as large as kInitialCapacity if either changes.
constexpr std::uint16_t kInitialCapacity = 31;
constexpr std::uint16_t kInitialRoom = 32;

// Reads the table through s->mem on each call, so that field must be set before the first use and
// the object must outlive the last one.
const MemMethodTable& MemOf(SamObject* s) {
    return *TableOf<MemMethodTable>(s->mem);
}

// Undo functions of tracked memory: through the calling task's MEM object.
void UndoBlock(std::uintptr_t block) {
    ZASMMBLKFREE(nullptr, reinterpret_cast<MmBlock>(block));
}
void UndoHeap(std::uintptr_t heap) {
    ZASMMHEAPDESTROY(nullptr, reinterpret_cast<MmHeap>(heap));
}
// These addresses go on the stack as an entry's target, and the same numbers let MarkRemoved name
// the entry to drop. They are const and not constexpr because the language bars reinterpret_cast
// from constant expressions.
const auto kUndoBlock = reinterpret_cast<std::uintptr_t>(&UndoBlock);
const auto kUndoHeap = reinterpret_cast<std::uintptr_t>(&UndoHeap);

// Settles what becomes of a fresh heap or block. With kind ASSET_NULL_ON_FAIL the result goes back
// as it is, null or not, and nothing is recorded, so freeing it is up to the caller. With another
// kind a null raises kOutOfMemory and a good result is recorded together with its undo function.
template <class T>
T Track(SamObject* sam, T result, std::uintptr_t undo, std::uint16_t flags) {
    // The flags word mixes MEM's own bits with the asset kind; only the kind belongs in the entry.
    std::uint16_t kind = flags & ASSET_KIND_MASK;
    if (kind == ASSET_NULL_ON_FAIL) return result;
    // This test has to stand before Record, or a null would go on the stack with an undo function
    // to call on it.
    if (!result) RaiseTo(sam, merok::zas::kOutOfMemory);
    Record(sam, reinterpret_cast<std::uintptr_t>(result), undo, kind);
    return result;
}

// Runs from the Release slot once no reference is left. It frees the entry stack as a plain block
// and calls no undo function for entries still on it. The object itself goes last, since its mem
// pointer is needed to free the stack.
void DestroySam(SamObject* s) {
    s->traps = 0;
    if (s->stack) MemOf(s).BlkFree(s->mem, s->stack);
    s->stack = nullptr;
    s->in_use = s->depth = s->capacity = 0;
    merok::zas::FreeServiceObject(s);
}

using Common = CommonSlots<SamObject, kSamId, DestroySam>;

MmHeap SlotHeapCreate(ServiceObject* self, const char* name, std::uint16_t flags) {
    SamObject* s = SamOf(self);
    return Track(s, MemOf(s).HeapCreate(s->mem, name, flags), kUndoHeap, flags);
}
void SlotHeapDestroy(ServiceObject* self, MmHeap heap) {
    SamObject* s = SamOf(self);
    if (!heap) return;
    MemOf(s).HeapDestroy(s->mem, heap);
    // The target must be the one Track recorded, and 0 says that no new value takes the heap's
    // place. An entry left behind would destroy the heap a second time when its scope is undone.
    MarkRemoved(s, reinterpret_cast<std::uintptr_t>(heap), 0, kUndoHeap);
}
MmBlock SlotBlkAlloc(ServiceObject* self, MmHeap heap, std::uint16_t size, std::uint16_t flags) {
    SamObject* s = SamOf(self);
    return Track(s, MemOf(s).BlkAlloc(s->mem, heap, size, flags), kUndoBlock, flags);
}
std::uint16_t SlotBlkSize(ServiceObject* self, MmBlock block) {
    SamObject* s = SamOf(self);
    return MemOf(s).BlkSize(s->mem, block);
}
// MEM may answer with the same address or with a moved block, and the record has to follow. If
// block A moves to B, MarkRemoved gets both addresses, so that a later undo frees B and not A. If
// the address stays the same, the entry is still right and is left alone.
MmBlock SlotBlkResize(ServiceObject* self, MmBlock block, std::uint16_t size, std::uint16_t flags) {
    SamObject* s = SamOf(self);
    MmBlock r = MemOf(s).BlkResize(s->mem, block, size, flags);
    // Track never records blocks of this kind, so there is no entry to bring up to date, and a
    // null simply goes back to the caller.
    if ((flags & ASSET_KIND_MASK) == ASSET_NULL_ON_FAIL) return r;
    if (!r) RaiseTo(s, merok::zas::kOutOfMemory);
    if (r != block)
        MarkRemoved(s, reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(r),
                    kUndoBlock);
    return r;
}
std::uint16_t SlotBlkFree(ServiceObject* self, MmBlock block) {
    SamObject* s = SamOf(self);
    // The entry is dropped before the block is freed, so that it does not outlive the block and
    // free it again.
    MarkRemoved(s, reinterpret_cast<std::uintptr_t>(block), 0, kUndoBlock);
    return MemOf(s).BlkFree(s->mem, block);
}
std::uint32_t SlotHeapInfo(ServiceObject* self, MmHeap heap, std::uint16_t item, char* buf,
                           std::uint16_t len) {
    SamObject* s = SamOf(self);
    return MemOf(s).HeapInfo(s->mem, heap, item, buf, len);
}
MmHeap SlotHeapFromBlk(ServiceObject* self, MmBlock block) {
    SamObject* s = SamOf(self);
    return MemOf(s).HeapFromBlk(s->mem, block);
}
// The caller's flags go into the entry unmasked, unlike in the byte, word and long slots below.
void SlotAssetSave(ServiceObject* self, std::uintptr_t value, std::uintptr_t target,
                   std::uint16_t flags) {
    Record(SamOf(self), value, target, flags);
}
void SlotSaveBegin(ServiceObject* self, std::uintptr_t scope) {
    Record(SamOf(self), scope, 0, ASSET_MARKER);
}
// The scope argument is not looked at, since EndScope gets only the object. Begin and end calls
// therefore have to nest strictly.
std::uintptr_t SlotSaveEnd(ServiceObject* self, std::uintptr_t) {
    return EndScope(SamOf(self));
}
void SlotHandlerBegin(ServiceObject* self, HandlerFrame* frame) {
    BeginTry(SamOf(self), frame);
}
std::uintptr_t SlotHandlerEnd(ServiceObject* self) {
    return EndScope(SamOf(self));
}
void SlotException(ServiceObject* self, ExceptionCode code) {
    RaiseTo(SamOf(self), code);
}
// Stores the byte's present content as the entry's value and its address as the target, so it must
// be called before the byte is changed. The address is read at once and must not be null. Masking
// the kind keeps stray bits of the caller from mixing with the width flag.
void SlotSaveByte(ServiceObject* self, std::uint8_t* addr, std::uint16_t kind) {
    Record(SamOf(self), *addr, reinterpret_cast<std::uintptr_t>(addr),
           (kind & ASSET_KIND_MASK) | ASSET_BYTE);
}
void SlotSaveWord(ServiceObject* self, std::uint16_t* addr, std::uint16_t kind) {
    Record(SamOf(self), *addr, reinterpret_cast<std::uintptr_t>(addr),
           (kind & ASSET_KIND_MASK) | ASSET_WORD);
}
void SlotSaveLong(ServiceObject* self, std::uint32_t* addr, std::uint16_t kind) {
    Record(SamOf(self), *addr, reinterpret_cast<std::uintptr_t>(addr),
           (kind & ASSET_KIND_MASK) | ASSET_LONG);
}
void SlotAssetRemoved(ServiceObject* self, std::uintptr_t value, std::uintptr_t new_value,
                      std::uintptr_t target) {
    MarkRemoved(SamOf(self), value, new_value, target);
}
void SlotAssertion(ServiceObject*, std::uint32_t, std::uint32_t, std::uint32_t) {
    merok::kernel::FatalAppExit(0, "SAM: assertion failed");
}
// Answers the flag just stored, not the previous setting.
std::uint16_t SlotHandleTraps(ServiceObject* self, std::uint16_t flag) {
    return SamOf(self)->traps = flag;
}

// The position of each entry is the calling contract, with the common slots first so that a
// ServiceObject's methods pointer can be read as the full table. The compiler does not catch every
// mix-up: SlotBlkSize and SlotBlkFree have the same signature and could be swapped unnoticed.
constexpr SamMethodTable kSamTable{
    Common::table,    SlotHeapCreate, SlotHeapDestroy, SlotBlkAlloc,  SlotBlkSize,   SlotBlkResize,
    SlotBlkFree,      SlotHeapInfo,   SlotHeapFromBlk, SlotAssetSave, SlotSaveBegin, SlotSaveEnd,
    SlotHandlerBegin, SlotHandlerEnd, SlotException,   SlotSaveByte,  SlotSaveWord,  SlotSaveLong,
    SlotAssetRemoved, SlotAssertion,  SlotHandleTraps,
};

// The built-in SAM object behind an instance argument (null: the calling task's).
SamObject* Resolve(ServiceObject* sam) {
    if (!sam) sam = ZASSERVICEGETPTR(kSamId);
    // SamOf casts to SamObject, which only fits objects made by CreateSamService. Comparing the
    // table address turns away a SAM object of another make before its fields are touched.
    if (!sam || sam->methods != &kSamTable.common) return nullptr;
    return SamOf(sam);
}

// For callers that cannot go on without the service. They use the result unchecked, which relies
// on FatalAppExit not returning.
SamObject* ResolveOrStop(ServiceObject* sam) {
    SamObject* s = Resolve(sam);
    if (!s) merok::kernel::FatalAppExit(0, "SAM: the service is not started in this task");
    return s;
}

// Tells whether a scope's own marker is still at the position it noted. The stack may have been
// cut below pos, or cut and filled again by another scope, so the length is tested first and then
// the marker's value and target. Target 0 stands for a cleanup scope and 1 for a try frame.
bool MarkerAt(SamObject* s, std::uint32_t pos, std::uintptr_t value, std::uintptr_t target) {
    if (!s->stack || s->in_use <= pos) return false;
    const AssetEntry& e = s->stack[pos];
    return e.kind == ASSET_MARKER && e.value == value && e.target == target;
}

}  // namespace

// Cannot go through CreateServiceObject, which answers null in a task without SAM. Failures are
// therefore handled by hand: each one answers null and leaves nothing allocated. The mem field is
// set before the stack is requested because MemOf reads it.
ServiceObject* CreateSamService(ServiceObject* mem) {
    void* p = merok::zas::AllocServiceObject(sizeof(SamObject), mem);
    if (!p) return nullptr;
    auto* s = new (p) SamObject{};
    s->methods = &kSamTable.common;
    s->mem = mem;
    s->traps = 1;
    s->capacity = kInitialCapacity;
    s->stack = static_cast<AssetEntry*>(MemOf(s).BlkAlloc(
        mem, nullptr, kInitialRoom * sizeof(AssetEntry), MM_ZEROINIT | ASSET_NULL_ON_FAIL));
    if (!s->stack) {
        merok::zas::FreeServiceObject(s);
        return nullptr;
    }
    return s;
}

}  // namespace merok::services

using namespace merok::services;

namespace merok::zas {

const char* Exception::what() const noexcept {
    return "system services exception";
}

// Hands back whatever object the task has registered, or null if there is none. Unlike Resolve, it
// does not check that the object uses the method table above.
ServiceObject* Sam() {
    return ZASSERVICEGETPTR(MakeServiceId("SAM "));
}

void Raise(ExceptionCode code, ServiceObject* sam) {
    RaiseTo(ResolveOrStop(sam), code);
}

// This and the following C++ forms call the slot functions directly and not the exports. The
// exports go through Dispatch, which swallows exceptions and gives a failure value; here an
// exception from the slot reaches the caller.
MmBlock BlkAlloc(MmHeap heap, std::uint16_t size, std::uint16_t flags, ServiceObject* sam) {
    return SlotBlkAlloc(ResolveOrStop(sam), heap, size, flags);
}
MmBlock BlkResize(MmBlock block, std::uint16_t size, std::uint16_t flags, ServiceObject* sam) {
    return SlotBlkResize(ResolveOrStop(sam), block, size, flags);
}
void BlkFree(MmBlock block, ServiceObject* sam) {
    SlotBlkFree(ResolveOrStop(sam), block);
}
MmHeap HeapCreate(const char* name, std::uint16_t flags, ServiceObject* sam) {
    return SlotHeapCreate(ResolveOrStop(sam), name, flags);
}
void HeapDestroy(MmHeap heap, ServiceObject* sam) {
    SlotHeapDestroy(ResolveOrStop(sam), heap);
}
void AssetSave(std::uintptr_t value, std::uintptr_t target, std::uint16_t flags,
               ServiceObject* sam) {
    SlotAssetSave(ResolveOrStop(sam), value, target, flags);
}
void SaveByte(std::uint8_t* addr, std::uint16_t kind, ServiceObject* sam) {
    SlotSaveByte(ResolveOrStop(sam), addr, kind);
}
void SaveWord(std::uint16_t* addr, std::uint16_t kind, ServiceObject* sam) {
    SlotSaveWord(ResolveOrStop(sam), addr, kind);
}
void SaveLong(std::uint32_t* addr, std::uint16_t kind, ServiceObject* sam) {
    SlotSaveLong(ResolveOrStop(sam), addr, kind);
}

// Without a built-in SAM object the scope stays closed and does nothing. The language initialises
// members in the order of their declaration, so sam_ must be declared before open_, which is
// computed from it.
CleanupScope::CleanupScope(ServiceObject* sam)
    : sam_(Resolve(sam)), pos_(0), uncaught_(std::uncaught_exceptions()), open_(sam_ != nullptr) {
    if (!open_) return;
    // Taken before Record, so it is the index at which the marker will land.
    pos_ = SamOf(sam_)->in_use;
    Record(SamOf(sam_), reinterpret_cast<std::uintptr_t>(this), 0, ASSET_MARKER);
}

// Ends the scope if End has not done so. Comparing exception counts, not just testing for one,
// matters for a scope built during unwinding: it starts with a count of 1, a normal exit still
// sees 1 and counts as normal, and a further exception gives 2 and counts as a failure.
CleanupScope::~CleanupScope() {
    if (!open_) return;
    open_ = false;
    SamObject* s = SamOf(sam_);
    // A raised exception has already passed this scope's marker.
    if (MarkerAt(s, pos_, reinterpret_cast<std::uintptr_t>(this), 0))
        EndScopeAt(s, pos_, std::uncaught_exceptions() > uncaught_);
}

void CleanupScope::End() {
    if (!open_) return;
    // Cleared before the scope is ended, so the destructor will not end it again even if an undo
    // step raises.
    open_ = false;
    SamObject* s = SamOf(sam_);
    if (MarkerAt(s, pos_, reinterpret_cast<std::uintptr_t>(this), 0)) EndScopeAt(s, pos_, false);
}

// Only looks up the service; nothing goes on the stack until Begin.
TryBlock::TryBlock(ServiceObject* sam)
    : sam_(Resolve(sam)), frame_{}, pos_(0), uncaught_(0), open_(false) {}

// A second call while the block is open does nothing, but after End the block can be begun again.
// The address of frame_ identifies the marker, so the object must stay where it is while open.
void TryBlock::Begin() {
    if (open_ || !sam_) return;
    open_ = true;
    uncaught_ = std::uncaught_exceptions();
    pos_ = SamOf(sam_)->in_use;
    BeginTry(SamOf(sam_), &frame_);
}

// Works as the CleanupScope destructor does, but looks for the frame's address with target 1.
TryBlock::~TryBlock() {
    if (!open_) return;
    open_ = false;
    SamObject* s = SamOf(sam_);
    if (MarkerAt(s, pos_, reinterpret_cast<std::uintptr_t>(&frame_), 1))
        EndScopeAt(s, pos_, std::uncaught_exceptions() > uncaught_);
}

void TryBlock::End() {
    if (!open_) return;
    open_ = false;
    SamObject* s = SamOf(sam_);
    if (MarkerAt(s, pos_, reinterpret_cast<std::uintptr_t>(&frame_), 1)) EndScopeAt(s, pos_, false);
}

}  // namespace merok::zas

extern "C" {

// Expects a parameter named sam in the enclosing function. Inside the call, t is the method table
// and o the object Dispatch settled on, so a null sam has already been replaced by the task's
// object. The fail value answers for a missing service and for an exception.
#define SAM_CALL(ret, fail, call)                           \
    return Dispatch<SamMethodTable>(sam, kSamId, ret{fail}, \
                                    [&](auto& t, auto* o) { return t.call; })
#define SAM_CALL_VOID(call) \
    DispatchVoid<SamMethodTable>(sam, kSamId, [&](auto& t, auto* o) { t.call; })

MmHeap ZASSAMHEAPCREATE(ServiceObject* sam, const char* name, std::uint16_t flags) {
    SAM_CALL(MmHeap, nullptr, HeapCreate(o, name, flags));
}
void ZASSAMHEAPDESTROY(ServiceObject* sam, MmHeap heap) {
    SAM_CALL_VOID(HeapDestroy(o, heap));
}
MmBlock ZASSAMBLKALLOC(ServiceObject* sam, MmHeap heap, std::uint16_t size, std::uint16_t flags) {
    SAM_CALL(MmBlock, nullptr, BlkAlloc(o, heap, size, flags));
}
std::uint16_t ZASSAMBLKSIZE(ServiceObject* sam, MmBlock block) {
    SAM_CALL(std::uint16_t, 0, BlkSize(o, block));
}
MmBlock ZASSAMBLKRESIZE(ServiceObject* sam, MmBlock block, std::uint16_t size,
                        std::uint16_t flags) {
    SAM_CALL(MmBlock, nullptr, BlkResize(o, block, size, flags));
}
// The failure value is 1 here, where the other exports with a result answer 0 or null.
std::uint16_t ZASSAMBLKFREE(ServiceObject* sam, MmBlock block) {
    SAM_CALL(std::uint16_t, 1, BlkFree(o, block));
}
std::uint32_t ZASSAMHEAPINFO(ServiceObject* sam, MmHeap heap, std::uint16_t item, char* buf,
                             std::uint16_t len) {
    SAM_CALL(std::uint32_t, 0, HeapInfo(o, heap, item, buf, len));
}
MmHeap ZASSAMHEAPFROMBLK(ServiceObject* sam, MmBlock block) {
    SAM_CALL(MmHeap, nullptr, HeapFromBlk(o, block));
}
void ZASSAMASSETSAVE(ServiceObject* sam, std::uintptr_t value, std::uintptr_t target,
                     std::uint16_t flags) {
    SAM_CALL_VOID(AssetSave(o, value, target, flags));
}
void ZASSAMSAVEBEGIN(ServiceObject* sam, std::uintptr_t scope) {
    SAM_CALL_VOID(SaveBegin(o, scope));
}
std::uintptr_t ZASSAMSAVEEND(ServiceObject* sam, std::uintptr_t scope) {
    SAM_CALL(std::uintptr_t, 0, SaveEnd(o, scope));
}
// A null frame opens no scope, so such a call must not be paired with ZASSAMHANDLEREND.
void ZASSAMHANDLERBEGIN(ServiceObject* sam, HandlerFrame* frame) {
    if (frame) SAM_CALL_VOID(HandlerBegin(o, frame));
}
std::uintptr_t ZASSAMHANDLEREND(ServiceObject* sam) {
    SAM_CALL(std::uintptr_t, 0, HandlerEnd(o));
}
void ZASSAMEXCEPTION(ServiceObject* sam, ExceptionCode code) {
    SAM_CALL_VOID(Exception(o, code));
}
// The null test is made here because the slot reads the address without checking it; the same goes
// for the word and long forms.
void ZASSAMSAVEBYTE(ServiceObject* sam, std::uint8_t* addr, std::uint16_t kind) {
    if (addr) SAM_CALL_VOID(SaveByte(o, addr, kind));
}
void ZASSAMSAVEWORD(ServiceObject* sam, std::uint16_t* addr, std::uint16_t kind) {
    if (addr) SAM_CALL_VOID(SaveWord(o, addr, kind));
}
void ZASSAMSAVELONG(ServiceObject* sam, std::uint32_t* addr, std::uint16_t kind) {
    if (addr) SAM_CALL_VOID(SaveLong(o, addr, kind));
}
// The slot can also take a replacement value and a target; this export has no parameters for them
// and passes 0 for both.
void ZASSAMASSETREMOVED(ServiceObject* sam, std::uintptr_t value) {
    SAM_CALL_VOID(AssetRemoved(o, value, 0, 0));
}
void ZASSAMASSERTION(ServiceObject* sam, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    SAM_CALL_VOID(Assertion(o, a, b, c));
    // Reached when the dispatch found no SAM object, so that a failed assertion stops the program
    // in that case too.
    merok::kernel::FatalAppExit(0, "SAM: assertion failed");
}
std::uint16_t ZASSAMHANDLETRAPS(ServiceObject* sam, std::uint16_t flag) {
    SAM_CALL(std::uint16_t, 0, HandleTraps(o, flag));
}

}  // extern "C"

// An alias needs its target defined in the same translation unit, so these lines must stay in this
// file. A new export needs its own line here.
ZAS_EXPORT_ALIAS(ZASSAMHEAPCREATE)
ZAS_EXPORT_ALIAS(ZASSAMHEAPDESTROY)
ZAS_EXPORT_ALIAS(ZASSAMBLKALLOC)
ZAS_EXPORT_ALIAS(ZASSAMBLKSIZE)
ZAS_EXPORT_ALIAS(ZASSAMBLKRESIZE)
ZAS_EXPORT_ALIAS(ZASSAMBLKFREE)
ZAS_EXPORT_ALIAS(ZASSAMHEAPINFO)
ZAS_EXPORT_ALIAS(ZASSAMHEAPFROMBLK)
ZAS_EXPORT_ALIAS(ZASSAMASSETSAVE)
ZAS_EXPORT_ALIAS(ZASSAMSAVEBEGIN)
ZAS_EXPORT_ALIAS(ZASSAMSAVEEND)
ZAS_EXPORT_ALIAS(ZASSAMHANDLERBEGIN)
ZAS_EXPORT_ALIAS(ZASSAMHANDLEREND)
ZAS_EXPORT_ALIAS(ZASSAMEXCEPTION)
ZAS_EXPORT_ALIAS(ZASSAMSAVEBYTE)
ZAS_EXPORT_ALIAS(ZASSAMSAVEWORD)
ZAS_EXPORT_ALIAS(ZASSAMSAVELONG)
ZAS_EXPORT_ALIAS(ZASSAMASSETREMOVED)
ZAS_EXPORT_ALIAS(ZASSAMASSERTION)
ZAS_EXPORT_ALIAS(ZASSAMHANDLETRAPS)
