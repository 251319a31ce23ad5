// The library's export table and string table for the kernel's module loader; signatures give
// the result code, then one code per argument (see zsi_native.h).
#include <iterator>

#include "install/mcomstf/messages.h"
#include "install/mcomstf/progress.h"
#include "mcomstf.h"
#include "platform/kernel/module_loader.h"

namespace merok::mcomstf {
// A const object at namespace scope is local to its file by default, so this table is declared
// extern here; the file defining it needs external linkage as well, or the link fails.
extern const merok::kernel::ResourceEntry kMcomstfResources[];
// The array above is declared without a bound, so std::size cannot be used on it as it is on
// kExports. The length has to come from this constant, which must stay in step with the table.
extern const std::size_t kMcomstfResourcesCount;
}  // namespace merok::mcomstf

namespace {

using merok::kernel::ModuleExport;

// The script runner finds the memory probe by its ordinal; the window procedures are 2 to 5.
constexpr std::uint16_t kTestMemoryOrdinal = MCOMSTF_ORDINAL_TESTMEMORY,
                        kGaugeProcOrdinal = MCOMSTF_ORDINAL_GAUGE_PROC,
                        kProgressProcOrdinal = MCOMSTF_ORDINAL_PROGRESS_PROC,
                        kNewDiskProcOrdinal = MCOMSTF_ORDINAL_NEW_DISK_PROC,
                        kSharedProcOrdinal = MCOMSTF_ORDINAL_SHARED_PROC;

// F is deduced from the argument, so functions of any signature go through one helper, written
// with or without the ampersand. An overloaded name would not work, because the compiler could not
// pick F.
template <class F>
void* Entry(F* f) {
    // The cast drops the function's type. From here on the signature string is the table's only
    // record of how to call the function, and the compiler cannot check one against the other.
    return reinterpret_cast<void*>(f);
}

// Fields are ordinal, name, address and signature. A signature has to change together with its
// function: PROSETPOS returns an int16_t and takes two, hence "hhh", one code for the result and
// two for the arguments. The window procedures and the three UNARJ callbacks leave the signature
// out. Names are plain strings, so a misspelt one still compiles.
const ModuleExport kExports[] = {
    {kGaugeProcOrdinal, "GAUGEWNDPROC", Entry(&merok::mcomstf::GAUGEWNDPROC)},
    {kProgressProcOrdinal, "PROGRESSDLGPROC", Entry(&merok::mcomstf::PROGRESSDLGPROC)},
    {kNewDiskProcOrdinal, "NEWDISKDLGPROC", Entry(&merok::mcomstf::NEWDISKDLGPROC)},
    {kSharedProcOrdinal, "SHAREDDLGPROC", Entry(&merok::mcomstf::SHAREDDLGPROC)},
    {0, "PROSETPOS", Entry(PROSETPOS), "hhh"},
    {0, "GRCCOPYFILESINCOPYLIST", Entry(GRCCOPYFILESINCOPYLIST), "hh"},
    {0, "SETCOPYMODE", Entry(SETCOPYMODE), "hh"},
    {0, "GETCOPYMODE", Entry(GETCOPYMODE), "h"},
    {0, "SETSIZECHECKMODE", Entry(SETSIZECHECKMODE), "hh"},
    {0, "UNARJREPORTCALLBACK", Entry(UNARJREPORTCALLBACK)},
    {0, "UNARJTICKSCALLBACK", Entry(UNARJTICKSCALLBACK)},
    {0, "UNARJFINALCALLBACK", Entry(UNARJFINALCALLBACK)},
    {0, "FOPENINF", Entry(FOPENINF), "hss"},
    {0, "FFREEINF", Entry(FFREEINF), "h"},
    {0, "CBGETINFSECTIONKEYFIELD", Entry(CBGETINFSECTIONKEYFIELD), "hsshsh"},
    {0, "LCBGETINFSECTIONSIZE", Entry(LCBGETINFSECTIONSIZE), "ls"},
    {0, "FSETSYMBOLTOLISTOFINFKEYS", Entry(FSETSYMBOLTOLISTOFINFKEYS), "hss"},
    {0, "FMAKELISTINFSECTIONFIELD", Entry(FMAKELISTINFSECTIONFIELD), "hssh"},
    {0, "FADDSECTIONFILESTOCOPYLIST", Entry(FADDSECTIONFILESTOCOPYLIST), "hsss"},
    {0, "FREMOVESECTIONFILESFROMCOPYLIST", Entry(FREMOVESECTIONFILESFROMCOPYLIST), "hs"},
    {0, "FADDSECTIONKEYFILETOCOPYLIST", Entry(FADDSECTIONKEYFILETOCOPYLIST), "hssss"},
    {0, "FREMOVESECTIONKEYFILEFROMCOPYLIST", Entry(FREMOVESECTIONKEYFILEFROMCOPYLIST), "hss"},
    {0, "RESETCOPYLIST", Entry(RESETCOPYLIST), "h"},
    {0, "FDUMPCOPYLISTTOFILE", Entry(FDUMPCOPYLISTTOFILE), "hs"},
    {0, "LCBGETCOPYLISTCOST", Entry(LCBGETCOPYLISTCOST), "lsss"},
    {0, "LCBSPACEREQUIRED", Entry(LCBSPACEREQUIRED), "lh"},
    {0, "FMEROKINITIALIZE", Entry(FMEROKINITIALIZE), "hl"},
    {0, "FGETCHAPTERVALSTR", Entry(FGETCHAPTERVALSTR), "hshsh"},
    {0, "FGETCHAPTERVALINT", Entry(FGETCHAPTERVALINT), "hshH"},
    {0, "FSETCHAPTERVALINT", Entry(FSETCHAPTERVALINT), "hshh"},
    {0, "LCBGETINFCHAPTERSIZE", Entry(LCBGETINFCHAPTERSIZE), "ls"},
    {0, "LCBGETCHAPTERCOST", Entry(LCBGETCHAPTERCOST), "lssss"},
    {0, "FREFRESHDESTINATION", Entry(FREFRESHDESTINATION), "hs"},
    {0, "FPOPULATELCB", Entry(FPOPULATELCB), "hhs"},
    {0, "FDESTROYLCB", Entry(FDESTROYLCB), "hh"},
    {0, "FGETFIRST", Entry(FGETFIRST), "hssh"},
    {0, "FGETNEXT", Entry(FGETNEXT), "hs"},
    {0, "FGETFIRSTCHILD", Entry(FGETFIRSTCHILD), "hssh"},
    {0, "FGETNEXTCHILD", Entry(FGETNEXTCHILD), "hs"},
    {0, "FGETNEXTSIBLING", Entry(FGETNEXTSIBLING), "hssh"},
    {0, "FINITIALIZECOPYLIST", Entry(FINITIALIZECOPYLIST), "hssh"},
    {0, "FTOGGLECHAPTERFILESINCOPYLIST", Entry(FTOGGLECHAPTERFILESINCOPYLIST), "hs"},
    {0, "FALLOWCOPYLISTCHANGE", Entry(FALLOWCOPYLISTCHANGE), "hsh"},
    {0, "FGETCHAPTERFROMKEYWORD", Entry(FGETCHAPTERFROMKEYWORD), "hssh"},
    {0, "FISKEYWORDINCOPYLIST", Entry(FISKEYWORDINCOPYLIST), "hs"},
    {0, "FSETSILENT", Entry(FSETSILENT), "hh"},
    {0, "FSETBEEPING", Entry(FSETBEEPING), "hh"},
    {0, "DOMSGBOX", Entry(DOMSGBOX), "hssh"},
    {kTestMemoryOrdinal, "TESTMEMORY", Entry(TESTMEMORY), "hl"},
    {0, "FREMOVEDIR", Entry(FREMOVEDIR), "hs"},
    {0, "ISSHAREINSTALLED", Entry(ISSHAREINSTALLED), "h"},
    {0, "FSETDATEOFFILE", Entry(FSETDATEOFFILE), "hss"},
    {0, "FCLEANFATPATH", Entry(FCLEANFATPATH), "hs"},
    {0, "FSETRESTARTDIR", Entry(FSETRESTARTDIR), "hs"},
    {0, "FRESTARTLISTEMPTY", Entry(FRESTARTLISTEMPTY), "h"},
    {0, "FEXITEXECRESTART", Entry(FEXITEXECRESTART), "h"},
    {0, "FADDTOBILLBOARDLIST", Entry(FADDTOBILLBOARDLIST), "hshsl"},
    {0, "FCLEARBILLBOARDLIST", Entry(FCLEARBILLBOARDLIST), "h"},
    {0, "FSHOWBILLBOARDDIALOG", Entry(FSHOWBILLBOARDDIALOG), "hl"},
    {0, "FHIDEBILLBOARDDIALOG", Entry(FHIDEBILLBOARDDIALOG), "h"},
};

// The definition keeps bare pointers, not copies. The span returned by StringTable is a temporary,
// so the strings it refers to must live as long as the module does. StringTable is called while
// this object is being initialised and must not depend on statics of other files that may not be
// set up yet.
const merok::kernel::ModuleDefinition kDefinition = {"MCOMSTF",
                                                     kExports,
                                                     std::size(kExports),
                                                     merok::mcomstf::StringTable().data(),
                                                     merok::mcomstf::StringTable().size(),
                                                     merok::mcomstf::kMcomstfResources,
                                                     merok::mcomstf::kMcomstfResourcesCount};

}  // namespace

// LibraryInstance registers this same object when the library is built into a program, so both
// ways of loading describe identical exports and resources.
const merok::kernel::ModuleDefinition* merok::mcomstf::OwnModuleDefinition() {
    // The caller gets a pointer to a static object and must not free it.
    return &kDefinition;
}

// C linkage keeps the symbol's name unmangled, and default visibility keeps it exported even when
// the library is built with hidden symbols. A lookup by plain name needs both.
extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return merok::mcomstf::OwnModuleDefinition();
}
