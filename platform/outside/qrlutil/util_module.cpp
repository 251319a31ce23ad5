// The module's ordinal table, read by the module loader: callers bind "QRLUTIL" and an
// ordinal.
#include <iterator>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlutil/util_screens.h"

namespace {

using merok::kernel::ModuleExport;
// Publishes the utility functions to the module loader as one constant table. Each function passes
// through Entry, which accepts a pointer to any function type and gives the address form that a
// table row stores. The rows are gathered into a definition together with the module name and the
// row count, and the exported function at the end hands that definition out. Nothing is registered
// at run time: the loader asks for the definition and reads the table through it.
constexpr auto Entry = [](auto* f) { return merok::kernel::ExportAddress(f); };

// Each row ties an ordinal to a name and an address, so a caller that binds 85 reaches
// UtilSplitPath. Callers hold the number, so a published ordinal has to keep its function; moving
// one would send existing callers elsewhere. The rows rise by ordinal, without duplicates, and the
// gaps are plain unused numbers here. A row does not keep the function's parameter types, so a
// changed signature must be matched by hand in those who bind it.
const ModuleExport kExports[] = {
    {10, "UtilStringNew", Entry(UtilStringNew)},
    {11, "UtilStringFree", Entry(UtilStringFree)},
    {12, "UtilStringAssign", Entry(UtilStringAssign)},
    {13, "UtilStringResize", Entry(UtilStringResize)},
    {20, "UtilRectSet", Entry(UtilRectSet)},
    {21, "UtilRectInflate", Entry(UtilRectInflate)},
    {22, "UtilRectOffset", Entry(UtilRectOffset)},
    {23, "UtilPointInRect", Entry(UtilPointInRect)},
    {26, "UtilRectUnion", Entry(UtilRectUnion)},
    {33, "UtilRectHeight", Entry(UtilRectHeight)},
    {34, "UtilRectWidth", Entry(UtilRectWidth)},
    {35, "UtilRectCopy", Entry(UtilRectCopy)},
    {38, "UtilRectsOverlap", Entry(UtilRectsOverlap)},
    {50, "UtilListNew", Entry(UtilListNew)},
    {51, "UtilListDestroy", Entry(UtilListDestroy)},
    {52, "UtilListCount", Entry(UtilListCount)},
    {53, "UtilListAppend", Entry(UtilListAppend)},
    {56, "UtilListLast", Entry(UtilListLast)},
    {57, "UtilListPrev", Entry(UtilListPrev)},
    {58, "UtilListRemove", Entry(UtilListRemove)},
    {60, "UtilListGetAt", Entry(UtilListGetAt)},
    {62, "UtilListRemoveAt", Entry(UtilListRemoveAt)},
    {63, "UtilListInsertAt", Entry(UtilListInsertAt)},
    {64, "UtilListNewInHeap", Entry(UtilListNewInHeap)},
    {65, "UtilListFind", Entry(UtilListFind)},
    {66, "UtilListCopy", Entry(UtilListCopy)},
    {80, "UtilGetProgramDirectory", Entry(UtilGetProgramDirectory)},
    {83, "UtilSearchFile", Entry(UtilSearchFile)},
    {84, "UtilMakeProductPath", Entry(UtilMakeProductPath)},
    {85, "UtilSplitPath", Entry(UtilSplitPath)},
    {88, "UtilGetAuxDirectory", Entry(UtilGetAuxDirectory)},
    {89, "UtilSetMainInstance", Entry(UtilSetMainInstance)},
    {91, "UtilSaveFileDialog", Entry(UtilSaveFileDialog)},
    {100, "UtilSetManagerRecord", Entry(UtilSetManagerRecord)},
    {101, "UtilGetCurrentApplicationRecord", Entry(UtilGetCurrentApplicationRecord)},
    {102, "UtilGetAppGlobals", Entry(UtilGetAppGlobals)},
    {103, "UtilGetActiveScreen", Entry(UtilGetActiveScreen)},
    {105, "UtilGetDesignScreen", Entry(UtilGetDesignScreen)},
    {106, "UtilAuthor", Entry(UtilAuthor)},
    {107, "UtilGetMainInstance", Entry(UtilGetMainInstance)},
    {109, "UtilGetSharedHeapRecord", Entry(UtilGetSharedHeapRecord)},
    {110, "UtilGetManagerWindow", Entry(UtilGetManagerWindow)},
    {112, "UtilGetActiveApplication", Entry(UtilGetActiveApplication)},
    {113, "UtilGetDesignerWindow", Entry(UtilGetDesignerWindow)},
    {116, "UtilGetApplicationRecord", Entry(UtilGetApplicationRecord)},
    {117, "UtilGetDefaultAppContext", Entry(UtilGetDefaultAppContext)},
    {119, "UtilGetRunningScreen", Entry(UtilGetRunningScreen)},
    {120, "UtilFillBytes", Entry(UtilFillBytes)},
    {123, "UtilStrToInt", Entry(UtilStrToInt)},
    {126, "UtilStrToLong", Entry(UtilStrToLong)},
    {150, "UtilStartupDone", Entry(UtilStartupDone)},
    {151, "UtilSetLangCallback", Entry(UtilSetLangCallback)},
    {153, "UtilIdleStep", Entry(UtilIdleStep)},
    {171, "UtilNoteActivity", Entry(UtilNoteActivity)},
    {200, "UtilStringToCriterion", Entry(UtilStringToCriterion)},
    {304, "UtilPixelsToTwipsX", Entry(UtilPixelsToTwipsX)},
    {305, "UtilPixelsToTwipsY", Entry(UtilPixelsToTwipsY)},
    {306, "UtilTwipsToPixelsX", Entry(UtilTwipsToPixelsX)},
    {307, "UtilTwipsToPixelsY", Entry(UtilTwipsToPixelsY)},
    {313, "UtilRectFromSaved", Entry(UtilRectFromSaved)},
    {314, "UtilRectToSaved", Entry(UtilRectToSaved)},
    {316, "UtilPointPixelsToTwips", Entry(UtilPointPixelsToTwips)},
    {319, "UtilPointFromSaved", Entry(UtilPointFromSaved)},
    {320, "UtilRectPixelsToTwips", Entry(UtilRectPixelsToTwips)},
    {321, "UtilRectTwipsToPixels", Entry(UtilRectTwipsToPixels)},
    {450, "UtilManagerCreated", Entry(UtilManagerCreated)},
    {451, "UtilManagerDestroyed", Entry(UtilManagerDestroyed)},
    {500, "UtilFormatValue", Entry(UtilFormatValue)},
    {601, "UtilGetDesktopFileName", Entry(UtilGetDesktopFileName)},
    {603, "UtilEnterModal", Entry(UtilEnterModal)},
    {604, "UtilLeaveModal", Entry(UtilLeaveModal)},
    {605, "UtilGetWorkDirectory", Entry(UtilGetWorkDirectory)},
    {612, "UtilGetIniFileName", Entry(UtilGetIniFileName)},
    {615, "UtilGetCurrentAppContext", Entry(UtilGetCurrentAppContext)},
};

// The count is taken from the array itself, so a new row needs no second change here. The
// definition refers to the table, and both last as long as the module is loaded.
const merok::kernel::ModuleDefinition kDefinition = {"QRLUTIL", kExports, std::size(kExports)};

}  // namespace

// Stands outside the unnamed namespace and has C linkage, so its symbol is visible under this
// plain name. The result points to constant static data, which the caller reads and does not free.
extern "C" const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    return &kDefinition;
}
