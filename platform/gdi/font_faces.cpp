/*
 * Resolves a requested face name to a row of a fixed table, and a family and style to a font file
 * on disk. MapFace tries the face names, then the aliases, then falls back on pitch and family, so
 * it has an answer for every request. FontFile asks fontconfig and keeps each answer for the life
 * of the process.
 */
#include "platform/gdi/font_faces.h"

#include <strings.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/font_libraries.h"

namespace merok::gdi {

namespace {

constexpr BYTE kVariableSwiss = VARIABLE_PITCH | FF_SWISS;
constexpr BYTE kVariableRoman = VARIABLE_PITCH | FF_ROMAN;
constexpr BYTE kFixedModern = FIXED_PITCH | FF_MODERN;

// FaceIndex numbers the first six rows, so their order must match it; the whole order is also the
// order of enumeration. The letter widths come out as 6000 / 11 = 545 and 8000 / 13 = 615
// thousandths of the em.
constexpr FaceInfo kFaces[] = {
    {"Arial", "Liberation Sans", kVariableSwiss, true, ANSI_CHARSET},
    {"Courier New", "Liberation Mono", kFixedModern, true, ANSI_CHARSET},
    {"Times New Roman", "Liberation Serif", kVariableRoman, true, ANSI_CHARSET},
    {"Courier", "Liberation Mono", kFixedModern, false, ANSI_CHARSET},
    // MS Sans Serif 8 points: letters of 6 pixels on average to an em of 11 (the dialog base
    // width 6 of its dialogs); System: 8 to an em of 13 (GetDialogBaseUnits 8 by 16).
    {"MS Sans Serif", "Liberation Sans", kVariableSwiss, false, ANSI_CHARSET, 6000 / 11},
    {"MS Serif", "Liberation Serif", kVariableRoman, false, ANSI_CHARSET},
    {"System", "Liberation Sans", kVariableSwiss, false, ANSI_CHARSET, 8000 / 13},
    {"Fixedsys", "DejaVu Sans Mono", kFixedModern, false, ANSI_CHARSET},
    {"Terminal", "DejaVu Sans Mono", kFixedModern, false, OEM_CHARSET},
};

enum FaceIndex { kArial, kCourierNew, kTimesNewRoman, kCourier, kMsSansSerif, kMsSerif };

struct Alias {
    const char* name;
    int face;
};
constexpr Alias kAliases[] = {
    {"Helvetica", kArial},
    {"Times", kTimesNewRoman},
    {"Helv", kMsSansSerif},
    {"Tms Rmn", kMsSerif},
};

const FaceInfo* FindFace(std::string_view requested) {
    // A string_view need not end in NUL, which strcasecmp requires, hence the copy.
    const std::string name(requested);
    for (const FaceInfo& f : kFaces)
        if (strcasecmp(f.name, name.c_str()) == 0) return &f;
    for (const Alias& a : kAliases)
        if (strcasecmp(a.name, name.c_str()) == 0) return &kFaces[a.face];
    return nullptr;
}

}  // namespace

const FaceInfo& MapFace(std::string_view requested, BYTE pitch_family) {
    if (const FaceInfo* f = FindFace(requested)) return *f;
    // The low two bits hold the pitch and the high four the family. Fixed pitch is tested first,
    // so FIXED_PITCH with FF_ROMAN gives Courier New.
    if ((pitch_family & 0x03) == FIXED_PITCH || (pitch_family & 0xF0) == FF_MODERN)
        return kFaces[kCourierNew];
    if ((pitch_family & 0xF0) == FF_ROMAN) return kFaces[kTimesNewRoman];
    return kFaces[kArial];
}

bool IsKnownFace(std::string_view requested) {
    return FindFace(requested) != nullptr;
}

std::span<const FaceInfo> OfferedFaces() {
    return kFaces;
}

std::string FontFile(const char* family, bool bold, bool italic) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, std::string> cache;
    // Held for the whole lookup, so it guards the cache and also keeps fontconfig calls made here
    // to one thread at a time.
    std::lock_guard lock(mutex);
    const auto key = std::make_tuple(std::string(family), bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file;
    // Runs at the first lookup the cache cannot answer. A failure is remembered too, and later
    // lookups then give an empty name.
    static const bool initialised = [] {
        if (!Fonts() || !Fonts()->FcInit()) return false;
        // The library's own tables go at exit, so leak checks see only ours.
        std::atexit([] { Fonts()->FcFini(); });
        return true;
    }();
    if (initialised) {
        FcPattern* pattern = Fonts()->FcPatternCreate();
        Fonts()->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        Fonts()->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        Fonts()->FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        Fonts()->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Fontconfig needs both substitution passes on the pattern before FcFontMatch.
        Fonts()->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        Fonts()->FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = Fonts()->FcFontMatch(nullptr, pattern, &result);
        FcChar8* got_family = nullptr;
        FcChar8* got_file = nullptr;
        // Only the family asked for: never a substitute the machine happens to have.
        if (match && Fonts()->FcPatternGetString(match, FC_FAMILY, 0, &got_family) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(got_family), family) == 0 &&
            Fonts()->FcPatternGetString(match, FC_FILE, 0, &got_file) == FcResultMatch)
            file = reinterpret_cast<const char*>(got_file);
        // The family and file strings belong to match, so it may go only after the path has been
        // copied into file.
        if (match) Fonts()->FcPatternDestroy(match);
        Fonts()->FcPatternDestroy(pattern);
    }
    // Empty answers are cached as well: a font installed while the program runs is not noticed for
    // a style already asked for.
    cache[key] = file;
    return file;
}

}  // namespace merok::gdi
