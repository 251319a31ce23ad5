// The toolkit's five modules for the module loader: export tables with machine signatures
// (the result code, then one per argument; see zsi_native.h), and MSCUISTF's string table.
#include <iterator>
#include <mutex>

#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/setup/toolkit_control.h"

namespace merok::setup {
namespace {

using merok::kernel::ModuleDefinition;
using merok::kernel::ModuleExport;
using merok::kernel::StringResource;

// The export table holds bare addresses, so the function's type is lost here. Nothing but the
// signature text in the same row then says how to call it, and the two must change together.
template <class F>
void* Entry(F* f) {
    return reinterpret_cast<void*>(f);
}

// CUIMAYYIELD is exported by this number alone: its row has a null name, while the other rows have
// a name and the number 0.
constexpr std::uint16_t kMayYieldOrdinal = 41;

// The first letter of a signature is the result and the rest are the arguments in order: "hss" is
// one result and two arguments, and a lone "h" is a function without arguments.
const ModuleExport kComExports[] = {
    {0, "FSETSYMBOLVALUE", Entry(FSETSYMBOLVALUE), "hss"},
    {0, "CBGETSYMBOLVALUE", Entry(CBGETSYMBOLVALUE), "hssh"},
    {0, "FREMOVESYMBOL", Entry(FREMOVESYMBOL), "hs"},
    {0, "FADDLISTITEM", Entry(FADDLISTITEM), "hss"},
    {0, "USGETLISTLENGTH", Entry(USGETLISTLENGTH), "hs"},
    {0, "CBGETLISTITEM", Entry(CBGETLISTITEM), "hshsh"},
    {0, "FVALIDFATDIR", Entry(FVALIDFATDIR), "hs"},
    {0, "FVALIDFATPATH", Entry(FVALIDFATPATH), "hs"},
    {0, "FSETSILENT", Entry(FSETSILENT), "hh"},
    {0, "FSETBEEPING", Entry(FSETBEEPING), "hh"},
    {0, "FHANDLEOOM", Entry(FHANDLEOOM), "h"},
};

const ModuleExport kDetExports[] = {
    {0, "FDOESFILEEXIST", Entry(FDOESFILEEXIST), "hsh"},
    {0, "CBGETVERSIONOFFILE", Entry(CBGETVERSIONOFFILE), "hssh"},
    {0, "LGETVERSIONNTHFIELD", Entry(LGETVERSIONNTHFIELD), "lsh"},
    {0, "CBGETDATEOFFILE", Entry(CBGETDATEOFFILE), "hssh"},
    {0, "LCBGETSIZEOFFILE", Entry(LCBGETSIZEOFFILE), "ls"},
    {0, "LCBFREEDRIVE", Entry(LCBFREEDRIVE), "lh"},
};

const ModuleExport kInsExports[] = {
    {0, "FISFILEWRITABLE", Entry(FISFILEWRITABLE), "hs"},
    {0, "FCREATEDIR", Entry(FCREATEDIR), "hsh"},
    {0, "FISDIRWRITABLE", Entry(FISDIRWRITABLE), "hs"},
    {0, "YNRCBACKUPFILE", Entry(YNRCBACKUPFILE), "hssh"},
    {0, "FCOPYONEFILE", Entry(FCOPYONEFILE), "hsshh"},
};

const ModuleExport kShlExports[] = {
    {0, "HWNDFRAME", Entry(HWNDFRAME), "h"},
};

const ModuleExport kCuiExports[] = {
    {0, "REGISTERFUNCTION", Entry(REGISTERFUNCTION), "hlss"},
    {0, "LCBSETREDRAW", Entry(LCBSETREDRAW), "hhh"},
    {0, "LCBRESETCONTENT", Entry(LCBRESETCONTENT), "hh"},
    {0, "LCBADDITEM", Entry(LCBADDITEM), "hhs"},
    {0, "LCBTOGGLEITEM", Entry(LCBTOGGLEITEM), "hhh"},
    {0, "HINSTCUI", Entry(HINSTCUI), "h"},
    {kMayYieldOrdinal, nullptr, Entry(CUIMAYYIELD), "h"},
    {0, "STACKINIT", Entry(STACKINIT), "h"},
    {0, "STACKPUSHSTRING", Entry(STACKPUSHSTRING), "hs"},
    {0, "STACKPUSHINT", Entry(STACKPUSHINT), "hh"},
    {0, "STACKCALLFUNC", Entry(STACKCALLFUNC), "hs"},
    {0, "STACKRETURNVALUE", Entry(STACKRETURNVALUE), "h"},
};

// The rows of table point into the strings of texts, so the two are replaced together under the
// lock.
struct CuiStrings {
    std::mutex lock;
    std::vector<CustomUiString> texts;
    std::vector<StringResource> table;
};

CuiStrings& Strings() {
    static CuiStrings s;
    return s;
}

// The null and 0 at the end mean that the module has no string table.
const ModuleDefinition kCom{"MSCOMSTF", kComExports, std::size(kComExports), nullptr, 0};
const ModuleDefinition kDet{"MSDETSTF", kDetExports, std::size(kDetExports), nullptr, 0};
const ModuleDefinition kIns{"MSINSSTF", kInsExports, std::size(kInsExports), nullptr, 0};
const ModuleDefinition kShl{"MSSHLSTF", kShlExports, std::size(kShlExports), nullptr, 0};
// Its string table changes with SetCustomUiStrings; the loader reads it at each LoadString.
ModuleDefinition g_cui{"MSCUISTF", kCuiExports, std::size(kCuiExports), nullptr, 0};

}  // namespace

void RegisterToolkitModules() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The loader gets the addresses of these definitions, which live as long as the program.
        // The cast gives the list a single element type, since g_cui alone is not const.
        for (const ModuleDefinition* def :
             {&kCom, &kDet, &kIns, &kShl, static_cast<const ModuleDefinition*>(&g_cui)})
            merok::kernel::RegisterBuiltinModule(def);
    });
}

void SetCustomUiStrings(std::vector<CustomUiString> strings) {
    CuiStrings& s = Strings();
    std::lock_guard guard(s.lock);
    // The definition points at no rows while the old texts are destroyed and the table is rebuilt.
    g_cui.strings = nullptr;
    g_cui.string_count = 0;
    s.texts = std::move(strings);
    s.table.clear();
    // The texts are already in their final place here. Moving or resizing them after this loop
    // could change the addresses that c_str() gave.
    for (const CustomUiString& t : s.texts) s.table.push_back({t.id, t.text.c_str()});
    // The address is taken after the last push_back, because a growing vector moves its rows.
    g_cui.strings = s.table.data();
    g_cui.string_count = s.table.size();
}

}  // namespace merok::setup
