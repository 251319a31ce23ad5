// ZSICALLBYNAME: a script procedure run by name, with Integer and String arguments, from
// native code the running script called or from a host.
#include <cstring>
#include <vector>

#include "script/core/values/conversions.h"
#include "script/core/values/value_slot.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/run_state.h"
#include "zsi_call.h"

namespace merok::script {
namespace {

// The module running on the session's current thread, then every loaded module in order.
std::vector<ZSIMODULE> SearchOrder(ZSISESSION h) {
    std::vector<ZSIMODULE> order;
    ZSITHREADINFODATA info{};
    if (ZSITHREADINFO(h, 0, &info) == ZSI_S_OK && info.module) order.push_back(info.module);
    ZSIENUM e = 0;
    if (ZSIMODULEENUMBEGIN(h, &e) != ZSI_S_OK) return order;
    ZSIMODULEENUMENTRY entry{};
    while (ZSIMODULEENUMNEXT(h, e, &entry) == ZSI_S_OK)
        if (entry.module != info.module) order.push_back(entry.module);
    ZSIMODULEENUMEND(h, e);
    return order;
}

// The session's strings made for the arguments, released when the call is over.
class ArgumentSlots {
public:
    explicit ArgumentSlots(ZSISESSION h) : session_(h) {}
    ~ArgumentSlots() {
        for (ZSISTRING s : strings_) ZSISTRINGDEREF(session_, s);
    }
    ArgumentSlots(const ArgumentSlots&) = delete;
    ArgumentSlots& operator=(const ArgumentSlots&) = delete;

    // False for an argument of another type, or a string that could not be made.
    bool Add(const ZSICALLARG& arg) {
        ZSIVALUESLOT slot{};
        ValueSlot v{};
        if (arg.type == ZSI_CALLARG_INTEGER) {
            v.type = VtInteger;
            v.v.i16 = arg.integer;
        } else if (arg.type == ZSI_CALLARG_STRING) {
            ZSISTRING str = ZSISTRINGCREATE(session_, arg.text ? arg.text : "", -1);
            if (!str) return false;
            strings_.push_back(str);
            v.type = VtString;
            v.v.str = str;
        } else {
            return false;
        }
        std::memcpy(slot.bytes, &v, sizeof slot.bytes);
        slots_.push_back(slot);
        return true;
    }
    const ZSIVALUESLOT* data() const { return slots_.data(); }

private:
    ZSISESSION session_;
    std::vector<ZSIVALUESLOT> slots_;
    std::vector<ZSISTRING> strings_;
};

// The run's result as an Integer; false for a result that is no number.
bool ResultAsInteger(ZSISESSION h, std::int16_t& out) {
    out = 0;
    const ZSIVALUESLOT* r = ZSIRETURNVALUEGET(h);
    if (!r) return true;
    ValueSlot v;
    std::memcpy(&v, r->bytes, sizeof v);
    if (v.type == VtEmpty) return true;
    if (v.type < VtInteger || v.type > VtDate) return false;
    if (ConvertValueTrapped(v, VtInteger) != 0) return false;
    out = v.v.i16;
    return true;
}

}  // namespace
}  // namespace merok::script

extern "C" ZSISTATUS ZSICALLBYNAME(ZSISESSION h, const char* name, uint16_t argc,
                                   const ZSICALLARG* argv, int16_t* result) {
    using namespace merok::script;
    if (result) *result = 0;
    return Guarded([&]() -> ZSISTATUS {
        if (!h) {
            ScriptSession* running = RunningSession();
            h = running ? running->handle : 0;
        }
        if (!h || !SessionOf(h)) return ZSI_S_BADSESSION;
        if (!name || !*name || !result || (argc && !argv)) return ZSI_S_BADARG;
        ZSIMODULE module = 0;
        std::uint16_t symbol = 0;
        for (ZSIMODULE m : SearchOrder(h))
            if (ZSIMODULEPROCFIND(h, m, name, &symbol) == ZSI_S_OK) {
                module = m;
                break;
            }
        if (!module) return ZSI_S_NOTFOUND;
        ArgumentSlots args(h);
        for (std::uint16_t i = 0; i < argc; ++i)
            if (!args.Add(argv[i])) return ZSI_S_ARGTYPE;
        ZSISTATUS st = ZSIRUN(h, module, symbol, argc, args.data());
        // The caller waits for the answer: a run the host suspended goes on at once.
        while (st == kRunSuspended || st == kRunSuspended3) st = ZSIRESUME(h);
        if (st != ZSI_S_OK) return st;
        return ResultAsInteger(h, *result) ? ZSI_S_OK : ZSI_S_ARGTYPE;
    });
}
