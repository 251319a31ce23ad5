// The common part of text output: a line of text measured and painted at device positions,
// shared by TextOut, ExtTextOut, DrawText and GrayString.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/real_font.h"

namespace merok::gdi {

// The advances (device pixels) of each character: the font's, or the given logical widths,
// plus the character extra and the justification the context holds.
std::vector<int> TextAdvances(DeviceContext& dc, const RealFont& font, std::string_view text,
                              const int* widths);
int SumOf(const std::vector<int>& advances);

struct TextPaint {
    int x = 0;                 // device position of the first character's cell, left edge
    int top = 0;               // device position of the cell's top
    bool opaque_cell = false;  // fill the cell with the background colour
    std::optional<RECT> clip;  // device rectangle the text stays in
    int underline_index = -1;  // a character to underline (a prefix "&")
};

void PaintTextRun(DeviceContext& dc, const RealFont& font, std::string_view text,
                  const std::vector<int>& advances, const TextPaint& paint);

}  // namespace merok::gdi
