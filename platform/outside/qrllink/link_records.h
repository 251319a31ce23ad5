// What the module's clipboard side asks of the link records.
#pragma once

#include <string>

#include "platform/outside/qrllink/qrllink.h"

namespace merok::outside {
// A link of the screen between the ends, their places not checked (a paste makes the links of
// objects it has read before it places them); it is named name when no link of the screen
// bears that, else the name without its trailing digits ("Link" when nothing is left) and the
// smallest number from 1 that no link of the screen bears.
LinkRecord* LinkMake(ScreenRecord* screen, LinkRecord::End from, LinkRecord::End to,
                     const std::string& name);
}  // namespace merok::outside
