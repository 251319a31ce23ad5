// FontId values and FontLists: the grow-only list of faces, filled by enumerating a device
// context's faces, and the lookups of a FontId's face.
#include <cstring>

#include "host/font_internal.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace merok::host {

namespace {

constexpr char kFontListHeap[] = "QLFontList";

// Face names are kept in 33 bytes: longer names are cut there, when stored and when looked up.
std::string_view StoredName(const char* face) {
    // The view points into the caller's buffer and is not terminated. With a size of 33, a name of
    // 40 characters is cut to 32, and looking up the same 40 characters finds it again.
    return std::string_view(face, strnlen(face, kFontFaceNameSize - 1));
}

// The name must come through StoredName: the copy is unchecked, and the zeroed block supplies the
// terminator. The face starts with present at 0, so it counts as unsupported until an enumeration
// meets it. A failed append leaves the list as it was.
FontFace* AppendFace(FontList* list, std::string_view name) {
    void* block = nullptr;
    if (QLALLOC(list->heap, sizeof(FontFace), &block) != 0 || !block) return nullptr;
    auto* face = static_cast<FontFace*>(block);
    std::memset(face, 0, sizeof(FontFace));
    std::memcpy(face->name, name.data(), name.size());
    face->list = list;
    if (UtilListAppend(list->faces, face) != 0) {
        QLFREE(face);
        return nullptr;
    }
    return face;
}

}  // namespace

// Index 0 is kept for "no face", so counting starts at 1. The list is walked from its head on each
// call.
FontFace* FaceAt(const FontList* list, std::uint32_t index) {
    if (!list || !list->faces || index == 0) return nullptr;
    std::uint32_t i = 1;
    for (UtilListNode* node = list->faces->first; node; node = node->next, ++i)
        if (i == index) return static_cast<FontFace*>(node->element);
    return nullptr;
}

// The upper 16 bits hold the index: 0x00020C01 names face 2.
FontFace* FaceOf(const FontList* list, std::uint32_t font_id) {
    return font_id ? FaceAt(list, FaceIndex(font_id)) : nullptr;
}

}  // namespace merok::host

