// Fuzz target of the desktop file reader: any bytes read as a desktop file; one that reads is
// written again at version 10 and must read back with the same icons and places.
#include <cstdint>
#include <cstdlib>

#include "manager/desktop_file.h"

using namespace merok;
using namespace merok::manager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DesktopFileContents contents;
    if (ParseDesktopFile({data, size}, contents) != kDesktopOk) return 0;
    ManagerRecord record;
    for (DesktopFileIcon& stored : contents.icons) {
        auto* icon = new DesktopIcon;
        icon->path = stored.path;
        icon->title = stored.title.value_or("");
        icon->picture = stored.picture;
        QLINITPICTURE(&stored.picture);
        icon->column = stored.column;
        icon->row = stored.row;
        record.icons.push_back(icon);
    }
    const auto bytes = EncodeDesktopFile(record, contents.rect, contents.show, 1);
    DesktopFileContents again;
    if (ParseDesktopFile(bytes, again) != kDesktopOk || again.icons.size() != record.icons.size())
        std::abort();
    for (std::size_t i = 0; i < again.icons.size(); ++i)
        if (again.icons[i].path != record.icons[i]->path ||
            again.icons[i].column != record.icons[i]->column ||
            again.icons[i].row != record.icons[i]->row)
            std::abort();
    for (DesktopIcon* icon : record.icons) FreeDesktopIcon(icon);
    return 0;
}
