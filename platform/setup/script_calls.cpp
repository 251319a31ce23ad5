// The toolkit's own caller of script functions: the interpreter's ZSICALLBYNAME, bound by name
// through the module loader from MRKSIW21 (the toolkit does not link the interpreter), with
// the registered context as the session (0: the script running on the calling thread).
#include <mutex>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "platform/setup/toolkit_control.h"
#include "zsi_call.h"

namespace merok::setup {
namespace {

using CallByName = ZSISTATUS (*)(ZSISESSION, const char*, std::uint16_t, const ZSICALLARG*,
                                 std::int16_t*);

// Found once; looked for again while it is not there.
CallByName Bound() {
    static std::mutex lock;
    static CallByName call = nullptr;
    std::lock_guard guard(lock);
    if (!call) {
        merok::kernel::HMODULE module = merok::kernel::LoadLibrary("MRKSIW21");
        if (module >= 32) {
            call = reinterpret_cast<CallByName>(
                merok::kernel::GetProcAddress(module, "ZSICALLBYNAME"));
            if (!call) merok::kernel::FreeLibrary(module);
        }
    }
    return call;
}

class InterpreterCaller : public ScriptFunctionCaller {
public:
    std::optional<std::int16_t> CallFunction(std::uint32_t context, const std::string& name,
                                             std::span<const StackArgument> args) override {
        CallByName call = Bound();
        if (!call || args.size() > 0xFFFF) return std::nullopt;
        std::vector<ZSICALLARG> argv;
        for (const StackArgument& a : args)
            argv.push_back(a.kind == StackArgument::Kind::kString
                               ? ZSICALLARG{ZSI_CALLARG_STRING, 0, a.text.c_str()}
                               : ZSICALLARG{ZSI_CALLARG_INTEGER, a.value, nullptr});
        std::int16_t result = 0;
        if (call(context, name.c_str(), static_cast<std::uint16_t>(argv.size()), argv.data(),
                 &result) != ZSI_S_OK)
            return std::nullopt;
        return result;
    }
};

}  // namespace

ScriptFunctionCaller& InterpreterScriptCaller() {
    static InterpreterCaller caller;
    return caller;
}

}  // namespace merok::setup
