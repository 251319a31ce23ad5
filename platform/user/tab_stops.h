// The tab stops of the edit and list box controls (not part of the interface): given in
// dialog units, a quarter of the dialog base width each, and kept in pixels.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

class TabStops {
public:
    TabStops();
    // No stops: every 32 dialog units; one: every that many; more: at each of them in order,
    // and past the last every 32 dialog units again. Answers false for a negative count, a
    // missing array or stops that do not grow.
    bool Set(const int* stops, int count);
    // The first stop right of x (pixels from the text's start).
    int Next(int x) const;
    // The width of text in the font with each tab reaching the next stop.
    int Width(gdi::HFONT font, std::string_view text) const;
    // Draws the characters from to to of text (whose start is at x) in the DC's font.
    void Draw(gdi::HDC hdc, int x, int y, gdi::HFONT font, std::string_view text, std::size_t from,
              std::size_t to) const;

private:
    std::vector<int> stops_;
    int every_ = 0;
};

}  // namespace merok::user
