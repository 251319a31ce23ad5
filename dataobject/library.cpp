// The library's entry and exit, its instance for resources, and its ordinal table.
#include "dataobject/connection_registry.h"
#include "dataobject/internal.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlgrid/services.h"
#include "qrlgrid/status_bar.h"
#include "qrlhost/neighbour_links.h"

namespace merok::grid {
// Publishes the data object library to the rest of the program in two ways. A table of ordinals,
// names and function addresses, built inside OwnModuleDefinition, describes it to the module
// loader, and QRLGRIDLIBMAIN fills two sets of function links through which the host and the
// screen module call in directly. LibraryInstance uses the same definition to find, register or
// load the module and keeps the resulting instance for resource loading. Until QRLGRIDLIBMAIN has
// run, neither set of links holds this library's functions, whereas the definition can be asked
// for at any time because it is built on first use.
extern const kernel::ResourceEntry kGridResources[];
// The array above is declared without a size, so std::size cannot measure it here and the count
// has to travel beside it. The two must change together, since the module definition passes them
// on as a pair.
extern const std::size_t kGridResourcesCount;
}  // namespace merok::grid

namespace {
// The library's own definition. Every module exports MerokModuleDefinition under that one name,
// so a call to it from here could bind to another library's.
const merok::kernel::ModuleDefinition* OwnModuleDefinition();
}  // namespace

// The window's entries in the ordinal table.
#define MEROK_GRID_WINDOW_EXPORTS                                                          \
    {6001, "QLDATAOBJUNREGISTER", reinterpret_cast<void*>(&QLDATAOBJUNREGISTER)},          \
    {6002, "QLCREATEWINDOW_QL_DATAOBJ", reinterpret_cast<void*>(&QLCREATEWINDOW_QL_DATAOBJ)}, \
    {105, "DBTYPEGET", reinterpret_cast<void*>(&DBTYPEGET)},                                \
    {106, "DBRENDER", reinterpret_cast<void*>(&DBRENDER)},                                  \
    {107, "DBCANMOVE", reinterpret_cast<void*>(&DBCANMOVE)},                                \
    {108, "DBSHOWEXTERNALHANDLES", reinterpret_cast<void*>(&DBSHOWEXTERNALHANDLES)},        \
    {109, "DBUSEEXTERNALHANDLES", reinterpret_cast<void*>(&DBUSEEXTERNALHANDLES)},          \
    {110, "DBMOUSEDOWN", reinterpret_cast<void*>(&DBMOUSEDOWN)},                            \
    {111, "DBMOUSEUP", reinterpret_cast<void*>(&DBMOUSEUP)},                                \
    {112, "DBDOUBLECLICK", reinterpret_cast<void*>(&DBDOUBLECLICK)},                        \
    {113, "DBMOUSEMOVE", reinterpret_cast<void*>(&DBMOUSEMOVE)},                            \
    {114, "DBPARTDETECT", reinterpret_cast<void*>(&DBPARTDETECT)},                          \
    {116, "DBSHAPEOF", reinterpret_cast<void*>(&DBSHAPEOF)},                                \
    {117, "DBINVALIDATE", reinterpret_cast<void*>(&DBINVALIDATE)},                          \
    {118, "DBSCROLLEVENT", reinterpret_cast<void*>(&DBSCROLLEVENT)},                        \
    {119, "DBMODE", reinterpret_cast<void*>(&DBMODE)},                                      \
    {120, "DBMOVE", reinterpret_cast<void*>(&DBMOVE)},                                      \
    {123, "DBFIELDDELETE", reinterpret_cast<void*>(&DBFIELDDELETE)},                        \
    {124, "DBADJUSTWIDTHS", reinterpret_cast<void*>(&DBADJUSTWIDTHS)},                      \
    {125, "DBACTIVATE", reinterpret_cast<void*>(&DBACTIVATE)},                              \
    {131, "DBSHOULDHSCROLLBEHIT", reinterpret_cast<void*>(&DBSHOULDHSCROLLBEHIT)},          \
    {137, "DBMINIMIZE", reinterpret_cast<void*>(&DBMINIMIZE)},                              \
    {138, "DBDEMINIMIZE", reinterpret_cast<void*>(&DBDEMINIMIZE)},                          \
    {139, "FLDLISTWRITE", reinterpret_cast<void*>(&FLDLISTWRITE)},                          \
    {140, "FLDLISTREAD", reinterpret_cast<void*>(&FLDLISTREAD)},                            \
    {143, "DBREINITIALIZEGRAPHICS", reinterpret_cast<void*>(&DBREINITIALIZEGRAPHICS)},      \
    {146, "DBREPAINT", reinterpret_cast<void*>(&DBREPAINT)},                                \
    {501, "DBNAVIGATECELL", reinterpret_cast<void*>(&DBNAVIGATECELL)},                      \
    {1297, "DBGETMINTEXTHEIGHT", reinterpret_cast<void*>(&DBGETMINTEXTHEIGHT)},            \
    {115, "DBSELECTOFF", reinterpret_cast<void*>(&DBSELECTOFF)},                            \
    {128, "DBSETFOCUS", reinterpret_cast<void*>(&DBSETFOCUS)},                              \
    {134, "DBPROCESSCHAR", reinterpret_cast<void*>(&DBPROCESSCHAR)},                        \
    {142, "DBREVERTENTRYFIELD", reinterpret_cast<void*>(&DBREVERTENTRYFIELD)},              \
    {145, "DBCANGETFOCUS", reinterpret_cast<void*>(&DBCANGETFOCUS)},                        \
    {148, "DBBENIGNROWSELECT", reinterpret_cast<void*>(&DBBENIGNROWSELECT)},                \
    {149, "DBBENIGNCELLSELECT", reinterpret_cast<void*>(&DBBENIGNCELLSELECT)},              \
    {150, "DBSIGNALROWSELECT", reinterpret_cast<void*>(&DBSIGNALROWSELECT)},                \
    {151, "DBSETEDITTEXT", reinterpret_cast<void*>(&DBSETEDITTEXT)},                        \
    {0, "DBINSERTNEWROW", reinterpret_cast<void*>(&DBINSERTNEWROW)},                        \
    {0, "DBSUBMIT", reinterpret_cast<void*>(&DBSUBMIT)},

