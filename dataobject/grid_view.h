// The table view's scrolling, keeping things in view, and its mouse handlers. Each answers 0,
// 1 when nothing changed, -1 refused, or kScriptUnwind when a script event failed.
#pragma once

#include <cstdint>

#include "qrlgrid/records.h"

namespace merok::grid {

// Scroll codes of the scroll bars and of code.
enum : std::uint16_t {
    kScrollLineBack = 0,
    kScrollLineOn = 1,
    kScrollPageBack = 2,
    kScrollPageOn = 3,
    kScrollThumb = 4,
};

std::int16_t ScrollColumns(DataObjectState* state, std::uint16_t code, std::int32_t amount);
std::int16_t ScrollRows(DataObjectState* state, std::uint16_t code, std::int32_t amount);
std::int16_t EnsureRowVisible(DataObjectState* state, DataDescription* d, std::int32_t row);
std::int16_t EnsureColumnVisible(DataObjectState* state, DataDescription* d, DataColumn* column);

std::int16_t TablePress(DataObjectState* state, DataPoint point);
std::int16_t TableRelease(DataObjectState* state, DataPoint point);
std::int16_t TableDrag(DataObjectState* state, DataPoint point);

}  // namespace merok::grid
