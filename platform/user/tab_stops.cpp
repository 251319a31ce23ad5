// Tab stops in pixels, and text measured and drawn with its tabs expanded to them.
#include "platform/user/tab_stops.h"

#include <algorithm>

#include "platform/gdi/text.h"
#include "platform/user/control_base.h"

namespace merok::user {
namespace {

// Turns tab stops from dialog units into pixels once, when they are set, and answers later
// questions from that ascending list plus a repeat interval beyond it. Width and Draw both walk
// the text one tab-free run at a time and pass the pen position through Next, so a change to one
// walk must be made in the other or drawn text stops matching its measured width.
constexpr int kDefaultStop = 32;  // dialog units

int ToPixels(int dialog_units) {
    return dialog_units * DialogBaseWidth(gdi::HFONT{}) / 4;
}

}  // namespace

TabStops::TabStops() : every_(ToPixels(kDefaultStop)) {}

bool TabStops::Set(const int* stops, int count) {
    if (count < 0 || (count > 0 && !stops)) return false;
    // Built aside, so a refused array leaves the previous stops in force.
    std::vector<int> pixels;
    for (int i = 0; i < count; ++i) {
        int p = ToPixels(stops[i]);
        // Refusing zero and negative pixels also keeps every_ positive, which Next divides by.
        if (p <= 0 || (!pixels.empty() && p <= pixels.back())) return false;
        pixels.push_back(p);
    }
    if (count == 1) {
        stops_.clear();
        every_ = pixels[0];
        return true;
    }
    stops_ = std::move(pixels);
    every_ = ToPixels(kDefaultStop);
    return true;
}

int TabStops::Next(int x) const {
    auto it = std::upper_bound(stops_.begin(), stops_.end(), x);
    if (it != stops_.end()) return *it;
    int base = stops_.empty() ? 0 : stops_.back();
    // With stops 40 and 100 and an interval of 64, x = 170 gives 100 + (70 / 64 + 1) * 64 = 228.
    return base + ((x - base) / every_ + 1) * every_;
}

int TabStops::Width(gdi::HFONT font, std::string_view text) const {
    int x = 0;
    while (!text.empty()) {
        std::size_t tab = text.find('\t');
        x += TextWidth(font, text.substr(0, tab));
        if (tab == std::string_view::npos) break;
        x = Next(x);
        text.remove_prefix(tab + 1);
    }
    return x;
}

void TabStops::Draw(gdi::HDC hdc, int x, int y, gdi::HFONT font, std::string_view text,
                    std::size_t from, std::size_t to) const {
    to = std::min(to, text.size());
    std::size_t at = 0;
    int pos = 0;
    while (at < to) {
        std::size_t tab = std::min(text.find('\t', at), text.size());
        // Only the part inside [from, to) is drawn, but the whole run is measured so later tabs
        // land right.
        std::size_t a = std::max(at, from), b = std::min(tab, to);
        if (a < b)
            gdi::TextOut(hdc, x + pos + TextWidth(font, text.substr(at, a - at)), y,
                         text.substr(a, b - a));
        if (tab >= text.size()) break;
        pos = Next(pos + TextWidth(font, text.substr(at, tab - at)));
        at = tab + 1;
    }
}

}  // namespace merok::user
