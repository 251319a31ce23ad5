// The "DLIB" service: libraries loaded once with a use count, each load a SAM asset, on the
// kernel's module loader.
#include "services/dlib.h"

#include <cstring>
#include <utility>

#include "platform/kernel/module_loader.h"
#include "services/builtin_creator.h"
#include "services/creators.h"
#include "services/service_object.h"
#include "zas_dlib.h"

namespace merok::services {
namespace {

constexpr ServiceId kDlibId = merok::zas::MakeServiceId("DLIB");

DlibObject* DlibOf(ServiceObject* s) {
    return static_cast<DlibObject*>(s);
}
// Table memory comes from the MEM object given at creation, so d->mem must be valid until
// DestroyDlib has freed the table.
const MemMethodTable& MemOf(DlibObject* d) {
    return *TableOf<MemMethodTable>(d->mem);
}

// A failure raises ExceptionCode 1, unless the flag word is exactly 4.
template <class T>
T Fail(std::uint16_t flags) {
    if (flags != LM_NO_RAISE) merok::zas::Raise(LM_FAILURE);
    // The empty answer is 0 for handles and lengths, and null for GetProc.
    return T{};
}

// Undoing a recorded load frees it through the calling task's DLIB object.
void UndoLoad(std::uintptr_t library) {
    // Gives back one use only; the module is unloaded when the last use goes. The value was a
    // 32-bit handle when RecordLoad saved it, so the cast loses nothing.
    ZASLMFREELIB(nullptr, static_cast<std::uint32_t>(library));
}

// Called for a first load and for a repeated one alike, so each tracked use gets its own asset and
// is given back separately.
void RecordLoad(std::uint32_t library, std::uint16_t flags) {
    std::uint16_t kind = flags & ASSET_KIND_MASK;
    if (kind == ASSET_NULL_ON_FAIL || kind == ASSET_UNTRACKED) return;
    merok::zas::AssetSave(library, reinterpret_cast<std::uintptr_t>(&UndoLoad), kind | ASSET_CALL);
}

// Adds kLibraryTableStep cleared entries; false (the table as it was) when memory runs out.
bool Grow(DlibObject* d) {
    // The sums are done in 32 bits so that the limits can be tested before entries and bytes are
    // narrowed to 16.
    std::uint32_t entries = std::uint32_t(d->count) + kLibraryTableStep;
    std::uint32_t bytes = entries * sizeof(LibraryEntry);
    if (entries > 0xFFFF || bytes > 0xFFFF) return false;
    const auto& mm = MemOf(d);
    // The first table has to be allocated, as there is no block to resize yet.
    void* block =
        d->table ? mm.BlkResize(d->mem, d->table, static_cast<std::uint16_t>(bytes), MM_ZEROINIT)
                 : mm.BlkAlloc(d->mem, nullptr, static_cast<std::uint16_t>(bytes), MM_ZEROINIT);
    if (!block) return false;
    d->table = static_cast<LibraryEntry*>(block);
    // A use count of 0 is what marks an entry as free, so the new part must be zero before count
    // takes it in.
    std::memset(d->table + d->count, 0, kLibraryTableStep * sizeof(LibraryEntry));
    d->count = static_cast<std::uint16_t>(entries);
    return true;
}

// Answers the handle of an already tracked library after raising its use count, or else loads it
// and enters it in a free slot. Libraries are matched by module handle, not by the spelling of the
// name.
std::uint32_t LoadLib(ServiceObject* self, const char* name, std::uint16_t flags) {
    DlibObject* d = DlibOf(self);
    if (!name) return Fail<std::uint32_t>(flags);
    merok::kernel::HMODULE module = merok::kernel::GetModuleHandle(name);
    if (module) {
        for (std::uint16_t i = 0; i < d->count; ++i) {
            LibraryEntry& e = d->table[i];
            if (e.uses && e.module == module) {
                // Counted before it is recorded: if recording fails and the asset is undone at
                // once, FreeLib takes back exactly this use.
                ++e.uses;
                RecordLoad(e.library, flags);
                return e.library;
            }
        }
    }
    merok::kernel::HMODULE library = merok::kernel::LoadLibrary(name);
    // Handles below 32 are load errors. A module that was not present before the load has to be
    // looked up again, as later calls match on it.
    if (library >= 32 && !module) module = merok::kernel::GetModuleHandle(name);
    if (library < 32 || !module) {
        // The load worked but cannot be matched later, so it is given back before failing.
        if (library >= 32) merok::kernel::FreeLibrary(library);
        return Fail<std::uint32_t>(flags);
    }
    // Every entry below start is in use, so the search may begin there. With entries 0 to 2 taken
    // start is 3; freeing entry 1 lowers it to 1, and the next load takes entry 1 and sets it to
    // 2.
    std::uint16_t index = d->start;
    while (index < d->count && d->table[index].uses) ++index;
    if (index >= d->count) {
        // Grow raises count, so the index of the first new entry is taken beforehand.
        index = d->count;
        if (!Grow(d)) {
            // No entry holds this load, so nothing else would ever free it.
            merok::kernel::FreeLibrary(library);
            return Fail<std::uint32_t>(flags);
        }
    }
    // Must be filled before RecordLoad, because an undo during recording looks the library up in
    // this table.
    d->table[index] = {library, module, 1};
    d->start = static_cast<std::uint16_t>(index + 1);
    RecordLoad(library, flags);
    return library;
}

// Answers the index of the entry it released a use of, or count when the handle is not in the
// table.
std::uint16_t FreeLib(ServiceObject* self, std::uint32_t library) {
    DlibObject* d = DlibOf(self);
    for (std::uint16_t i = 0; i < d->count; ++i) {
        LibraryEntry& e = d->table[i];
        // Free entries hold handle 0; they never match, so a stray free changes nothing.
        if (!e.uses || e.library != library) continue;
        if (--e.uses == 0) {
            merok::kernel::FreeLibrary(static_cast<merok::kernel::HMODULE>(e.library));
            e.library = e.module = 0;
            // Keeps start at or below the lowest free entry, as LoadLib's search relies on it.
            if (d->start > i) d->start = i;
        }
        return i;
    }
    return d->count;
}

// Only looks the module up: no use is counted and no asset recorded, so the answer must not be
// passed to FreeLib as a load.
std::uint32_t GetMod(ServiceObject*, const char* name, std::uint16_t flags) {
    merok::kernel::HMODULE module = name ? merok::kernel::GetModuleHandle(name) : 0;
    return module ? module : Fail<std::uint32_t>(flags);
}

void* GetProc(ServiceObject*, std::uint32_t module, const char* name, std::uint16_t flags) {
    auto m = static_cast<merok::kernel::HMODULE>(module & 0xFFFF);
    // A name whose pointer value fits in 16 bits is an ordinal: the value 5 asks for ordinal 5,
    // and null for ordinal 0. Larger values are read as a string.
    auto value = reinterpret_cast<std::uintptr_t>(name);
    void* entry = value <= 0xFFFF
                      ? merok::kernel::GetProcAddress(
                            m, merok::kernel::Ordinal(static_cast<std::uint16_t>(value)))
                      : merok::kernel::GetProcAddress(m, name);
    return entry ? entry : Fail<void*>(flags);
}

std::uint16_t GetString(ServiceObject*, std::uint32_t module, std::uint16_t id, char* buf,
                        std::uint16_t size, std::uint16_t flags) {
    int n = merok::kernel::LoadString(static_cast<merok::kernel::HMODULE>(module & 0xFFFF), id, buf,
                                      size);
    // A length of 0 counts as failure too, so an empty string raises unless the flags forbid it.
    return n > 0 ? static_cast<std::uint16_t>(n) : Fail<std::uint16_t>(flags);
}

void DestroyDlib(DlibObject* d) {
    // Loads made through the service end with it at the latest.
    for (std::uint16_t i = 0; i < d->count; ++i)
        if (d->table[i].uses)
            merok::kernel::FreeLibrary(static_cast<merok::kernel::HMODULE>(d->table[i].library));
    // The table goes first, since freeing it needs d->mem from the object itself. Each entry
    // stands for one LoadLibrary call, whatever its use count, so one FreeLibrary per entry is
    // enough.
    if (d->table) MemOf(d).BlkFree(d->mem, d->table);
    d->table = nullptr;
    d->count = d->start = 0;
    merok::zas::FreeServiceObject(d);
}
using Common = CommonSlots<DlibObject, kDlibId, DestroyDlib>;

// Matched to the table's fields by position, so the order must follow DlibMethodTable.
constexpr DlibMethodTable kDlibTable{Common::table, LoadLib, FreeLib, GetMod, GetProc, GetString};

}  // namespace

ServiceObject* CreateDlibService(ServiceObject* mem) {
    // The object starts without a table, so the first load finds index 0 at count 0 and makes Grow
    // allocate one.
    return CreateInTryBlock<DlibObject>(mem, &kDlibTable.common, [](DlibObject& d) {
        d.table = nullptr;
        d.count = 0;
        d.start = 0;
    });
}

}  // namespace merok::services