extern "C" {

// Answers the 1-based position, or 0 when the face is not listed. The comparison is exact,
// including case.
std::int16_t _QLFONTLISTGETFACEINDEX(FontList* list, const char* face) {
    if (!list || !face || !list->faces) return 0;
    const std::string_view name = StoredName(face);
    std::int16_t i = 1;
    for (UtilListNode* node = list->faces->first; node; node = node->next, ++i)
        if (name == static_cast<FontFace*>(node->element)->name) return i;
    return 0;
}

// Here -1 means no device and 0 an unlisted face, so a caller must not take every nonzero answer
// as an index.
std::int16_t QLFONTLISTGETFACEINDEX(Device* device, const char* face) {
    if (!device) return -1;
    return _QLFONTLISTGETFACEINDEX(device->font_list, face);
}

// Never adds a face: an unlisted name falls back to face 1. In an empty list that index names
// nothing, and FaceOf later answers null. The size must fit the single byte it has in a FontId.
std::uint32_t _QLFONTCREATE(FontList* list, const char* face, std::uint16_t size,
                            std::uint16_t styles) {
    if (!list || !face || size < 1 || size > 255) return 0;
    std::int16_t index = _QLFONTLISTGETFACEINDEX(list, face);
    if (index == 0) index = 1;
    return MakeFontId(static_cast<std::uint16_t>(index), size, styles);
}

std::uint32_t QLFONTCREATE(Device* device, const char* face, std::uint16_t size,
                           std::uint16_t styles) {
    return device ? _QLFONTCREATE(device->font_list, face, size, styles) : 0;
}

// Unlike _QLFONTCREATE, this extends the list for an unknown face. Only the low byte of size is
// packed, so 300 becomes 44; QLFONTSELECT passes 1 to 255.
std::uint32_t _QLFONTADD(FontList* list, const char* face, std::uint16_t size,
                         std::uint16_t styles) {
    if (!list || !face) return 0;
    std::int16_t index = _QLFONTLISTGETFACEINDEX(list, face);
    if (index == 0) {
        if (!AppendFace(list, StoredName(face))) return 0;
        // The new face was appended last, so the count is its index: added to three faces, it is
        // face 4.
        index = static_cast<std::int16_t>(UtilListCount(list->faces));
    }
    return MakeFontId(static_cast<std::uint16_t>(index), size & 0xFF, styles);
}

std::uint32_t QLFONTADD(Device* device, const char* face, std::uint16_t size,
                        std::uint16_t styles) {
    return device ? _QLFONTADD(device->font_list, face, size, styles) : 0;
}

// The buffer needs room for kFontFaceNameSize bytes. It is emptied before the checks, so it holds
// a valid string even on failure. An index that names no face still answers 0, which makes the
// empty string the only sign of it.
std::int16_t _QLFONTGETFACENAME(std::uint32_t font_id, FontList* list, char* buffer) {
    if (buffer) buffer[0] = 0;
    if (!font_id || !list || !buffer) return -1;
    if (const FontFace* face = FaceOf(list, font_id)) std::strcpy(buffer, face->name);
    return 0;
}

std::int16_t QLFONTGETFACENAME(std::uint32_t font_id, Device* device, char* buffer) {
    if (!device) {
        if (buffer) buffer[0] = 0;
        return -1;
    }
    return _QLFONTGETFACENAME(font_id, device->font_list, buffer);
}

// The size is the second lowest byte: 0x00020C01 gives 0x0C, or 12 points.
std::uint16_t QLFONTGETSIZE(std::uint32_t font_id) {
    return static_cast<std::uint16_t>((font_id >> 8) & 0xFF);
}

// Face and styles are kept: setting 14 on 0x00020C01 gives 0x00020E01.
std::uint32_t QLFONTSETSIZE(std::uint32_t font_id, std::uint16_t size) {
    if (!font_id || !size) return 0;
    return (font_id & 0xFFFF00FFu) | (static_cast<std::uint32_t>(size & 0xFF) << 8);
}

std::uint8_t QLFONTISBOLD(std::uint32_t font_id) {
    return (font_id & kFontBold) ? 1 : 0;
}
std::uint8_t QLFONTISITALIC(std::uint32_t font_id) {
    return (font_id & kFontItalic) ? 1 : 0;
}
std::uint8_t QLFONTISUNDERLINE(std::uint32_t font_id) {
    return (font_id & kFontUnderline) ? 1 : 0;
}
std::uint8_t QLFONTISSTRIKEOUT(std::uint32_t font_id) {
    return (font_id & kFontStrikeOut) ? 1 : 0;
}
// Reads the bit packed into the FontId, not the raster field that FONTENUMALLFACES records on the
// face; _QLFONTADD does not copy one to the other.
std::uint8_t QLFONTISRASTER(std::uint32_t font_id) {
    return (font_id & kFontRaster) ? 1 : 0;
}
std::uint8_t QLFONTISDEVICE(std::uint32_t font_id) {
    return (font_id & kFontDevice) ? 1 : 0;
}

// Being listed is not enough: the face must have been met by the latest enumeration, which sets
// present.
std::uint8_t QLFONTISSUPPORTED(Device* device, std::uint32_t font_id) {
    if (!device) return 0;
    const FontFace* face = FaceOf(device->font_list, font_id);
    return face && face->present ? 1 : 0;
}

// EnumFonts stops at a 0 and hands back the last answer, so 0 is kept for failure and the other
// paths answer at least 1.
int FONTENUMALLFACES(const LOGFONT* log, const TEXTMETRIC* metrics, int font_type, LPARAM data) {
    auto* list = reinterpret_cast<FontList*>(data);
    if (!list || !log) return 0;
    if (const std::int16_t index = _QLFONTLISTGETFACEINDEX(list, log->lfFaceName)) {
        // The index was just found in this same list, so FaceAt cannot answer null. The face keeps
        // the charset and type flags it already had.
        FaceAt(list, static_cast<std::uint32_t>(index))->present = 1;
        return 1;
    }
    FontFace* face = AppendFace(list, StoredName(log->lfFaceName));
    if (!face) return 0;
    face->raster = (font_type & RASTER_FONTTYPE) ? 1 : 0;
    face->device = (font_type & DEVICE_FONTTYPE) ? 1 : 0;
    face->present = 1;
    face->charset = metrics ? metrics->tmCharSet : 0;
    return static_cast<int>(UtilListCount(list->faces));
}

// Without a list a new one is made, left empty if dc is null too. A given list is refreshed in
// place and needs a dc.
FontList* _QLFONTCREATELIST(FontList* list, HDC dc) {
    if (list && !dc) return nullptr;
    const bool made_here = !list;
    if (made_here) {
        HeapHandle heap = 0;
        if (QLCREATENAMEDHEAP(0, kFontListHeap, &heap) != 0 || !heap) return nullptr;
        void* block = nullptr;
        if (QLALLOC(heap, sizeof(FontList), &block) != 0 || !block) {
            QLDESTROYHEAP(heap);
            return nullptr;
        }
        list = static_cast<FontList*>(block);
        // The list lies inside the heap it names, so destroying that heap frees the list, its
        // nodes and its faces.
        list->heap = heap;
        list->faces = UtilListNewInHeap(heap);
        if (!list->faces) {
            QLDESTROYHEAP(heap);
            return nullptr;
        }
    }
    // Marks are cleared, not faces removed: a face missing from the new context becomes
    // unsupported but keeps its index, so FontIds already handed out still name the same face.
    for (UtilListNode* node = list->faces->first; node; node = node->next)
        static_cast<FontFace*>(node->element)->present = 0;
    if (dc && EnumFonts(dc, nullptr, FONTENUMALLFACES, reinterpret_cast<LPARAM>(list)) == 0) {
        // A failed enumeration ends a list made here; a list the caller gave stays theirs.
        if (made_here) _QLFONTDESTROYLIST(list);
        return nullptr;
    }
    return list;
}

std::int16_t QLFONTCREATELIST(Device* device) {
    if (!device) return -1;
    FontList* list = _QLFONTCREATELIST(device->font_list, device->dc);
    // On failure the device keeps the list it had.
    if (list) device->font_list = list;
    return list ? 0 : -1;
}

// The pointer is shared, not the contents copied, and no count is kept. The list may be destroyed
// through one of the devices only, and the other must not use it afterwards.
std::int16_t QLFONTSETLIST(Device* target, Device* source) {
    if (!target) return -1;
    target->font_list = source ? source->font_list : nullptr;
    return 0;
}

std::int16_t _QLFONTDESTROYLIST(FontList* list) {
    if (!list) return -1;
    // The handle is passed before the list holding it goes away. Results of 0 or more are reported
    // as 0.
    const std::int16_t result = QLDESTROYHEAP(list->heap);
    return result < 0 ? result : 0;
}

std::int16_t QLFONTDESTROYLIST(Device* device) {
    if (!device) return -1;
    const std::int16_t result = _QLFONTDESTROYLIST(device->font_list);
    // Cleared whatever the result, so a second call finds no list and answers -1.
    device->font_list = nullptr;
    return result;
}

}  // extern "C"
