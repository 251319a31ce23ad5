// FreeType and fontconfig, loaded from the system when the first font is made or looked up:
// a program that draws no text maps neither (nor the libraries they bring).
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace merok::gdi {

// The entry points used, each named as the library names it.
struct FontLibraries {
    decltype(&::FT_Init_FreeType) FT_Init_FreeType;
    decltype(&::FT_Property_Set) FT_Property_Set;
    decltype(&::FT_New_Face) FT_New_Face;
    decltype(&::FT_Done_Face) FT_Done_Face;
    decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph;
    decltype(&::FT_Render_Glyph) FT_Render_Glyph;
    decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes;
    decltype(&::FT_Get_Advance) FT_Get_Advance;
    decltype(&::FcInit) FcInit;
    decltype(&::FcFini) FcFini;
    decltype(&::FcPatternCreate) FcPatternCreate;
    decltype(&::FcPatternDestroy) FcPatternDestroy;
    decltype(&::FcPatternAddString) FcPatternAddString;
    decltype(&::FcPatternAddInteger) FcPatternAddInteger;
    decltype(&::FcPatternAddBool) FcPatternAddBool;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
    decltype(&::FcFontMatch) FcFontMatch;
    decltype(&::FcPatternGetString) FcPatternGetString;
};

// The loaded libraries; null when either or one of its entry points is missing (no font is
// then made, as when no font file is installed).
const FontLibraries* Fonts();

}  // namespace merok::gdi
