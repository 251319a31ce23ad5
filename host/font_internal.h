// What the font files share: FontId packing and the faces of a list.
#pragma once

#include "platform/gdi/gdi.h"
#include "qrlhost/font_dialog.h"
#include "qrlhost/fonts.h"

namespace merok::host {

constexpr std::uint32_t MakeFontId(std::uint16_t face_index, std::uint16_t size,
                                   std::uint16_t styles) {
    return (static_cast<std::uint32_t>(face_index) << 16) |
           (static_cast<std::uint32_t>(size & 0xFF) << 8) | (styles & 0xFFu);
}
constexpr std::uint32_t FaceIndex(std::uint32_t font_id) {
    return font_id >> 16;
}

// The face of a 1-based index, or of a FontId's index; null when the index names no face.
FontFace* FaceAt(const FontList* list, std::uint32_t index);
FontFace* FaceOf(const FontList* list, std::uint32_t font_id);

// The LOGFONT of a FontId on a device at a scale; false when the FontId names no face.
bool FontIdLogFont(Device* device, std::uint32_t font_id, double scale, gdi::LOGFONT* out);

// The help calls the program registered, shared by the host's dialogs; SetHelpContext answers
// the previous context (0 without help calls).
HelpCalls& Help();
std::uint32_t SetHelpContext(std::uint32_t context);

}  // namespace merok::host
