// Painting the table view and keeping its scroll bars.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "qrlgrid/records.h"

namespace merok::grid {

// Paints the object through the bound device (its update shape limits the work).
void PaintTableView(DataObjectState* state, Device* device);
// Decides which scroll bars the current description needs (hiding those it does not).
void DecideScrollBars(DataObjectState* state);
// Rows per unit of the vertical bar: total / 32767 rounded up, at least 1.
std::uint16_t VerticalScrollStep(std::int32_t total);
// The vertical bar's position for the top row.
int VerticalScrollPosition(const DataObjectState* state);
// Copies the bitmap onto the DC at (x, y), leaving the pixels of the key colour as they were.
void DrawTransparentBitmap(gdi::HDC dc, gdi::HBITMAP bitmap, int x, int y, std::uint32_t key);
// Text formats with the vertical part forced to top.
std::uint8_t TopAligned(std::uint8_t format);

}  // namespace merok::grid
