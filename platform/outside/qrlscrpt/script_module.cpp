// Event tables and the firing of events through the interpreter.
#include "platform/kernel/module_loader.h"
#include <cctype>
#include <cstring>
#include <algorithm>
#include <string>

#include "zsi.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"

namespace {

// Turns a screen object's event into a run of the procedure its event list names, carrying INTEGER
// arguments in and results out. A fire picks the object's entry, finds the procedure in the
// screen's module or the global one, loads the arguments and runs it. Arguments travel through
// module variables when the module holds a wrapper made by ScriptArgumentWrappers, otherwise as
// value slots that are not read back. An aborted run is reported with the error ScriptNoteRunError
// left in the shared variables. Other calls look up and change the entries of an object.
struct EventName {
    std::uint16_t event;
    const char* name;
};
// Read in both directions: by number in ScriptEventName and by name, ignoring case, in
// ScriptEventByName. Both take the first match, so numbers and names must stay unique.
constexpr EventName kEventNames[] = {
    {kScriptEventLeftPress, "LeftPress"},
    {kScriptEventRightPress, "RightPress"},
    {kScriptEventDoubleClick, "DoubleClick"},
    {kScriptEventClick, "Click"},
    {kScriptEventGotFocus, "GotFocus"},
    {kScriptEventLostFocus, "LostFocus"},
    {kScriptEventChange, "Change"},
    {kScriptEventSelectionSet, "SelectionSet"},
    {kScriptEventQueryDone, "QueryDone"},
    {kScriptEventRowChanged, "RowChanged"},
    {kScriptEventTimer, "Timer"},
    {kScriptEventLoad, "Load"},
    {kScriptEventUnload, "Unload"},
    {kScriptEventCheckChanged, "CheckChanged"},
    {kScriptEventCellEditEnding, "CellEditEnding"},
    {kScriptEventBeforeRowSubmit, "BeforeRowSubmit"},
    {kScriptEventRowInserted, "RowInserted"},
    {kScriptEventMenuClick, "MenuClick"},
};

// While this is null an aborted run is not reported, but its caller still gets kScriptUnwind.
merok::outside::ScriptErrorReporter g_reporter = nullptr;
// Set to 0 before a run and read when it aborts. One copy serves all runs, so a nested run
// overwrites it.
std::uint16_t g_run_error = 0;
std::string g_run_error_text;

bool SameText(const char* a, const char* b) {
    // The casts keep characters above 127 from reaching tolower as negative numbers, which it does
    // not accept.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one text has ended here, so they are equal only when both have: "Click" against
    // "Clicks" compares 0 with 's' and fails.
    return *a == *b;
}

// The pointer is into the object's event list and lasts only until that list changes.
const ScriptEventEntry* Handler(const ScreenObjectRecord* o, std::uint16_t event) {
    for (const auto& e : o->events)
        if (e.event == event) return &e;
    return nullptr;
}

// The handler's module and symbol: the screen's module first, then the global module.
bool FindProcedure(const ScreenRecord* s, const std::string& name, ZSIMODULE* module,
                   std::uint16_t* symbol) {
    const ZSIMODULE global = s->application ? s->application->global_module : 0;
    // The screen's procedure hides a global one of the same name. A module of 0 is skipped, and
    // module is written only on success.
    for (ZSIMODULE m : {static_cast<ZSIMODULE>(s->script_module), global})
        if (m && ZSIMODULEPROCFIND(s->script_session, m, name.c_str(), symbol) == ZSI_S_OK) {
            *module = m;
            return true;
        }
    return false;
}

void PutInteger(ZSIVALUESLOT& slot, std::int16_t v) {
    slot = ZSIVALUESLOT{};
    // The low byte goes first whatever the machine's byte order: -2 is 0xFFFE and is stored as
    // 0xFE, 0xFF.
    const auto u = static_cast<std::uint16_t>(v);
    slot.bytes[0] = static_cast<std::uint8_t>(u & 0xFF);
    slot.bytes[1] = static_cast<std::uint8_t>(u >> 8);
    slot.bytes[10] = 2;  // INTEGER
}
bool GetInteger(const ZSIVALUESLOT& slot, std::int16_t& v) {
    // v keeps its value when the slot holds another type, so the caller's number survives a result
    // that is not an INTEGER.
    if (slot.bytes[10] != 2) return false;
    // Bytes 0x2C and 0x01 give 0x012C, which is 300.
    v = static_cast<std::int16_t>(slot.bytes[0] | (slot.bytes[1] << 8));
    return true;
}

// The procedure's description, found among the module's procedures by name.
bool ProcedureInfo(ZSISESSION s, ZSIMODULE m, const std::string& name, ZSIPROCINFO& out) {
    ZSIENUM e = 0;
    if (ZSIMODULEPROCENUMBEGIN(s, m, 0, &e) != ZSI_S_OK) return false;
    bool found = false;
    // The found test comes before the next fetch, and info is emptied between rounds so that no
    // field of the previous procedure lingers.
    for (ZSIPROCINFO info{}; !found && ZSIMODULEPROCENUMNEXT(s, e, &info) == ZSI_S_OK; info = {})
        if (info.name && SameText(info.name, name.c_str())) {
            out = info;
            found = true;
        }
    // Reached with or without a match, so an enumeration that was begun is also ended.
    ZSIMODULEPROCENUMEND(s, e);
    return found;
}

// The text ScriptArgumentWrappers generates and the lookups of ScriptFireEventArgs share these
// names; a module compiled with other names would have its wrappers missed.
constexpr char kWrapperPrefix[] = "QlFire_";
constexpr char kArgumentPrefix[] = "QlArg";
constexpr char kResultName[] = "QlResult";

// A module-level INTEGER variable of the module: its two bytes in the module's data.
std::uint8_t* Variable(ZSISESSION s, ZSIMODULE m, const std::string& name) {
    ZSIVARINFO info{};
    // A missing variable or one of another type gives null, which the callers skip. The type code
    // tested is 1 here, while a value slot marks INTEGER with 2.
    if (ZSIDEBUGVARINFO(s, m, name.c_str(), 1, 0, &info) != ZSI_S_OK || (info.type & 0xFF) != 1)
        return nullptr;
    return static_cast<std::uint8_t*>(info.value);
}
// Same byte order as PutInteger, but written straight into the module's data, so at must not be
// null.
void PutVariable(std::uint8_t* at, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    at[0] = static_cast<std::uint8_t>(u & 0xFF);
    at[1] = static_cast<std::uint8_t>(u >> 8);
}
std::int16_t GetVariable(const std::uint8_t* at) {
    return static_cast<std::int16_t>(at[0] | (at[1] << 8));
}

}  // namespace