namespace merok::grid {

// Answers from a cached value after the first success. Otherwise it looks the module up by the
// name in its own definition, registers it when the loader does not know it, looks again, and
// loads it as a last resort.
std::uint16_t LibraryInstance() {
    // Zero doubles as "not found yet", so a failed attempt is not remembered and the next call
    // goes through the whole search again.
    static std::uint16_t instance = 0;
    if (!instance) {
        // Linked into a program or a test, the library makes itself known to the module loader,
        // so that its resources load by its instance as when the loader found it.
        const kernel::ModuleDefinition* definition = OwnModuleDefinition();
        // Registering only when the name is unknown keeps a module the loader already holds from
        // being entered a second time.
        if (!kernel::GetModuleHandle(definition->name))
            kernel::RegisterBuiltinModule(definition);
        // Asked again rather than reusing the check above, because registration may have changed
        // the answer.
        instance = kernel::GetModuleHandle(definition->name);
        // Reached when the module is known by definition but still has no handle. Loading by name
        // can then supply the instance.
        if (!instance) instance = kernel::LoadLibrary(definition->name);
    }
    // Still 0 when every step failed, so a caller that loads resources has to allow for that.
    return instance;
}

}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// The middle argument is accepted to keep the exported signature and is not used; only the object
// and the view reach Initialize.
std::uint16_t DBINITIALIZE(ScreenObjectRecord* object, std::uint16_t, std::uint16_t view) {
    return Initialize(object, view);
}

// A plain C-linkage door to AddColumn: the arguments go through unchanged and the new column's
// pointer comes straight back.
DataColumn* DBCOLADD(ScreenObjectRecord* object, const char* query_label,
                     const char* result_label, const char* type, std::uint16_t width_chars) {
    return AddColumn(object, query_label, result_label, type, width_chars);
}

