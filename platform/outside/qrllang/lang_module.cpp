// The module's ordinal table, read by the module loader: callers bind "QRLLANG" and an
// ordinal.
#include <iterator>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrllang/qrllang.h"

namespace {

using merok::kernel::ModuleExport;
// Takes a pointer to a function of any signature and passes it to ExportAddress, so that functions
// with different parameters and results can share one table.
constexpr auto Entry = [](auto* f) { return merok::kernel::ExportAddress(f); };

// Each row pairs an ordinal with a name and the function's address. Callers bind by the number, so
// an ordinal must stay with its function when rows are added or moved. The numbers have gaps (16
// is followed by 80), so a row's position says nothing about its ordinal. The heap functions are
// declared here through qrllang.h, which includes lang_heap.h.
const ModuleExport kExports[] = {
    {11, "LangInit", Entry(LangInit)},
    {13, "LangUtilCallback", Entry(LangUtilCallback)},
    {16, "LangTerm", Entry(LangTerm)},
    {80, "LangQueryCloseMain", Entry(LangQueryCloseMain)},
    {81, "LangQueryCloseWindow", Entry(LangQueryCloseWindow)},
    {82, "LangIsScreenBusy", Entry(LangIsScreenBusy)},
    {83, "LangCloseMain", Entry(LangCloseMain)},
    {84, "LangStopScreen", Entry(LangStopScreen)},
    {90, "LangEnterContext", Entry(LangEnterContext)},
    {91, "LangLeaveContext", Entry(LangLeaveContext)},
    {94, "LangGetCurrentContext", Entry(LangGetCurrentContext)},
    {95, "LangScreenOfEntry", Entry(LangScreenOfEntry)},
    {103, "LangCheckObjectName", Entry(LangCheckObjectName)},
    {150, "LangEventArgsBuild", Entry(LangEventArgsBuild)},
    {151, "LangEventArgsCheck", Entry(LangEventArgsCheck)},
    {152, "LangEventArgsCopyBack", Entry(LangEventArgsCopyBack)},
    {153, "LangEventArgsRelease", Entry(LangEventArgsRelease)},
    {154, "LangEventArgsDefaults", Entry(LangEventArgsDefaults)},
    {161, "LangReportError", Entry(LangReportError)},
    {180, "LangActivate", Entry(LangActivate)},
    {182, "LangGetMainScreen", Entry(LangGetMainScreen)},
    {202, "LangMakeString", Entry(LangMakeString)},
    {203, "LangMakeStringFromHandle", Entry(LangMakeStringFromHandle)},
    {204, "LangAssignString", Entry(LangAssignString)},
    {205, "LangClearValue", Entry(LangClearValue)},
    {209, "LangGetCurrentThread", Entry(LangGetCurrentThread)},
    {210, "LangRaiseError", Entry(LangRaiseError)},
    {226, "LangHeapCreate", Entry(LangHeapCreate)},
    {227, "LangHeapDestroy", Entry(LangHeapDestroy)},
    {228, "LangHeapAlloc", Entry(LangHeapAlloc)},
    {229, "LangHeapFree", Entry(LangHeapFree)},
    {230, "LangHeapBlockSize", Entry(LangHeapBlockSize)},
    {232, "LangHeapRealloc", Entry(LangHeapRealloc)},
    {236, "LangRegisterClass", Entry(LangRegisterClass)},
    {237, "LangServeSession", Entry(LangServeSession)},
    {238, "LangEndSession", Entry(LangEndSession)},
    {239, "LangFloatError", Entry(LangFloatError)},
    {240, "LangRaiseObjectError", Entry(LangRaiseObjectError)},
    {241, "LangCallDeclared", Entry(LangCallDeclared)},
};

// The row count is taken from the array itself, so a new row needs no second change here.
const merok::kernel::ModuleDefinition kDefinition = {"QRLLANG", kExports, std::size(kExports)};

}  // namespace

// Stands outside the unnamed namespace and has C linkage, so it can be found under its plain name.
// The definition it answers is static and constant: the caller must not free it.
extern "C" const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    return &kDefinition;
}
