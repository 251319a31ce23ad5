// Measuring control texts without their markers.
#include "dialog3d/text_measure.h"

#include "platform/gdi/text.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/profile.h"

namespace merok::dialog3d {
namespace {

// Turns a control's text into what it shows and measures that. MeasureText takes the DBCS flag and
// the marker from the library's drawing state, passes them to ShownText and measures the result;
// ReadMenuMarker works out a marker from the profile through ProfileIs.
constexpr std::size_t kMaxShown = 255;
// Fits "hangeul" or "english", seven characters, with the NUL.
constexpr int kProfileBuffer = 9;

bool ProfileIs(const char* key, const char* fallback, const char* wanted) {
    char value[kProfileBuffer] = {};
    kernel::GetProfileString("windows", key, fallback, value, sizeof value);
    return kernel::lstrcmpi(value, wanted) == 0;
}

}  // namespace

std::string ShownText(std::string_view text, bool dbcs, BYTE menu_marker) {
    // The cut comes before the markers go, so they count too: "&" and 300 letters show 254.
    text = text.substr(0, kMaxShown);
    const char other =
        static_cast<char>(menu_marker == kMenuMarkerRoman ? kMenuMarkerKanji : kMenuMarkerRoman);
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool keep_next = c == '&' || (dbcs && c == static_cast<char>(menu_marker));
        bool drop_next = dbcs && c == other;
        if (!keep_next && !drop_next) {
            shown.push_back(c);
            continue;
        }
        if (i + 1 >= text.size()) break;
        ++i;
        // Stored without another look, so the second "&" of "&&" stays.
        if (keep_next) shown.push_back(text[i]);
    }
    return shown;
}

SIZE MeasureText(HDC hdc, std::string_view text) {
    const DrawingState& d = Lib().drawing;
    std::string shown = ShownText(text, d.dbcs, d.menu_marker);
    SIZE size;
    gdi::GetTextExtentPoint(hdc, shown, &size);
    return size;
}

BYTE ReadMenuMarker() {
    if (ProfileIs("kanjimenu", "roman", "kanji") || ProfileIs("hangeulmenu", "english", "hangeul"))
        return kMenuMarkerKanji;
    return kMenuMarkerRoman;
}

}  // namespace merok::dialog3d
