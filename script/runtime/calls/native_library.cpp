/*
 * Turns the library and entry names held in a module's symbol table into callable addresses and
 * writes the result back into the symbols. LoadEntryLibrary fills in a library's handle, and both
 * BindExternalEntry and BindClassEntry go through it before they look up an entry. Native
 * addresses do not fit the symbols' 32-bit fields, so they go into one process-wide table and the
 * symbol keeps a number for them. A procedure that cannot be bound raises a run error, while a
 * class that cannot be bound answers 0.
 */
#include "script/runtime/calls/native_library.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "script/core/library_seam.h"
#include "script/core/script_error.h"
#include "script/core/symbol_records.h"
#include "script/runtime/calls/native_modules.h"
#include "script/runtime/objects/host_registration.h"

namespace merok::script {
namespace {

// The two containers mirror each other: addresses[h - 1] is the address whose handle is h, and
// handles maps it back. Entries are only added, so a handle keeps its meaning for the life of the
// process and may be stored in symbols.
struct EntryTable {
    std::mutex lock;
    std::vector<void*> addresses;
    std::unordered_map<void*, std::uint32_t> handles;
};

EntryTable& Entries() {
    static EntryTable t;
    return t;
}

std::string LibraryName(const ScriptModule& m, std::uint16_t entry) {
    return std::string(NameText(m, m.symbols.u16(entry + 2u)));
}

}  // namespace

std::uint32_t NativeEntryHandle(void* address) {
    if (!address) return 0;
    EntryTable& t = Entries();
    std::lock_guard g(t.lock);
    // The first address gets handle 1, which leaves 0 free for "none". An address seen before
    // keeps its old handle, and the table does not grow.
    auto [it, added] =
        t.handles.try_emplace(address, static_cast<std::uint32_t>(t.addresses.size() + 1));
    if (added) t.addresses.push_back(address);
    return it->second;
}

void* NativeEntryAddress(std::uint32_t handle) {
    EntryTable& t = Entries();
    // Reading needs the lock too, since a push_back on another thread may move the vector's
    // storage.
    std::lock_guard g(t.lock);
    return handle && handle <= t.addresses.size() ? t.addresses[handle - 1] : nullptr;
}

void LoadEntryLibrary(ScriptModule& m, std::uint16_t entry) {
    // In a library entry, offset 4 holds the handle and offset 2 the name, with 0xFFFF for no
    // name.
    if (m.symbols.u32(entry + 4u) || m.symbols.u16(entry + 2u) == 0xFFFF) return;
    // Has to come before the load, so that the loader already knows the built-in modules when it
    // gets the name.
    RegisterNativeModules();
    const std::string name = LibraryName(m, entry);
    const merok::kernel::HMODULE h = merok::kernel::LoadSystemLibrary(name.c_str());
    // Results below 32 are error codes by the old Windows convention. They are stored as 0, so the
    // next call tries the load again.
    m.symbols.set_u32(entry + 4u, h >= 32 ? h : 0);
}

void* BindExternalEntry(ScriptModule& m, std::uint16_t symbol) {
    const std::uint16_t lib = m.symbols.u16(symbol + sym::kLibraryEntry);
    if (lib == 0) {
        m.symbols.set_u32(symbol + sym::kEntryHandle, 0);
        return nullptr;
    }
    // Read before the load below: a cached entry handle counts only if the library was already
    // loaded when this call began. After a fresh load the entry is looked up again.
    const bool loaded = m.symbols.u32(lib + 4u) != 0;
    if (!loaded) LoadEntryLibrary(m, lib);
    if (loaded) {
        if (void* cached = NativeEntryAddress(m.symbols.u32(symbol + sym::kEntryHandle)))
            return cached;
    }
    // Cleared before the steps that can raise, so a failed binding leaves no old handle behind.
    m.symbols.set_u32(symbol + sym::kEntryHandle, 0);
    const auto h = static_cast<merok::kernel::HMODULE>(m.symbols.u32(lib + 4u));
    if (h == 0) RaiseRunError(kErrDllLoad);
    void* address;
    // With kProcByNumber set this field is the entry's ordinal; otherwise it refers to the alias
    // name, and 0 means there is none.
    const std::uint16_t entry = m.symbols.u16(symbol + sym::kAliasName);
    if (m.symbols.u8(symbol + 1u) & kProcByNumber) {
        address = merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(entry));
    } else {
        std::string name(NameText(m, entry ? entry : m.symbols.u16(symbol + sym::kName)));
        address = merok::kernel::GetProcAddress(h, name.c_str());
        // An alias is looked up only as it is spelled. A plain name gets a second try in lower
        // case, for example GETPID as getpid.
        if (!address && !entry) {
            // Script names are kept in upper case; a shared object's entries mostly are not.
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            address = merok::kernel::GetProcAddress(h, name.c_str());
        }
    }
    if (!address) RaiseRunError(kErrExternalFunctionNotFound);
    m.symbols.set_u32(symbol + sym::kEntryHandle, NativeEntryHandle(address));
    return address;
}

// Binds nothing itself: it reads the handles that BindExternalEntry left in the symbols, so that
// has to run first.
const char* BoundEntrySignature(ScriptModule& m, std::uint16_t symbol) {
    const std::uint16_t lib = m.symbols.u16(symbol + sym::kLibraryEntry);
    if (!lib) return nullptr;
    return merok::kernel::GetProcSignature(
        static_cast<merok::kernel::HMODULE>(m.symbols.u32(lib + 4u)),
        NativeEntryAddress(m.symbols.u32(symbol + sym::kEntryHandle)));
}

std::uint32_t BindClassEntry(ScriptModule& m, std::uint16_t cls) {
    try {
        const std::uint16_t lib = m.symbols.u16(cls + hostclass::kLibraryEntry);
        if (!lib) {
            m.symbols.set_u32(cls + hostclass::kControl, 0);
            return 0;
        }
        LoadEntryLibrary(m, lib);
        const auto h = static_cast<merok::kernel::HMODULE>(m.symbols.u32(lib + 4u));
        if (!h) return 0;
        // Looked up only while no control procedure is recorded. A missing entry yields a null
        // address and thus handle 0, so a later call looks again, yet this one still answers the
        // library's handle.
        if (!m.symbols.u32(cls + hostclass::kControl)) {
            const std::uint16_t entry = m.symbols.u16(cls + hostclass::kEntry);
            void* address =
                m.symbols.u8(cls + hostclass::kByOrdinal)
                    ? merok::kernel::GetProcAddress(h, merok::kernel::Ordinal(entry))
                    : merok::kernel::GetProcAddress(h, std::string(NameText(m, entry)).c_str());
            m.symbols.set_u32(cls + hostclass::kControl, NativeEntryHandle(address));
        }
        return h & 0xFFFF;
    } catch (...) {
        // Run errors and other exceptions end here, so the caller sees the same 0 as for a class
        // without a library.
        return 0;
    }
}

// Libraries stay loaded until the module that named them is freed.
void FreeScriptLibrary(std::uint32_t handle) {
    if (handle) merok::kernel::FreeLibrary(static_cast<merok::kernel::HMODULE>(handle));
}

}  // namespace merok::script