namespace merok::outside {

const char* ScriptEventName(std::uint16_t event) {
    for (const auto& e : kEventNames)
        if (e.event == event) return e.name;
    return nullptr;
}
// event is written only when the name is found, so the caller's value survives a failed lookup.
bool ScriptEventByName(const char* name, std::uint16_t* event) {
    if (!name) return false;
    for (const auto& e : kEventNames)
        if (SameText(name, e.name)) {
            *event = e.event;
            return true;
        }
    return false;
}
void ScriptSetErrorReporter(ScriptErrorReporter reporter) {
    g_reporter = reporter;
}
// Generates source text with one SUB for each handler that takes arguments. A SUB named Calc with
// two arguments gives DIM lines for QlArg1, QlArg2 and QlResult, then SUB QlFire_Calc holding CALL
// Calc(QlArg1, QlArg2), then END SUB. A function is assigned to QlResult instead of being called.
// Names not found in the module are passed over.
std::string ScriptArgumentWrappers(std::uint32_t session, std::uint32_t module,
                                   const std::vector<std::string>& handlers) {
    std::string wrappers;
    std::uint16_t most = 0;
    for (const std::string& h : handlers) {
        ZSIPROCINFO info{};
        if (!ProcedureInfo(session, module, h, info)) continue;
        const bool function = (info.kind_word >> 8) == 1;
        // The first type entry is the result, for a SUB too.
        const std::uint16_t count = static_cast<std::uint16_t>(info.entry_count ? info.entry_count - 1 : 0);
        // A handler without arguments can be run directly and needs no wrapper; one with more than
        // 30 gets none either.
        if (count == 0 || count > 30) continue;
        // All wrappers share the variables, so the longest argument list decides their number:
        // handlers with 1 and 3 arguments give QlArg1 to QlArg3.
        most = std::max(most, count);
        std::string list;
        for (std::uint16_t i = 1; i <= count; ++i)
            list += (i > 1 ? ", " : "") + std::string(kArgumentPrefix) + std::to_string(i);
        wrappers += "SUB " + std::string(kWrapperPrefix) + h + "\n";
        wrappers += function ? "  " + std::string(kResultName) + " = " + h + "(" + list + ")\n"
                             : "  CALL " + h + "(" + list + ")\n";
        wrappers += "END SUB\n";
    }
    if (wrappers.empty()) return "";
    std::string variables;
    for (std::uint16_t i = 1; i <= most; ++i)
        variables += "DIM " + std::string(kArgumentPrefix) + std::to_string(i) + " AS INTEGER\n";
    return variables + "DIM " + kResultName + " AS INTEGER\n" + wrappers;
}
void ScriptNoteRunError(std::uint16_t error, const char* text) {
    g_run_error = error;
    // The text is copied, so the caller's buffer need not outlive the call.
    g_run_error_text = text ? text : "";
}
std::vector<std::string>& ScrptCalls() {
    static std::vector<std::string> calls;
    return calls;
}

}  // namespace merok::outside

