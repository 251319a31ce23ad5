// The table view's geometry: the rectangle of every part, hit testing, the columns' pixel
// positions, the rows that fit and the visibility of the current cell.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "qrlgrid/records.h"

namespace merok::grid {

// Table view part codes (DataObjectPartCode).
enum : std::uint16_t {
    kPartMoveArea = 89,
    kPartTitleButton = 91,
    kPartTitle = 100,
    kPartTitleLine = 101,
    kPartZLabel = 102,
    kPartZLabelVLine = 103,
    kPartZLabelHLine = 104,
    kPartHeaderBand = 105,
    kPartHeaderCell = 106,
    kPartHeaderVLine = 107,
    kPartHeaderHLine = 108,
    kPartZCol = 109,
    kPartZCell = 110,
    kPartZColVLine = 111,
    kPartZRowLine = 112,
    kPartCellArea = 113,
    kPartColumnStrip = 114,
    kPartRowStrip = 115,
    kPartCell = 116,
    kPartColumnLine = 117,
    kPartRowLine = 118,
    kPartHScroll = 119,
    kPartVScroll = 120,
    kPartScrollCorner = 121,
    kPartCellInterior = 199,
};

// Visibility codes of a part's rectangle.
enum : std::int16_t { kPartVisible = 0, kPartClipped = 2, kPartHidden = 3, kPartNone = -1 };

// The rectangle of a part (row: the absolute 1-based row) in the object window's client
// pixels, and its visibility code.
std::int16_t TableViewPartRect(const DataObjectState* state, std::uint16_t part,
                               const DataColumn* column, std::int32_t row, kernel::RECT* out);
// The part under a point: the code in the low word, a column or row index in the high word.
std::uint32_t TableViewHitTest(const DataObjectState* state, DataPoint point);
// The number of rows that fit the cell area (the last one possibly clipped).
std::int16_t VisibleRowCount(const DataObjectState* state);
// The row under a point (the first shown row when the point is outside the cell area).
std::int32_t RowAtPoint(const DataObjectState* state, DataPoint point);
// Visibility of the current row's cell in the column: flag 1 horizontally, 16 vertically.
enum : std::uint16_t { kVisibleAcross = 1, kVisibleDown = 16 };
std::int16_t CellVisibility(const DataObjectState* state, const DataColumn* column,
                            std::uint16_t flags);
// Invalidates the part (without erase) when it is visible or clipped; in design mode the same
// place on the screen window too.
void InvalidatePart(DataObjectState* state, const DataColumn* column, std::int32_t row,
                    std::uint16_t part);
kernel::RECT MakeRect(int left, int top, int right, int bottom);
// Whether the title button is shown.
bool TitleButtonShown(const DataObjectState* state);

}  // namespace merok::grid
