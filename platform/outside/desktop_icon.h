// One icon of the manager's desktop. The manager owns the icons; the designer module reads
// them in place where the manager hands one over (the Info dialog, a design session's icon),
// and changes only the title.
#pragma once

#include <cstdint>
#include <string>

#include "qrlhost/pictures.h"

struct DesktopIcon {
    std::uint16_t serial = 0;
    std::string path;  // kept as given; compared case-blind
    std::string title;
    std::uint16_t found = 1;  // 0: the file is missing (hatched, reported when opened)
    std::uint16_t icon_stamp = 0;
    Picture picture{};
    std::int16_t column = -1;
    std::int16_t row = -1;
    std::string label;  // the path cut to the cell width
};