extern "C" {

// args[0] receives the result and args[1] to args[count] are the arguments, so the array needs
// count + 1 entries, any of which may be null. Returns kScriptUnwind when the run was aborted and
// 0 otherwise, even when nothing was run.
std::int16_t ScriptFireEventArgs(ScreenObjectRecord* o, std::uint16_t event, std::uint16_t count,
                                 std::int16_t** args) {
    try {
        if (!o) return 0;
        // Recorded before the checks, so an event without a handler is logged too.
        merok::outside::ScrptCalls().push_back("event " + std::to_string(o->key) + " " + std::to_string(event));
        ScreenRecord* s = o->screen;
        const ScriptEventEntry* handler = Handler(o, event);
        if (!s || s->mode != kScreenRun || !s->script_session || !handler || s->closing) return 0;
        ZSIMODULE module = 0;
        std::uint16_t symbol = 0;
        if (!FindProcedure(s, handler->procedure, &module, &symbol)) return 0;
        // Without an args array the handler is run with no arguments, whatever count says.
        const std::uint16_t n = args ? count : 0;
        // With arguments, the handler's wrapper passes them by reference from module
        // variables, so that what it changes can be read back.
        std::uint16_t wrapper = 0;
        // The wrapper is sought in the module where the handler was found. A symbol still 0 below
        // means there is none.
        if (n) ZSIMODULEPROCFIND(s->script_session, module, (kWrapperPrefix + handler->procedure).c_str(), &wrapper);
        auto variable = [&](const std::string& name) { return Variable(s->script_session, module, name); };
        // A wrapper finds its values in module variables, so it is run with no slots.
        std::vector<ZSIVALUESLOT> slots(wrapper ? 0 : n);
        for (std::uint16_t i = 1; i <= n; ++i) {
            // A null entry is passed as 0. Counting starts at 1 because args[0] is for the result,
            // hence the i - 1 for the slots.
            const std::int16_t v = args[i] ? *args[i] : 0;
            if (!wrapper) PutInteger(slots[i - 1], v);
            else if (std::uint8_t* var = variable(kArgumentPrefix + std::to_string(i))) PutVariable(var, v);
        }
        // Cleared so that an abort that notes no error is reported as 0 and not with an earlier
        // run's number.
        g_run_error = 0;
        // The run is the language module's current context while it lasts.
        LangContext* context = LangEnterContext(s, s->script_session, 0);
        const ZSISTATUS status = ZSIRUN(s->script_session, module, wrapper ? wrapper : symbol,
                                        static_cast<std::uint16_t>(slots.size()), slots.data());
        LangLeaveContext(context);
        if (status == ZSI_S_ABORT) {
            // Copied before the reporter is called: an event fired from there would change the
            // globals.
            const std::uint16_t error = g_run_error;
            const std::string text = g_run_error_text;
            if (g_reporter) g_reporter(o, error, text.c_str());
            return kScriptUnwind;
        }
        // Any other failure is not reported and leaves the caller's values as they were.
        if (status != ZSI_S_OK) return 0;
        // The arguments the handler changed, and its result, go back to the caller.
        for (std::uint16_t i = 1; wrapper && i <= n; ++i)
            if (std::uint8_t* var = variable(kArgumentPrefix + std::to_string(i)))
                if (args[i]) *args[i] = GetVariable(var);
        if (args && args[0]) {
            // The wrapper is a SUB and returns nothing itself, so the result is read from
            // QlResult. After a direct run it comes from the interpreter, and is taken only if it
            // is an INTEGER.
            if (wrapper) {
                if (std::uint8_t* var = variable(kResultName)) *args[0] = GetVariable(var);
            } else if (const ZSIVALUESLOT* result = ZSIRETURNVALUEGET(s->script_session)) {
                GetInteger(*result, *args[0]);
            }
        }
        return 0;
    } catch (...) {
        // Exceptions end here and do not cross the C interface.
        return 0;
    }
}

std::int16_t ScriptFireEvent(ScreenObjectRecord* object, std::uint16_t event) {
    return ScriptFireEventArgs(object, event, 0, nullptr);
}

void ScrptFireEvent(ScreenObjectRecord* sender, std::uint16_t event) {
    ScriptFireEvent(sender, event);
}

std::int16_t ScriptFindEvent(const ScreenObjectRecord* o, const char* name) {
    std::uint16_t event = 0;
    // The answer is an index for ScriptGetEvent; -1 covers a null object, an unknown name and a
    // known event with no entry.
    if (!o || !merok::outside::ScriptEventByName(name, &event)) return -1;
    for (std::size_t i = 0; i < o->events.size(); ++i)
        if (o->events[i].event == event) return static_cast<std::int16_t>(i);
    return -1;
}
std::uint16_t ScriptEventCount(const ScreenObjectRecord* o) {
    return o ? static_cast<std::uint16_t>(o->events.size()) : 0;
}
std::uint16_t ScriptGetEvent(const ScreenObjectRecord* o, std::uint16_t index) {
    return o && index < o->events.size() ? o->events[index].event : 0xFFFF;
}
std::int16_t ScriptGetEventName(std::uint16_t event, char* buffer, std::uint16_t size) {
    const char* name = merok::outside::ScriptEventName(event);
    if (!name || !buffer || !size) return 0;
    // The cut leaves room for the terminator: with size 6, LeftPress becomes LeftP and 5 is
    // returned.
    const std::size_t n = std::min<std::size_t>(std::strlen(name), size - 1u);
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    return static_cast<std::int16_t>(n);
}
std::uint16_t ScriptEventArgCount(const ScreenObjectRecord* o, std::uint16_t event) {
    try {
        const ScriptEventEntry* handler = o ? Handler(o, event) : nullptr;
        const ScreenRecord* s = o ? o->screen : nullptr;
        // Unlike a fire, this does not ask for a running screen; a session and a procedure that
        // can be found are enough.
        if (!handler || !s || !s->script_session) return 0;
        ZSIMODULE module = 0;
        std::uint16_t symbol = 0;
        ZSIPROCINFO info{};
        if (!FindProcedure(s, handler->procedure, &module, &symbol) ||
            !ProcedureInfo(s->script_session, module, handler->procedure, info))
            return 0;
        // The first type entry is the result, for a SUB too.
        return static_cast<std::uint16_t>(info.entry_count ? info.entry_count - 1 : 0);
    } catch (...) {
        return 0;
    }
}

// The text belongs to the object's entry, so the pointer does not outlast a ScriptSetHandler for
// that event. An event without a handler gives an empty text, not null.
const char* ScriptGetHandler(const ScreenObjectRecord* o, std::uint16_t event) {
    const ScriptEventEntry* handler = o ? Handler(o, event) : nullptr;
    return handler ? handler->procedure.c_str() : "";
}

void ScriptSetHandler(ScreenObjectRecord* o, std::uint16_t event, const char* procedure) {
    if (!o) return;
    // The old entry is removed and the new one goes to the end, which shifts indexes: setting the
    // second of three events moves it to index 2 and the third to index 1. A null or empty
    // procedure only removes.
    for (auto it = o->events.begin(); it != o->events.end(); ++it)
        if (it->event == event) {
            o->events.erase(it);
            break;
        }
    if (procedure && *procedure) o->events.push_back({event, procedure});
}

// An empty script reads as null, so a null text given to ScriptSetPublic comes back as null.
const char* ScriptGetPublic(const ApplicationRecord* application) {
    return application && !application->public_script.empty() ? application->public_script.c_str() : nullptr;
}

std::int16_t ScriptSetPublic(ApplicationRecord* application, const char* text) {
    if (!application) return -1;
    application->public_script = text ? text : "";
    return 0;
}

void ScriptEditObject(ScreenObjectRecord* object) {
    if (object) merok::outside::ScrptCalls().push_back("edit " + object->name);
}

// The module's ordinal table, read by the module loader (the design's ordinals where it gives
// them, ours otherwise).
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    static const merok::kernel::ModuleExport kExports[] = {
        {30, "ScriptEventCount", ExportAddress(ScriptEventCount)},
        {33, "ScriptFindEvent", ExportAddress(ScriptFindEvent)},
        {34, "ScriptGetEvent", ExportAddress(ScriptGetEvent)},
        {36, "ScriptGetEventName", ExportAddress(ScriptGetEventName)},
        {40, "ScriptFireEvent", ExportAddress(ScriptFireEvent)},
        {41, "ScriptFireEventArgs", ExportAddress(ScriptFireEventArgs)},
        {42, "ScriptEventArgCount", ExportAddress(ScriptEventArgCount)},
        {50, "ScriptSetHandler", ExportAddress(ScriptSetHandler)},
        {73, "ScriptGetHandler", ExportAddress(ScriptGetHandler)},
        {51, "ScrptFireEvent", ExportAddress(ScrptFireEvent)},
        {74, "ScriptGetPublic", ExportAddress(ScriptGetPublic)},
        {75, "ScriptSetPublic", ExportAddress(ScriptSetPublic)},
        {76, "ScriptEditObject", ExportAddress(ScriptEditObject)},
    };
    // Static, like the table it points to, because the caller gets a pointer.
    static const merok::kernel::ModuleDefinition kDefinition{"QRLSCRPT", kExports, std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
