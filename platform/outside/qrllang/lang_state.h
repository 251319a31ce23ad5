// The module's state, shared by its parts: the contexts, the classes kept and the sessions
// served. One per process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/outside/qrllang/qrllang.h"

namespace merok::qrllang {

struct KeptClass {
    const char* name;
    std::uint32_t class_id;
    std::uint16_t property_count;
    const ZSICLASSPROPERTY* properties;
    std::uint16_t method_count;
    const ZSICLASSMETHOD* methods;
    const char* module;
    std::uint32_t ordinal;
};

struct State {
    bool started = false;
    LangContext* innermost = nullptr;
    std::vector<KeptClass> classes;
    std::vector<ZSISESSION> sessions;
    std::uint32_t activations = 0;
};

State& state();

// Registers the programming interface's declared functions in a session; the first refusal.
std::uint16_t RegisterDeclarations(ZSISESSION session);

// The session a context's run uses, or of the innermost context when given none.
LangContext* ContextOrCurrent(LangContext* context);

}  // namespace merok::qrllang
