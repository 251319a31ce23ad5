// The library's entry and exit, the handle slots and its ordinal table.
#include <iterator>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "qrlapi/qrlapi.h"

extern "C" {

// Stores the handle in the utility module's application globals and returns the value just stored,
// not the one it replaces. Nothing here opens, closes or checks the handle, so its owner has to
// keep it valid.
std::uintptr_t APISETPRINTHANDLE(std::uintptr_t handle) {
    return UtilGetAppGlobals()->print_handle = handle;
}

// Reads the slot that APISETPRINTHANDLE fills; the value is whatever was stored last.
std::uintptr_t APIPRINTHANDLE() {
    return UtilGetAppGlobals()->print_handle;
}

// Works like the print handle but in a slot of its own, so setting one leaves the other alone.
std::uintptr_t APISETQUERYHANDLE(std::uintptr_t handle) {
    return UtilGetAppGlobals()->query_handle = handle;
}

std::uintptr_t APIGETQUERYHANDLE() {
    return UtilGetAppGlobals()->query_handle;
}

std::uintptr_t APISETCALCENGHANDLE(std::uintptr_t handle) {
    return UtilGetAppGlobals()->calc_handle = handle;
}

std::uintptr_t APIGETCALCENGHANDLE() {
    return UtilGetAppGlobals()->calc_handle;
}

// The data segment needs no unlocking in a flat address space.
std::uint16_t QRLAPILIBMAIN(std::uint16_t, std::uint16_t, std::uint16_t, const char*) {
    // By the 16-bit Windows convention for a library's entry, a nonzero answer means that loading
    // may go on. The arguments are not used.
    return 1;
}

std::uint16_t QRLAPIWEP(std::uint16_t) {
    // The exit routine has nothing to release: the handles live in the utility module's globals.
    return 1;
}

// Gives the loader the export table. Both the table and the definition are static, because the
// returned pointer and the one inside the definition are used after this call ends.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // The ordinals must agree with the rows for qrlapi.dll in declarations.cpp: expandPath is
    // declared there with 8100, which leads to EXPANDPATH here. The order of the rows is free of
    // the ordinals, as 2004 standing before 6 shows. Two rows carry 0, so that number cannot
    // single one out.
    static const merok::kernel::ModuleExport kExports[] = {
        {4, "APISETPRINTHANDLE", ExportAddress(APISETPRINTHANDLE)},
        {5, "APIPRINTHANDLE", ExportAddress(APIPRINTHANDLE)},
        {7, "APISETQUERYHANDLE", ExportAddress(APISETQUERYHANDLE)},
        {8, "APIGETQUERYHANDLE", ExportAddress(APIGETQUERYHANDLE)},
        {11, "APISETCALCENGHANDLE", ExportAddress(APISETCALCENGHANDLE)},
        {12, "APIGETCALCENGHANDLE", ExportAddress(APIGETCALCENGHANDLE)},
        {100, "APICOUNT", ExportAddress(APICOUNT)},
        {101, "APIGETFUNCTIONDECLARE", ExportAddress(APIGETFUNCTIONDECLARE)},
        {2004, "APISCREEN", ExportAddress(APISCREEN)},
        {6, "APIAUTHORSCREEN", ExportAddress(APIAUTHORSCREEN)},
        {2003, "APISCREENNAME", ExportAddress(APISCREENNAME)},
        {2002, "APISCREENLAUNCHNAME", ExportAddress(APISCREENLAUNCHNAME)},
        {10, "APIGETSELECTEDTABLE", ExportAddress(APIGETSELECTEDTABLE)},
        {8501, "CURRENTSELECTION", ExportAddress(CURRENTSELECTION)},
        {2007, "APIGETNEXTOBJECT", ExportAddress(APIGETNEXTOBJECT)},
        {2006, "APIGETNEXTEVENT", ExportAddress(APIGETNEXTEVENT)},
        {2005, "APIGETSCRIPT", ExportAddress(APIGETSCRIPT)},
        {3, "APIAUTHOR", ExportAddress(APIAUTHOR)},
        {138, "AUTHORNEXTOBJECT", ExportAddress(AUTHORNEXTOBJECT)},
        {139, "AUTHORREGISTER", ExportAddress(AUTHORREGISTER)},
        {8500, "AUTHOREVENT", ExportAddress(AUTHOREVENT)},
        {2008, "APISETSCRIPT", ExportAddress(APISETSCRIPT)},
        {2010, "APIGETPUBLICSCRIPT", ExportAddress(APIGETPUBLICSCRIPT)},
        {2009, "APISETPUBLICSCRIPT", ExportAddress(APISETPUBLICSCRIPT)},
        {164, "AUTHORDELETE", ExportAddress(AUTHORDELETE)},
        {220, "AUTHORSCRIPTEDIT", ExportAddress(AUTHORSCRIPTEDIT)},
        {221, "AUTHORSCRIPTEDIT2", ExportAddress(AUTHORSCRIPTEDIT2)},
        {227, "INSERTOBJECT", ExportAddress(INSERTOBJECT)},
        {8502, "AUTHORCREATEOBJECT", ExportAddress(AUTHORCREATEOBJECT)},
        {8503, "APIREGISTERFORDEACTIVATE", ExportAddress(APIREGISTERFORDEACTIVATE)},
        {1022, "_NCREATEWINDOW", ExportAddress(_NCREATEWINDOW)},
        {1003, "NCLOSE", ExportAddress(NCLOSE)},
        {1007, "APIAPPLHALT", ExportAddress(APIAPPLHALT)},
        {1006, "NDOEVENTS", ExportAddress(NDOEVENTS)},
        {8000, "DISPLAYHELPONKEY", ExportAddress(DISPLAYHELPONKEY)},
        {8001, "DISPLAYHELPONID", ExportAddress(DISPLAYHELPONID)},
        {8100, "EXPANDPATH", ExportAddress(EXPANDPATH)},
        {8101, "JORDBGCTL", ExportAddress(JORDBGCTL)},
        {8102, "JORDBGOUT", ExportAddress(JORDBGOUT)},
        {0, "QRLAPILIBMAIN", ExportAddress(QRLAPILIBMAIN)},
        {0, "QRLAPIWEP", ExportAddress(QRLAPIWEP)},
    };
    // The count comes from the array itself, so a new row needs no second change.
    static const merok::kernel::ModuleDefinition kDefinition{"QRLAPI", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}
}
