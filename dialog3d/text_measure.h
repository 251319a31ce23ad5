// Text as the controls show it: mnemonic markers and, on double-byte systems, the menu
// markers left out before it is measured.
#pragma once

#include <string>
#include <string_view>

#include "dialog3d/library.h"

namespace merok::dialog3d {

// The two double-byte menu marker bytes.
inline constexpr BYTE kMenuMarkerRoman = 30, kMenuMarkerKanji = 31;

// The text as it shows, at most 255 characters of it: "&" is dropped and the character after
// it kept ("&&" gives "&"); with dbcs the menu marker is dropped and the character after it
// kept, the other marker is dropped with the character after it. A marker at the end ends it.
std::string ShownText(std::string_view text, bool dbcs, BYTE menu_marker);
// The shown text's extent in the device context's font.
SIZE MeasureText(HDC hdc, std::string_view text);
// The menu marker from WIN.INI: 31 when "kanjimenu" is "kanji" or "hangeulmenu" is "hangeul".
BYTE ReadMenuMarker();

}  // namespace merok::dialog3d
