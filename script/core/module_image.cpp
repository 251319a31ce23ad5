/*
 * Gives a module its storage and its place among the live modules. InitModuleImage allocates the
 * code, data, symbol and name areas; the reserve functions then hand out space as offsets, which
 * stay valid when a block grows and its bytes move. Each module is entered by id in a process-wide
 * registry under a mutex, and can hang in the loaded and visible lists of its session. Detaching
 * undoes the links and library handles, and has to come before the symbol block is freed because
 * the library entries live there.
 */
#include "script/core/module_image.h"

#include "script/core/compile_error_texts.h"
#include "script/core/library_seam.h"
#include "script/core/script_error.h"
#include "script/core/use_graph.h"
#include "script/core/values/run_error.h"

#include <merok/bytes.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>

namespace merok::script {

// ---- blocks

void ModuleBlock::OutOfRange() {
    throw ByteRangeError("module block access out of range");
}

// Capacity grows in steps of 1024 bytes until it holds `end` (and `at_least`). The last step
// stops at 65,280 bytes, so a block can be filled right up to its limit.
void ModuleBlock::Grow(std::uint32_t end, std::uint32_t at_least, std::uint16_t too_large) {
    if (end <= capacity()) return;
    const std::uint32_t want = std::max(end, at_least);
    std::uint32_t cap = capacity();
    while (cap < want) cap += kBlockGrowth;
    // Only `end` is held to the limit; an `at_least` beyond it is merely cut down. Checking here,
    // before version and bytes change, leaves the block untouched when the request is refused.
    if (end > kMaxBlockSize) RaiseCompileError(too_large);
    cap = std::min(cap, kMaxBlockSize);
    ++version;
    try {
        bytes_.resize(cap, 0);
    } catch (const std::bad_alloc&) {
        RaiseRunError(kErrOutOfMemory);  // out of memory
    }
}

// ---- module references

namespace {

// Ids count up from 1, so 0 can stand for no module in ModuleById.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint32_t, ScriptModule*> live;
    std::uint32_t next = 1;
};

Registry& Modules() {
    static Registry r;
    return r;
}

// Having no predecessor and not being the head means the module is not in this list. Since both
// links are cleared at the end, a repeated call changes nothing.
void Unlink(ScriptModule*& head, ScriptModule& m, ScriptModule* ScriptModule::*next,
            ScriptModule* ScriptModule::*prev) {
    if (m.*prev)
        (m.*prev)->*next = m.*next;
    else if (head == &m)
        head = m.*next;
    else
        return;  // not in this list
    if (m.*next) (m.*next)->*prev = m.*prev;
    m.*next = nullptr;
    m.*prev = nullptr;
}

// Puts the module in front. It must not be in this list already, as its old links are overwritten.
void Link(ScriptModule*& head, ScriptModule& m, ScriptModule* ScriptModule::*next,
          ScriptModule* ScriptModule::*prev) {
    m.*prev = nullptr;
    m.*next = head;
    if (head) head->*prev = &m;
    head = &m;
}

}  // namespace

ScriptModule::ScriptModule() {
    Registry& r = Modules();
    std::lock_guard g(r.lock);
    id_ = r.next++;
    r.live.emplace(id_, this);
}

ScriptModule::~ScriptModule() {
    // Runs before the registry lock is taken, because the mutex is not recursive and ModuleById
    // takes it too.
    if (symbols.allocated()) DetachModule(*this);
    Registry& r = Modules();
    std::lock_guard g(r.lock);
    r.live.erase(id_);
}

// The lock covers the lookup alone, so the caller has to keep the module alive while it uses the
// pointer.
ScriptModule* ModuleById(std::uint32_t id) {
    if (id == 0) return nullptr;
    Registry& r = Modules();
    std::lock_guard g(r.lock);
    auto it = r.live.find(id);
    return it == r.live.end() ? nullptr : it->second;
}

ScriptModule* ModuleById(std::uint32_t id, const SessionLink* session) {
    if (id == 0) return nullptr;
    Registry& r = Modules();
    std::lock_guard g(r.lock);
    auto it = r.live.find(id);
    return it == r.live.end() || it->second->session != session ? nullptr : it->second;
}

void AddToLoadedList(ModuleLists& lists, ScriptModule& module) {
    Link(lists.loaded, module, &ScriptModule::session_next, &ScriptModule::session_prev);
    // One pointer serves both lists, so a module's loaded and visible lists must belong to the
    // same ModuleLists for DetachModule to find them.
    module.lists = &lists;
}

void AddToVisibleList(ModuleLists& lists, ScriptModule& module) {
    Link(lists.visible, module, &ScriptModule::global_next, &ScriptModule::global_prev);
    module.lists = &lists;
}

// ---- life cycle

void InitModuleImage(SessionLink* session, ModuleLists* lists, std::uint16_t code_capacity,
                     std::uint16_t data_capacity, std::uint16_t symbol_capacity,
                     std::uint16_t name_pool_capacity, ScriptModule& module) {
    module.session = session;
    module.lists = lists;
    module.code.Allocate(code_capacity);
    module.data.Allocate(data_capacity);
    module.symbols.Allocate(std::max<std::uint16_t>(symbol_capacity, 2));
    module.code.used = 0;
    module.data.used = 0;
    // The first two bytes stay taken so that no record gets offset 0, which ends the library
    // chain.
    module.symbols.used = 2;
    InitNamePool(name_pool_capacity, module.names);
}

