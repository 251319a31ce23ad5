#include "platform/kernel/module_loader.h"

#include "merok/bytes.h"
#include "merok/handle_table.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace merok::kernel {
namespace {

struct LoadedModule {
    std::string base;  // upper case
    int loads = 0;
    const ModuleDefinition* def = nullptr;
    void* dl = nullptr;
    std::filesystem::path file;  // the shared object; empty for a module built in
};

struct Loader {
    // Recursive: a shared object's static initialisers, run inside dlopen, may call the loader.
    std::recursive_mutex lock;
    std::map<std::string, const ModuleDefinition*> builtin;  // by upper-case name
    std::map<std::string, const ModuleDefinition*> swapped;  // by upper-case name
    merok::HandleTable<LoadedModule> modules{64};            // well above the error values below 32
    std::set<const void*> pinned;  // the shared objects that registered built-in modules
};

Loader& loader() {
    static Loader l;
    return l;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(AnsiUpperChar(static_cast<std::uint8_t>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(AnsiLowerChar(static_cast<std::uint8_t>(c)));
    return s;
}

struct ModuleName {
    std::string dir;   // with '/' separators, may be empty
    std::string base;  // upper case, no extension
};

ModuleName SplitName(const char* name) {
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    ModuleName n;
    std::size_t slash = s.rfind('/');
    std::string file = slash == std::string::npos ? s : s.substr(slash + 1);
    if (slash != std::string::npos) n.dir = s.substr(0, slash + 1);
    if (std::size_t dot = file.rfind('.'); dot != std::string::npos && dot > 0) file.resize(dot);
    n.base = Upper(file);
    return n;
}

bool IsAbsolute(const std::string& dir) {
    if (dir.size() >= 3 && dir[1] == ':') return dir[2] == '/';
    return !dir.empty() && dir[0] == '/';
}

// The program's directory, read once: the program file stays where it was started from.
const std::filesystem::path& ProgramDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : exe.parent_path();
    }();
    return dir;
}

// The shared object for base in dir, matched case-blind; empty when there is none.
std::filesystem::path FindSharedObject(const std::filesystem::path& dir, const std::string& base) {
    std::error_code ec;
    std::string want1 = Lower(base) + ".so", want2 = "lib" + Lower(base) + ".so";
    // The names as the build writes them are tried first; the directory is read only for a
    // name in another case.
    for (const std::string* want : {&want2, &want1}) {
        std::filesystem::path p = dir / *want;
        if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string f = Lower(e.path().filename().string());
        if (f == want1 || f == want2) return e.path();
    }
    return {};
}

// Only a regular file that nobody but its owner and group may write is loaded.
bool SafeToLoad(const std::filesystem::path& p) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && !(st.st_mode & S_IWOTH);
}

HMODULE Add(Loader& l, std::string base, const ModuleDefinition* def, void* dl,
            std::filesystem::path file = {}) {
    auto m = std::make_unique<LoadedModule>();
    m->base = std::move(base);
    m->loads = 1;
    m->def = def;
    m->dl = dl;
    m->file = std::move(file);
    std::uint32_t h = l.modules.Add(std::move(m));
    if (h > 0xFFFF) {
        auto gone = l.modules.Remove(h);
        if (gone->dl) ::dlclose(gone->dl);
        return LOAD_BAD_MODULE;
    }
    return static_cast<HMODULE>(h);
}

HMODULE Find(Loader& l, const std::string& base) {
    HMODULE found = 0;
    l.modules.ForEach([&](std::uint32_t h, const LoadedModule& m) {
        if (!found && m.base == base) found = static_cast<HMODULE>(h);
    });
    return found;
}

// The definition a loaded module answers with: a swapped one first.
const ModuleDefinition* DefinitionOf(const Loader& l, const LoadedModule& m) {
    auto it = l.swapped.find(m.base);
    return it != l.swapped.end() ? it->second : m.def;
}

}  // namespace

void SwapModule(const char* name, const ModuleDefinition* def) {
    if (!name) return;
    Loader& l = loader();
    std::lock_guard g(l.lock);
    std::string base = SplitName(name).base;
    if (def)
        l.swapped[base] = def;
    else
        l.swapped.erase(base);
}

