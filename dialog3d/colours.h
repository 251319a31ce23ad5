// The colour cache: eight system colours, three brushes and the check-box bitmap recoloured
// with them.
#pragma once

#include <array>

#include "dialog3d/library.h"

namespace merok::dialog3d {

// The system colour each cache slot reads.
inline constexpr std::array<int, kColourSlots> kSlotSystemColours = {20, 15, 16, 18, 5, 8, 17, 6};

// The check-box bitmap resource: 5 columns x 3 rows of 14 x 13 cells.
inline constexpr WORD kCheckBoxBitmap = 26567;
inline constexpr int kCheckCellWidth = 14, kCheckCellHeight = 13, kCheckColumns = 5, kCheckRows = 3;

// Grey text that is black, or the face colour itself, cannot show: it becomes 0x808080, or
// 0xC0C0C0 when the face is 0x808080.
COLORREF UsableGreyText(COLORREF grey_text, COLORREF face);
// The eight colours as the cache takes them.
std::array<COLORREF, kColourSlots> ReadSlotColours();

// Rebuilds the cache (forced, or only when a colour changed); true when the cache is current,
// false when the new brushes could not be made (the old cache stays). The check-box bitmap of
// the colours before is released; the new one is made when it is first asked for.
bool RebuildColours(bool forced);
// Whether the library's check-box bitmap resource is there and of the kind it recolours.
bool CheckBoxesAvailable();
// The check-box bitmap in the cache's colours, made at the first call after the cache was
// built; null when it cannot be made (or there is no cache).
HBITMAP CheckBoxes();
void ReleaseColours();

inline COLORREF Colour(ColourSlot slot) {
    return Lib().drawing.cache.colours[static_cast<std::size_t>(slot)];
}

}  // namespace merok::dialog3d