using namespace merok::services;
namespace {
constexpr ServiceId kDlib = merok::zas::MakeServiceId("DLIB");
template <class R, class F>
R Lm(ServiceObject* o, R failure, F&& f) {
    return Dispatch<DlibMethodTable>(o, kDlib, failure, std::forward<F>(f));
}
}  // namespace

extern "C" {

std::uint32_t ZASLMLOADLIB(ServiceObject* o, const char* name, std::uint16_t flags) {
    return Lm(o, std::uint32_t{0}, [&](auto& t, auto* s) { return t.LoadLib(s, name, flags); });
}
// The failure value 0 is also the index of the first entry, so it does not prove that nothing was
// freed.
std::uint16_t ZASLMFREELIB(ServiceObject* o, std::uint32_t library) {
    return Lm(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.FreeLib(s, library); });
}
std::uint32_t ZASLMGETMOD(ServiceObject* o, const char* name, std::uint16_t flags) {
    return Lm(o, std::uint32_t{0}, [&](auto& t, auto* s) { return t.GetMod(s, name, flags); });
}
void* ZASLMGETPROC(ServiceObject* o, std::uint32_t module, const char* name, std::uint16_t flags) {
    return Lm(o, static_cast<void*>(nullptr),
              [&](auto& t, auto* s) { return t.GetProc(s, module, name, flags); });
}
std::uint16_t ZASLMGETSTRING(ServiceObject* o, std::uint32_t module, std::uint16_t id, char* buf,
                             std::uint16_t size, std::uint16_t flags) {
    return Lm(o, std::uint16_t{0},
              [&](auto& t, auto* s) { return t.GetString(s, module, id, buf, size, flags); });
}

}  // extern "C"

ZAS_EXPORT_ALIAS(ZASLMLOADLIB)
ZAS_EXPORT_ALIAS(ZASLMFREELIB)
ZAS_EXPORT_ALIAS(ZASLMGETMOD)
ZAS_EXPORT_ALIAS(ZASLMGETPROC)
ZAS_EXPORT_ALIAS(ZASLMGETSTRING)
