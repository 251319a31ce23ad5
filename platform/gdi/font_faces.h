// The fixed face mapping: every face name a caller asks for becomes one of the faces this
// layer offers, each drawn with a family from the installed font packages.
//
//   Arial, Helvetica                 -> "Arial"            Liberation Sans   (TrueType)
//   Times New Roman, Times           -> "Times New Roman"  Liberation Serif  (TrueType)
//   Courier New                      -> "Courier New"      Liberation Mono   (TrueType)
//   MS Sans Serif, Helv              -> "MS Sans Serif"    Liberation Sans   (raster, narrowed)
//   MS Serif, Tms Rmn                -> "MS Serif"         Liberation Serif  (raster)
//   Courier                          -> "Courier"          Liberation Mono   (raster)
//   System                           -> "System"           Liberation Sans   (raster, narrowed)
//   Fixedsys, Terminal               -> themselves         DejaVu Sans Mono  (raster)
//
// Any other name goes by its pitch and family: fixed pitch or FF_MODERN to Courier New,
// FF_ROMAN to Times New Roman, everything else to Arial. Names match without regard to case.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

struct FaceInfo {
    const char* name;    // the face as this layer reports it
    const char* family;  // the installed family that draws it
    BYTE pitch_family;   // the pitch and family bits it reports
    bool truetype;       // TrueType (scalable) rather than a raster face
    BYTE charset;
    // For a stand-in of a Windows raster face whose text must fit where the original's fits:
    // the original's average width of the letters A-Z and a-z, in thousandths of its em. The
    // family is narrowed until its own average is no larger. 0: drawn as it is.
    int letter_width_per_mille = 0;
};

// The face a request gets; exact when the name is one of the offered faces or an alias.
const FaceInfo& MapFace(std::string_view requested, BYTE pitch_family);
// Whether the name is an offered face or an alias of one.
bool IsKnownFace(std::string_view requested);
// The faces a screen context enumerates, in order.
std::span<const FaceInfo> OfferedFaces();
// The font file of a family in a style, through fontconfig; empty when it is not installed.
std::string FontFile(const char* family, bool bold, bool italic);

}  // namespace merok::gdi
