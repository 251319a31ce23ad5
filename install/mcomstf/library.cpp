#include "install/mcomstf/library.h"

#include <memory>

#include "mcomstf.h"
#include "platform/setup/toolkit_control.h"

namespace merok::mcomstf {
namespace {

std::unique_ptr<Library>& Slot() {
    static std::unique_ptr<Library> library;
    return library;
}

// The library loads and unloads with its shared object.
struct LoadAndUnload {
    LoadAndUnload() { LibraryLoad(); }
    ~LoadAndUnload() { LibraryUnload(); }
} g_load_and_unload;

}  // namespace

Library& Lib() {
    if (!Slot()) LibraryLoad();
    return *Slot();
}

void LibraryLoad() {
    LibraryUnload();
    auto library = std::make_unique<Library>();
    merok::setup::RegisterToolkitModules();
    library->mem = ZASSERVICEGETPTR(merok::zas::kMem);
    if (library->mem) library->ci_heap = ZASMMHEAPCREATE(library->mem, "CIHeap", 0);
    Slot() = std::move(library);
}

void LibraryUnload() {
    if (!Slot()) return;
    FFREEINF();
    FCLEARBILLBOARDLIST();
    Slot().reset();
}

WindowCalls& Windows() {
    static WindowCalls calls;
    return calls;
}

void Beep(std::uint16_t style) {
    if (!Lib().beeping) return;
    if (Windows().message_beep) Windows().message_beep(style & 0xF0);
}

void PumpMessages() {
    if (Windows().pump_messages) Windows().pump_messages();
}

}  // namespace merok::mcomstf
