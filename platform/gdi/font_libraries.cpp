/*
 * Loads both libraries on the first call to Fonts and binds their entry points into one static
 * table, all or nothing; the outcome, failure included, stands for the rest of the run.
 */
#include "platform/gdi/font_libraries.h"

#include "platform/kernel/module_loader.h"

namespace merok::gdi {

const FontLibraries* Fonts() {
    static const FontLibraries* const loaded = []() -> const FontLibraries* {
        static FontLibraries f{};
        const kernel::HMODULE ft = kernel::LoadSystemLibrary("libfreetype.so.6");
        const kernel::HMODULE fc = kernel::LoadSystemLibrary("libfontconfig.so.1");
        // Module handles below 32 are error codes, following the Windows LoadLibrary convention.
        if (ft < 32 || fc < 32) return nullptr;
// The one name serves as both the exported symbol and the table field, so a field must be spelled
// exactly as its library entry.
#define MEROK_BIND(module, name) kernel::BindEntry(module, #name, f.name)
        const bool all =
            MEROK_BIND(ft, FT_Init_FreeType) && MEROK_BIND(ft, FT_Property_Set) &&
            MEROK_BIND(ft, FT_New_Face) && MEROK_BIND(ft, FT_Done_Face) &&
            MEROK_BIND(ft, FT_Get_Sfnt_Table) && MEROK_BIND(ft, FT_Get_Char_Index) &&
            MEROK_BIND(ft, FT_Load_Glyph) && MEROK_BIND(ft, FT_Render_Glyph) &&
            MEROK_BIND(ft, FT_Set_Pixel_Sizes) && MEROK_BIND(ft, FT_Get_Advance) && MEROK_BIND(fc, FcInit) &&
            MEROK_BIND(fc, FcFini) && MEROK_BIND(fc, FcPatternCreate) &&
            MEROK_BIND(fc, FcPatternDestroy) && MEROK_BIND(fc, FcPatternAddString) &&
            MEROK_BIND(fc, FcPatternAddInteger) && MEROK_BIND(fc, FcPatternAddBool) &&
            MEROK_BIND(fc, FcConfigSubstitute) && MEROK_BIND(fc, FcDefaultSubstitute) &&
            MEROK_BIND(fc, FcFontMatch) && MEROK_BIND(fc, FcPatternGetString);
#undef MEROK_BIND
        return all ? &f : nullptr;
    }();
    return loaded;
}

}  // namespace merok::gdi
