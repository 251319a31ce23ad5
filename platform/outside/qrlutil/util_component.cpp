#include "outside/qrlutil/qrlutil.h"

#include "merok/handle_table.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Product components by number, as shared objects beside this module.
struct ComponentName {
    std::uint16_t number;
    const char* file;
};
constexpr ComponentName kComponents[] = {
    {103, "libplatform_container.so"},  // the container library
};

struct Loaded {
    void* dl = nullptr;
    ~Loaded() { if (dl) dlclose(dl); }
};

// Module handles of 32 and below mean failure to the callers.
merok::HandleTable<Loaded>& loaded() {
    static merok::HandleTable<Loaded> table(33);
    return table;
}

std::string own_directory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&UtilLoadComponent), &info) || !info.dli_fname) return {};
    std::string p = info.dli_fname;
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace

extern "C" {

std::uint16_t UtilLoadComponent(std::uint16_t*, std::uint16_t component, std::uint16_t) {
    try {
        for (const auto& c : kComponents) {
            if (c.number != component) continue;
            void* dl = dlopen((own_directory() + c.file).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!dl) return 2;  // file not found
            auto l = std::make_unique<Loaded>();
            l->dl = dl;
            return static_cast<std::uint16_t>(loaded().add(std::move(l)));
        }
        return 2;
    } catch (...) {
        return 8;  // out of memory
    }
}

void UtilFreeComponent(std::uint16_t module) { loaded().remove(module); }

void* UtilGetComponentProc(std::uint16_t module, const char* name) {
    Loaded* l = loaded().get(module);
    return l && name ? dlsym(l->dl, name) : nullptr;
}

std::uint16_t UtilGetProgramDirectory(char* buffer, std::uint16_t size) {
    if (!buffer || !size) return 0;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    exe[n] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash) return 0;
    std::size_t len = static_cast<std::size_t>(slash - exe) + 1;
    if (len + 1 > size) return 0;
    std::memcpy(buffer, exe, len);
    buffer[len] = 0;
    return static_cast<std::uint16_t>(len);
}

}
