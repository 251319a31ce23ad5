// The library's export table and string table for the kernel's module loader; signatures give
// the result code, then one code per argument (see zsi_native.h).
#include <iterator>

#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/kernel/module_loader.h"

namespace {

using merok::kernel::ModuleExport;

// The script runner finds the memory probe by this ordinal.
constexpr std::uint16_t kTestMemoryOrdinal = 63;

template <class F>
void* Entry(F* f) {
    return reinterpret_cast<void*>(f);
}

const ModuleExport kExports[] = {
    {0, "FOPENINF", Entry(FOPENINF), "hss"},
    {0, "FFREEINF", Entry(FFREEINF), "h"},
    {0, "CBGETINFSECTIONKEYFIELD", Entry(CBGETINFSECTIONKEYFIELD), "hsshsh"},
    {0, "LCBGETINFSECTIONSIZE", Entry(LCBGETINFSECTIONSIZE), "ls"},
    {0, "FSETSYMBOLTOLISTOFINFKEYS", Entry(FSETSYMBOLTOLISTOFINFKEYS), "hss"},
    {0, "FMAKELISTINFSECTIONFIELD", Entry(FMAKELISTINFSECTIONFIELD), "hssh"},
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

const merok::kernel::ModuleDefinition kDefinition = {"MCOMSTF", kExports, std::size(kExports),
                                                     merok::mcomstf::StringTable().data(),
                                                     merok::mcomstf::StringTable().size()};

}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDefinition;
}