void RegisterBuiltinModule(const ModuleDefinition* def) {
    if (!def || !def->name) return;
    // The definition lives in the shared object that registers it; that object stays in the
    // process from now on, so a module freed after it registered others leaves no dangling
    // definition behind.
    Loader& l = loader();
    // The object is found by its address (no symbol search) and pinned once; dlopen is called
    // outside the loader's lock, which another thread may hold while it runs a dlopen itself.
    dl_find_object found;
    if (::_dl_find_object(const_cast<ModuleDefinition*>(def), &found) == 0 && found.dlfo_link_map) {
        bool first;
        {
            std::lock_guard g(l.lock);
            first = l.pinned.insert(found.dlfo_link_map).second;
        }
        // The program itself (no name) stays in the process anyway.
        const char* file = found.dlfo_link_map->l_name;
        if (first && file && *file) ::dlopen(file, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    std::lock_guard g(l.lock);
    l.builtin[Upper(def->name)] = def;
}

HMODULE LoadLibrary(const char* name) {
    if (!name || !*name) return LOAD_FILE_NOT_FOUND;
    ModuleName n = SplitName(name);
    if (n.base.empty()) return LOAD_FILE_NOT_FOUND;
    Loader& l = loader();
    std::lock_guard g(l.lock);
    if (HMODULE h = Find(l, n.base)) {
        ++l.modules.Get(h)->loads;
        return h;
    }
    if (auto it = l.builtin.find(n.base); it != l.builtin.end())
        return Add(l, n.base, it->second, nullptr);

    // A directory counts only when it is absolute: nothing is looked for relative to the
    // current directory.
    std::vector<std::filesystem::path> dirs;
    if (IsAbsolute(n.dir)) {
        dos::HostPath hp;
        if (dos::Resolve(n.dir, hp) == dos::kOk && hp.exists) dirs.push_back(hp.host);
    }
    dirs.push_back(ProgramDir());
    for (auto& dir : dirs) {
        std::filesystem::path file = FindSharedObject(dir, n.base);
        if (file.empty()) continue;
        if (!SafeToLoad(file)) return LOAD_ACCESS_DENIED;
        // A module beside the program is one the build makes, linked with every library it
        // takes symbols from (-z defs): its calls are bound as they are first made. A module
        // from another directory has every symbol bound at load, so that one missing fails it.
        const int binding = &dir == &dirs.back() ? RTLD_LAZY : RTLD_NOW;
        void* dl = ::dlopen(file.c_str(), binding | RTLD_LOCAL);
        if (!dl) return LOAD_BAD_MODULE;
        const ModuleDefinition* def = nullptr;
        if (auto fn = reinterpret_cast<const ModuleDefinition* (*)()>(
                ::dlsym(dl, kModuleDefinitionSymbol)))
            def = fn();
        return Add(l, n.base, def, dl, file);
    }
    if (l.swapped.count(n.base)) return Add(l, n.base, nullptr, nullptr);
    return LOAD_FILE_NOT_FOUND;
}

namespace {

// The directory the dynamic linker loaded the object from; empty when it cannot tell.
std::string LoadedFrom(void* dl) {
    struct link_map* map = nullptr;
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}

bool InCurrentDirectory(const std::string& path) {
    if (path.empty() || path[0] != '/') return true;
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return !ec && std::filesystem::equivalent(std::filesystem::path(path).parent_path(), cwd, ec);
}

}  // namespace

HMODULE LoadSystemLibrary(const char* name) {
    if (!name || !*name) return LOAD_FILE_NOT_FOUND;
    HMODULE h = LoadLibrary(name);
    if (h != LOAD_FILE_NOT_FOUND) return h;
    std::string file(name);
    ModuleName n = SplitName(name);
    Loader& l = loader();
    std::lock_guard g(l.lock);
    if (HMODULE found = Find(l, n.base)) {
        ++l.modules.Get(found)->loads;
        return found;
    }
    void* dl = nullptr;
    if (file[0] == '/') {
        if (!SafeToLoad(file))
            return std::filesystem::exists(file) ? LOAD_ACCESS_DENIED : LOAD_FILE_NOT_FOUND;
        dl = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else if (file.find_first_of("/\\") == std::string::npos && file != "." && file != "..") {
        dl = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (dl) {
            // A search path may hold relative entries; nothing is taken from the current
            // directory or by a relative path.
            std::string from = LoadedFrom(dl);
            if (InCurrentDirectory(from) || !SafeToLoad(from)) {
                ::dlclose(dl);
                return LOAD_ACCESS_DENIED;
            }
        }
    } else {
        return LOAD_FILE_NOT_FOUND;
    }
    if (!dl) return LOAD_FILE_NOT_FOUND;
    return Add(l, n.base, nullptr, dl, LoadedFrom(dl));
}

const char* GetProcSignature(HMODULE module, const void* address) {
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    const ModuleDefinition* def = m ? DefinitionOf(l, *m) : nullptr;
    if (!def || !address) return nullptr;
    for (std::size_t i = 0; i < def->export_count; ++i)
        if (def->exports[i].address == address) return def->exports[i].signature;
    return nullptr;
}

bool HasExportTable(HMODULE module) {
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    return m && DefinitionOf(l, *m);
}

void FreeLibrary(HMODULE module) {
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    if (!m || --m->loads > 0) return;
    auto gone = l.modules.Remove(module);
    if (gone->dl) ::dlclose(gone->dl);
}

std::filesystem::path ModuleFilePath(HMODULE module) {
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    return m ? m->file : std::filesystem::path();
}

HMODULE GetModuleHandle(const char* name) {
    if (!name) return 0;
    Loader& l = loader();
    std::lock_guard g(l.lock);
    return Find(l, SplitName(name).base);
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (!name) return nullptr;
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    if (!m) return nullptr;
    if (const ModuleDefinition* def = DefinitionOf(l, *m)) {
        for (std::size_t i = 0; i < def->export_count; ++i) {
            const ModuleExport& e = def->exports[i];
            if (e.name && AnsiEqualNoCase(e.name, name)) return e.address;
        }
        return nullptr;
    }
    return m->dl ? ::dlsym(m->dl, name) : nullptr;
}

void* GetProcAddress(HMODULE module, Ordinal ordinal) {
    if (ordinal.value == 0) return nullptr;
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    const ModuleDefinition* def = m ? DefinitionOf(l, *m) : nullptr;
    if (!def) return nullptr;
    for (std::size_t i = 0; i < def->export_count; ++i)
        if (def->exports[i].ordinal == ordinal.value) return def->exports[i].address;
    return nullptr;
}

std::span<const ResourceEntry> ModuleResources(HMODULE module) {
    Loader& l = loader();
    std::lock_guard g(l.lock);
    LoadedModule* m = l.modules.Get(module);
    if (!m || !m->def || !m->def->resources) return {};
    return {m->def->resources, m->def->resource_count};
}

namespace {

// The text of string id in its block, or nullopt when the block has none (an empty string
// counts as none, as the length byte is all a block keeps).
std::optional<std::string_view> StringInBlock(const ResourceEntry& block, std::uint16_t id) {
    try {
        ByteReader r(block.data, block.size);
        for (std::uint16_t i = 0; i < (id % kStringsPerBlock); ++i) r.skip(r.u8());
        std::uint8_t n = r.u8();
        if (n == 0) return std::nullopt;
        auto text = r.bytes(n);
        return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

}  // namespace

int LoadString(HMODULE module, std::uint16_t id, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    std::optional<std::string_view> text;
    auto block_id = static_cast<std::uint16_t>(id / kStringsPerBlock + 1);
    for (const ResourceEntry& e : ModuleResources(module))
        if (!e.type.text && e.type.id == RT_STRING && !e.name.text && e.name.id == block_id) {
            text = StringInBlock(e, id);
            break;
        }
    if (!text) {
        Loader& l = loader();
        std::lock_guard g(l.lock);
        LoadedModule* m = l.modules.Get(module);
        if (m && m->def)
            for (std::size_t i = 0; i < m->def->string_count; ++i)
                if (m->def->strings[i].id == id) text = m->def->strings[i].text;
    }
    std::size_t n = text ? std::min(text->size(), static_cast<std::size_t>(size - 1)) : 0;
    if (n) std::memcpy(buf, text->data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

}  // namespace merok::kernel
