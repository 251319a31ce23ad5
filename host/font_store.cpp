// Fonts in container values: by face name, size and style, never by index, so a reader maps
// them into its own list.
#include "host/font_internal.h"
#include "merok/bytes.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok;
using namespace merok::host;

extern "C" {

// Writes the face name as a string, then two 16-bit words, size and styles. The restore reads in
// this same order, so both must change together.
std::int16_t _QLFONTSAVE(ContainerDataHandle value, FontList* list, std::uint32_t font_id) {
    if (!value || !list || !font_id) return -1;
    char name[kFontFaceNameSize];
    _QLFONTGETFACENAME(font_id, list, name);
    CONTAINERWRITESTRING(value, name);
    ByteWriter w;
    w.u16(QLFONTGETSIZE(font_id)).u16(static_cast<std::uint16_t>(font_id & 0xFF));
    CONTAINERWRITE(value, w.data().data(), static_cast<std::uint16_t>(w.size()));
    return 0;
}

std::int16_t QLFONTSAVE(ContainerDataHandle value, Device* device, std::uint32_t font_id) {
    return device ? _QLFONTSAVE(value, device->font_list, font_id) : -1;
}

// Returns the id the font has in the given list, which may differ from the one saved, or 0 on
// failure. The heap parameter is not used.
std::uint32_t _QLFONTRESTORE(ContainerDataHandle value, HeapHandle, FontList* list) {
    if (!value || !list) return 0;
    char* name = nullptr;
    CONTAINERREADSTRING(value, &name);
    std::uint8_t words[4] = {};
    // A value that ends before all four bytes leaves this false, and no font is added.
    const bool read = CONTAINERREAD(value, words, 4) == 4;
    ByteReader r(words, 4);
    const std::uint16_t size = r.u16(), styles = r.u16();
    std::uint32_t font_id = 0;
    if (read && name && *name) font_id = _QLFONTADD(list, name, size, styles);
    // The name is released here whether or not a font was added.
    UtilStringFree(&name);
    return font_id;
}

std::uint32_t QLFONTRESTORE(ContainerDataHandle value, HeapHandle heap, Device* device) {
    return device ? _QLFONTRESTORE(value, heap, device->font_list) : 0;
}

}  // extern "C"