// Also installed as the screen module's remove link, so a deletion by ordinal 102 and one made by
// a screen take the same path through Delete.
std::uint16_t DBDELETE(ScreenObjectRecord* object) {
    return Delete(object);
}

// Fills both link sets and answers 1 in every case; its argument is ignored. Functions whose
// signatures already fit are assigned directly, and the others are wrapped in lambdas that capture
// nothing and only convert types or drop arguments.
std::uint16_t QRLGRIDLIBMAIN(std::uint16_t) {
    merok::host::DataObjectLinks links;
    // The host knows the registry only as an untyped pointer. Here the address of its slot is
    // passed, not the pointer in it, and a void** needs reinterpret_cast to become a
    // ConnectionRegistry**.
    links.reg_init = [](void** registry, std::uint32_t application) {
        return DBREGINIT(reinterpret_cast<ConnectionRegistry**>(registry), application);
    };
    links.reg_term = [](void** registry) {
        return DBREGTERM(reinterpret_cast<ConnectionRegistry**>(registry));
    };
    // From here the registry itself is passed, not its slot, so static_cast from void* is enough.
    // It is right only if the host hands back the pointer it was given for a ConnectionRegistry.
    links.reg_save = [](void* registry, ContainerHandle container) {
        return DBREGSAVE(static_cast<ConnectionRegistry*>(registry), container);
    };
    links.reg_load = [](void* registry, ContainerHandle container) {
        return DBREGLOAD(static_cast<ConnectionRegistry*>(registry), container);
    };
    links.reg_copy_connection = [](void* source, void* target, const char* name, char* out) {
        return DBREGCOPYCONN_(static_cast<ConnectionRegistry*>(source),
                              static_cast<ConnectionRegistry*>(target), name, out);
    };
    // The host's number is signed and the export's is unsigned, so the same 16 bits are read
    // differently: 1 stays 1, while -1 would arrive as 65535. The two links after this one convert
    // in the same way.
    links.get_connection_alias = [](DataObjectState* s, std::int16_t one) -> const char* {
        return DBGETCONNALIAS(s, static_cast<std::uint16_t>(one));
    };
    links.reset_connection_info = [](DataObjectState* s, std::int16_t one) {
        return DBRESETCONNINFO(s, static_cast<std::uint16_t>(one));
    };
    links.set_connection_alias = [](DataObjectState* s, std::int16_t one, const char* name) {
        return DBSETCONNALIAS(s, static_cast<std::uint16_t>(one), name);
    };
    links.has_database = DBHASDATABASE;
    // The host passes the value untyped; it must point to a ScriptStringValue, because the cast
    // checks nothing at run time.
    links.contents_get = [](ScreenObjectRecord* o, ScreenRecord* screen, void* value) -> void* {
        return DBADTCONTENTSGET(o, screen, static_cast<ScriptStringValue*>(value));
    };
    links.contents_set = DBADTCONTENTSSET;
    // Reads the window straight from the state instead of calling an export. A null state gives
    // the zero window handle, and the second argument has no effect.
    links.get_window = [](DataObjectState* s, std::uint16_t) {
        return merok::user::HWND{s ? s->window : 0};
    };
    links.set_edit_global_handle = DBSETEDITGLOBALHANDLE;
    links.should_hscroll_be_hit = DBSHOULDHSCROLLBEHIT;
    // The host's middle argument is dropped and 0 is always passed in its place, so only the state
    // and the flag matter to the outcome.
    links.set_is_navigating = [](DataObjectState* s, std::uint16_t, std::uint16_t flag) {
        return DBSETISNAVIGATING(s, 0, flag);
    };
    // The written return type makes the answer 16 bits unsigned whatever integer type the export
    // returns, as the link expects.
    links.get_is_in_edit_state = [](DataObjectState* s, std::uint16_t selector) -> std::uint16_t {
        return DBGETISINEDITSTATE(s, selector);
    };
    // The context must be the DataObjectState itself. Message and key are cut to their low 16
    // bits: WM_CHAR, 0x0102, passes whole, but a key value of 0x10041 would arrive as 0x0041.
    links.process_char = [](void* context, merok::user::HWND control, merok::user::UINT message,
                            merok::user::WPARAM key) {
        return DBPROCESSCHAR(static_cast<DataObjectState*>(context), control.value,
                             static_cast<std::uint16_t>(message), static_cast<std::uint16_t>(key));
    };
    // Comes after the last assignment to links, so the host is handed the completed set. A new
    // link has to be filled in above this call.
    merok::host::SetDataObjectLinks(links);

    // The screen module makes, reads, writes and deletes the data objects of its screens.
    merok::outside::ScreenDataObjectLinks screens = merok::outside::ScrnDataObject();
    // The set was fetched from the screen module rather than started empty, so members not
    // assigned below keep the values they already had when it is handed back.
    screens.initialize = DBINITIALIZE;
    screens.create_window = QLCREATEWINDOW_QL_DATAOBJ;
    // The wrapper returns nothing, so whatever DBREAD answers does not reach the screen module
    // through this link.
    screens.read = [](ScreenObjectRecord* o, ContainerDataRecord* value, std::uint16_t version) {
        DBREAD(o, value, version);
    };
    screens.write = DBWRITE;
    // Activated as its screen opens: one that executes automatically runs its query.
    screens.activate = [](ScreenObjectRecord* o) { return static_cast<std::uint16_t>(DBACTIVATE(o)); };
    screens.mode = DBMODE;
    screens.remove = DBDELETE;
    // Handing the set back is what puts the changes into effect, as they were made on a local
    // copy.
    merok::outside::ScrnSetDataObjectLinks(screens);
    return 1;
}