void SetModuleName(ScriptModule& module, std::string_view text) {
    module.name_offset = InternNameUpper(text.substr(0, 40), nullptr, module.names);
}

void FreeModuleLibraries(ScriptModule& module) {
    ModuleBlock& s = module.symbols;
    // Entries do not overlap, so a proper chain has no more than used / kLibraryEntrySize of them;
    // the count ends the walk if a damaged chain loops.
    std::uint32_t steps = s.used / kLibraryEntrySize + 1;
    for (std::uint16_t e = module.library_list; e && steps--; e = s.u16(e)) {
        if (std::uint32_t handle = s.u32(e + 4u)) {
            FreeScriptLibrary(handle);
            // Cleared so that a second pass, as when DetachModule runs again, does not free the
            // handle twice.
            s.set_u32(e + 4u, 0);
        }
    }
}

namespace {

bool SameLibraryName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::uint16_t FindOrAddLibraryEntry(std::string_view library, ScriptModule& m) {
    // Library names are compared case-blind but kept as written: a path or a shared object's
    // name on this system is case-sensitive.
    std::uint32_t steps = m.symbols.used / kLibraryEntrySize + 1;
    for (std::uint16_t e = m.library_list; e && steps--; e = m.symbols.u16(e))
        if (SameLibraryName(NameAt(m.names, m.symbols.u16(e + 2u)), library)) return e;
    std::uint16_t name = 0;
    InternName(library.data(), static_cast<std::uint16_t>(library.size()), HashName(library), name,
               m.names);
    const std::uint16_t e = ReserveSymbolSpace(kLibraryEntrySize, m);
    m.symbols.set_u16(e, m.library_list);
    m.symbols.set_u16(e + 2u, name);
    m.symbols.set_u32(e + 4u, 0);
    // The entry becomes the head only once it is filled in, so an error while reserving leaves the
    // chain as it was.
    m.library_list = e;
    return e;
}

void DetachModule(ScriptModule& module) {
    FreeModuleLibraries(module);
    DropUsers(module);
    DropUsedLinks(module);
    if (module.lists) {
        Unlink(module.lists->loaded, module, &ScriptModule::session_next,
               &ScriptModule::session_prev);
        Unlink(module.lists->visible, module, &ScriptModule::global_next,
               &ScriptModule::global_prev);
    }
}

void FreeModuleImage(ScriptModule& module) {
    if (module.symbols.allocated()) DetachModule(module);
    module.data.Free();
    module.code.Free();
    module.symbols.Free();
    FreeNamePool(module.names);
}

// ---- reserve, emit, patch

std::uint16_t ReserveSymbolSpace(std::uint16_t n, ScriptModule& module) {
    // The old end of the block is the new record's offset. Grow may raise, so used and the count
    // move after it. Library entries come through here too and are counted in symbol_count.
    const std::uint16_t at = module.symbols.used;
    module.symbols.Grow(std::uint32_t(at) + n, 0, kCompileSymbolsTooLarge);
    module.symbols.used = static_cast<std::uint16_t>(at + n);
    ++module.symbol_count;
    return at;
}

std::uint16_t ReserveDataSpace(std::uint16_t n, bool align, ScriptModule& module) {
    std::uint32_t at = module.data.used;
    // Items of up to 2 bytes go to an even offset, larger ones to a multiple of 4: from 5, a
    // 2-byte item lands at 6 and an 8-byte one at 8. The skipped bytes count as used.
    if (align) at = n <= 2 ? (at + 1) & ~1u : (at + 3) & ~3u;
    module.data.Grow(at + n, 0, kCompileDataTooLarge);
    module.data.used = static_cast<std::uint16_t>(at + n);
    return static_cast<std::uint16_t>(at);
}

namespace {

void NeedEmitted(const ScriptModule& m, std::uint32_t off, std::uint32_t n) {
    // Measured against used, not capacity, since the block is usually larger than the code emitted
    // so far.
    if (off + n > m.code.used) throw ByteRangeError("patch outside the emitted code");
}

}  // namespace

// Makes room without moving used. When the block must grow, it gains at least n bytes over its old
// capacity: an empty block of 1024 asked for 2000 goes to 3072, not 2048.
void GrowCode(ScriptModule& module, std::uint16_t n) {
    ModuleBlock& code = module.code;
    code.Grow(std::uint32_t(code.used) + n, std::uint32_t(code.capacity()) + n,
              kCompileCodeTooLarge);
}

std::uint16_t PatchCodeWord(std::uint16_t offset, std::uint16_t value, ScriptModule& module) {
    NeedEmitted(module, offset, 2);
    std::uint16_t old = module.code.u16(offset);
    module.code.set_u16(offset, value);
    return old;
}

std::uint8_t PatchCodeByte(std::uint16_t offset, std::uint8_t value, ScriptModule& module) {
    NeedEmitted(module, offset, 1);
    std::uint8_t old = module.code.u8(offset);
    module.code.set_u8(offset, value);
    return old;
}

}  // namespace merok::script
