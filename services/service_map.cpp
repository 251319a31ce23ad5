// The service map: "merokapp.ini" in the product's tools directory names the library that
// supplies each service that is not built in.
//
// The library named there is loaded and run, so its path is taken only relative to the tools
// directory (never the current directory), and the loader refuses a file anyone may write.
#include "services/registry.h"

#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"

#include <string>

namespace merok::services {
namespace {

bool IsAbsolute(const std::string& p) {
    if (p.size() >= 3 && p[1] == ':') return p[2] == '\\' || p[2] == '/';
    return !p.empty() && (p[0] == '\\' || p[0] == '/');
}

}  // namespace

std::uint16_t LoadServiceLibrary(ServiceId id) {
    char common[255];
    merok::kernel::GetPrivateProfileString("Merok Applications", "Common Directory", "", common,
                                           sizeof common, "merok.ini");
    std::string tools = common;
    if (!IsAbsolute(tools)) return 0;
    if (tools.back() != '\\' && tools.back() != '/') tools += '\\';
    tools += "tools\\";
    std::string map = tools + "merokapp.ini";

    char key[5];
    for (int i = 0; i < 4; ++i) key[i] = static_cast<char>(id >> (8 * i));
    key[4] = 0;
    char library[128];
    merok::kernel::GetPrivateProfileString("System Services 2.1 - Windows 3.X", key, "", library,
                                           sizeof library, map.c_str());
    std::string path = library;
    if (path.empty()) return 0;
    if (!IsAbsolute(path)) path = tools + path;
    merok::kernel::HMODULE module = merok::kernel::LoadLibrary(path.c_str());
    return module > 32 ? module : 0;
}

}  // namespace merok::services