// Answers 1 and does nothing else; the links set by QRLGRIDLIBMAIN are not withdrawn here.
std::uint16_t QRLGRIDWEP(std::uint16_t) {
    return 1;
}

// For callers outside the library. Code inside it calls OwnModuleDefinition, which has internal
// linkage and so cannot be bound to another module's function; both give the same pointer.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    return OwnModuleDefinition();
}

}  // extern "C"

namespace {

// The table and the definition are function-local statics: they are built on the first call, and
// later calls return the same address, which callers may keep while the module stays loaded.
const merok::kernel::ModuleDefinition* OwnModuleDefinition() {
    using merok::kernel::ModuleExport;
// Turns one entry of the accessor list into one table row, dropping the kind and everything after
// the ordinal. Given the name DBMODE and ordinal 119 it would yield {119, "DBMODE", address of
// DBMODE}. The trailing comma belongs to the macro, so the list needs no separators.
#define MEROK_GRID_EXPORT(kind, name, ordinal, ...) \
    {ordinal, #name, reinterpret_cast<void*>(&name)},
    // Rows come from three places: those written here, MEROK_GRID_WINDOW_EXPORTS and the accessor
    // list. They are not in ordinal order, and many share ordinal 0, so those can be told apart
    // only by name. The compiler does not notice a repeated ordinal, so check a new one against
    // all three. The cast to void* also drops the signature, so a changed parameter list goes
    // unnoticed here. DBREGGETIDPWDDLG is a name that leads to a differently named function,
    // IdPasswordDialogProc.
    static const ModuleExport kExports[] = {
        {100, "DBINITIALIZE", reinterpret_cast<void*>(&DBINITIALIZE)},
        {101, "DBCOLADD", reinterpret_cast<void*>(&DBCOLADD)},
        {102, "DBDELETE", reinterpret_cast<void*>(&DBDELETE)},
        {103, "DBWRITE", reinterpret_cast<void*>(&DBWRITE)},
        {104, "DBREAD", reinterpret_cast<void*>(&DBREAD)},
        {121, "DBQUERYEXECUTE3", reinterpret_cast<void*>(&DBQUERYEXECUTE3)},
        {133, "DBPREVIEWDATA", reinterpret_cast<void*>(&DBPREVIEWDATA)},
        {127, "DBPREPUPDATEMAT", reinterpret_cast<void*>(&DBPREPUPDATEMAT)},
        {122, "DBTRANSFER", reinterpret_cast<void*>(&DBTRANSFER)},
        {141, "DBCREATEFAKERESULT", reinterpret_cast<void*>(&DBCREATEFAKERESULT)},
        {300, "DBHASDATABASE", reinterpret_cast<void*>(&DBHASDATABASE)},
        {299, "DBUSENEWRESULT", reinterpret_cast<void*>(&DBUSENEWRESULT)},
        {0, "DBHASROWBEENMODIFIED", reinterpret_cast<void*>(&DBHASROWBEENMODIFIED)},
        {0, "DBGETDDEDATA", reinterpret_cast<void*>(&DBGETDDEDATA)},
        {0, "DBSETDDEDATA", reinterpret_cast<void*>(&DBSETDDEDATA)},
        {0, "DBADTCONTENTSGET", reinterpret_cast<void*>(&DBADTCONTENTSGET)},
        {0, "DBADTCONTENTSSET", reinterpret_cast<void*>(&DBADTCONTENTSSET)},
        {502, "DBGETCELLVALUE", reinterpret_cast<void*>(&DBGETCELLVALUE)},
        {503, "DBTOTALREVERT", reinterpret_cast<void*>(&DBTOTALREVERT)},
        {504, "DBGETCELLVALUEFORMAT", reinterpret_cast<void*>(&DBGETCELLVALUEFORMAT)},
        {3000, "DBGETNTHDBCOL", reinterpret_cast<void*>(&DBGETNTHDBCOL)},
        {3001, "DBGETNUMVISIBLECOLUMNS", reinterpret_cast<void*>(&DBGETNUMVISIBLECOLUMNS)},
        {3002, "DBGETFIRSTVISIBLECOL", reinterpret_cast<void*>(&DBGETFIRSTVISIBLECOL)},
        {3003, "DBGETLASTVISIBLECOL", reinterpret_cast<void*>(&DBGETLASTVISIBLECOL)},
        {3004, "DBCOLFIRST", reinterpret_cast<void*>(&DBCOLFIRST)},
        {3005, "DBCOLLAST", reinterpret_cast<void*>(&DBCOLLAST)},
        {3006, "DBCOLNEXT", reinterpret_cast<void*>(&DBCOLNEXT)},
        {3007, "DBCOLPREV", reinterpret_cast<void*>(&DBCOLPREV)},
        {3008, "DBGETNUMRESULTCOLUMNS", reinterpret_cast<void*>(&DBGETNUMRESULTCOLUMNS)},
        {3009, "DBGETNUMQUERYCOLUMNS", reinterpret_cast<void*>(&DBGETNUMQUERYCOLUMNS)},
        {6000, "QLDATAOBJREGISTER", reinterpret_cast<void*>(&QLDATAOBJREGISTER)},
        {0, "DBREGINIT", reinterpret_cast<void*>(&DBREGINIT)},
        {0, "DBREGTERM", reinterpret_cast<void*>(&DBREGTERM)},
        {0, "DBREGSAVE", reinterpret_cast<void*>(&DBREGSAVE)},
        {0, "DBREGLOAD", reinterpret_cast<void*>(&DBREGLOAD)},
        {0, "DBREGCOPYCONN_", reinterpret_cast<void*>(&DBREGCOPYCONN_)},
        {0, "DBREGREGISTER", reinterpret_cast<void*>(&DBREGREGISTER)},
        {0, "DBREGUNREGISTER", reinterpret_cast<void*>(&DBREGUNREGISTER)},
        {0, "DBREGMAKETEMPCONN", reinterpret_cast<void*>(&DBREGMAKETEMPCONN)},
        {0, "DBREGNEXTCONNNAME", reinterpret_cast<void*>(&DBREGNEXTCONNNAME)},
        {0, "DBREGGETNUMLEVELS", reinterpret_cast<void*>(&DBREGGETNUMLEVELS)},
        {0, "DBREGSETNUMLEVELS", reinterpret_cast<void*>(&DBREGSETNUMLEVELS)},
        {0, "DBREGGETCHARSET", reinterpret_cast<void*>(&DBREGGETCHARSET)},
        {0, "DBREGSETCHARSET", reinterpret_cast<void*>(&DBREGSETCHARSET)},
        {0, "DBREGGETFLAGS", reinterpret_cast<void*>(&DBREGGETFLAGS)},
        {0, "DBREGSETFLAGS", reinterpret_cast<void*>(&DBREGSETFLAGS)},
        {0, "DBREGGETLEVEL", reinterpret_cast<void*>(&DBREGGETLEVEL)},
        {0, "DBREGSETLEVEL", reinterpret_cast<void*>(&DBREGSETLEVEL)},
        {0, "DBREGCONNECTX", reinterpret_cast<void*>(&DBREGCONNECTX)},
        {0, "DBREGCONNECT", reinterpret_cast<void*>(&DBREGCONNECT)},
        {0, "DBREGDISCONNECT", reinterpret_cast<void*>(&DBREGDISCONNECT)},
        {0, "DBREGGETCONNDEF", reinterpret_cast<void*>(&DBREGGETCONNDEF)},
        {0, "DBREGSETCONNDEF", reinterpret_cast<void*>(&DBREGSETCONNDEF)},
        {0, "DBREGGETIDPWDDLG", reinterpret_cast<void*>(&IdPasswordDialogProc)},
        {0, "DBGETCONNECTIONX", reinterpret_cast<void*>(&DBGETCONNECTIONX)},
        {0, "DBGETCONNECTION", reinterpret_cast<void*>(&DBGETCONNECTION)},
        {0, "DBLISTOBJECTS", reinterpret_cast<void*>(&DBLISTOBJECTS)},
        {0, "DBDESCRIBEOBJECT", reinterpret_cast<void*>(&DBDESCRIBEOBJECT)},
        {0, "DBLISTCHARSETS", reinterpret_cast<void*>(&DBLISTCHARSETS)},
        {0, "DBBROWSE", reinterpret_cast<void*>(&DBBROWSE)},
        {0, "DBEXPORTTOFILE", reinterpret_cast<void*>(&DBEXPORTTOFILE)},
        {0, "DBEXPORT", reinterpret_cast<void*>(&DBEXPORT)},
        {0, "DBSETCONNECTIONSFROMDRAVI", reinterpret_cast<void*>(&DBSETCONNECTIONSFROMDRAVI)},
        {0, "DBREPLICATE", reinterpret_cast<void*>(&DBREPLICATE)},
        MEROK_GRID_WINDOW_EXPORTS
        {5000, "DBOBJSBGETTEXT", reinterpret_cast<void*>(&DBOBJSBGETTEXT)},
        {5001, "DBOBJSBGETGRAPHIC", reinterpret_cast<void*>(&DBOBJSBGETGRAPHIC)},
        {5002, "DBOBJSBSGLCLICK", reinterpret_cast<void*>(&DBOBJSBSGLCLICK)},
        {0, "QRLGRIDLIBMAIN", reinterpret_cast<void*>(&QRLGRIDLIBMAIN)},
        {0, "QRLGRIDWEP", reinterpret_cast<void*>(&QRLGRIDWEP)},
        MEROK_DATA_OBJECT_ACCESSORS(MEROK_GRID_EXPORT)
    };
#undef MEROK_GRID_EXPORT
    // The name given here is the one LibraryInstance looks up, registers and loads by, so all
    // three follow if it changes. The export count is taken from the array itself and stays right
    // as rows are added.
    static const merok::kernel::ModuleDefinition kDefinition{
        "QRLGRID", kExports, std::size(kExports), nullptr, 0, kGridResources, kGridResourcesCount};
    return &kDefinition;
}

}  // namespace
