// QRLHOST fonts: a FontId packs the style bits (0-7), the point size (8-15) and the 1-based
// index of a face in a FontList (16-31). A FontList only grows, so a FontId keeps naming its
// face while the list lives; fonts are stored by face name, size and style and mapped back
// into the reader's list. Turning a FontId into a font happens on a Device (device.h).
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_records.h"
#include "qrlhost/container.h"
#include "qrlhost/device.h"
#include "qrlhost/heap.h"

extern "C" {

// Style bits of a FontId.
inline constexpr std::uint16_t kFontBold = 0x01;
inline constexpr std::uint16_t kFontItalic = 0x02;
inline constexpr std::uint16_t kFontUnderline = 0x04;
inline constexpr std::uint16_t kFontStrikeOut = 0x08;
inline constexpr std::uint16_t kFontRaster = 0x10;
inline constexpr std::uint16_t kFontDevice = 0x20;

inline constexpr std::size_t kFontFaceNameSize = 33;  // with its NUL

struct FontList {
    HeapHandle heap;  // the list's own heap ("QLFontList"); destroying it frees everything
    UtilList* faces;  // FontFace records, in the order first seen
};

struct FontFace {
    char name[kFontFaceNameSize];
    FontList* list;
    std::uint8_t raster;
    std::uint8_t device;
    std::uint8_t present;  // seen in the list's most recent enumeration
    std::uint8_t charset;
};

// Wanted bits of QLFONTGETCURRENTINFO.
inline constexpr std::uint16_t kFontInfoFaces = 1;
inline constexpr std::uint16_t kFontInfoStyles = 2;
inline constexpr std::uint16_t kFontInfoSizes = 4;

struct FontInfo {
    std::uint16_t wanted;
    HeapHandle heap;  // the record's own heap ("QLHostFontInfo")
    Device* device;
    UtilList* faces;  // texts the dialog listed, or null
    UtilList* styles;
    UtilList* sizes;
    std::int16_t face_selection;  // -1 when not filled
    std::int16_t style_selection;
    std::int16_t size_selection;
};

std::uint32_t _QLFONTCREATE(FontList* list, const char* face, std::uint16_t size,
                            std::uint16_t styles);
std::uint32_t QLFONTCREATE(Device* device, const char* face, std::uint16_t size,
                           std::uint16_t styles);
std::uint32_t _QLFONTADD(FontList* list, const char* face, std::uint16_t size,
                         std::uint16_t styles);
std::uint32_t QLFONTADD(Device* device, const char* face, std::uint16_t size, std::uint16_t styles);
std::int16_t _QLFONTGETFACENAME(std::uint32_t font_id, FontList* list, char* buffer);
std::int16_t QLFONTGETFACENAME(std::uint32_t font_id, Device* device, char* buffer);
std::int16_t _QLFONTLISTGETFACEINDEX(FontList* list, const char* face);
std::int16_t QLFONTLISTGETFACEINDEX(Device* device, const char* face);
std::uint16_t QLFONTGETSIZE(std::uint32_t font_id);
std::uint32_t QLFONTSETSIZE(std::uint32_t font_id, std::uint16_t size);
std::uint8_t QLFONTISBOLD(std::uint32_t font_id);
std::uint8_t QLFONTISITALIC(std::uint32_t font_id);
std::uint8_t QLFONTISUNDERLINE(std::uint32_t font_id);
std::uint8_t QLFONTISSTRIKEOUT(std::uint32_t font_id);
std::uint8_t QLFONTISRASTER(std::uint32_t font_id);
std::uint8_t QLFONTISDEVICE(std::uint32_t font_id);
std::uint8_t QLFONTISSUPPORTED(Device* device, std::uint32_t font_id);
FontList* _QLFONTCREATELIST(FontList* list, merok::gdi::HDC dc);
std::int16_t QLFONTCREATELIST(Device* device);
std::int16_t QLFONTSETLIST(Device* target, Device* source);
std::int16_t _QLFONTDESTROYLIST(FontList* list);
std::int16_t QLFONTDESTROYLIST(Device* device);
int FONTENUMALLFACES(const merok::gdi::LOGFONT* log, const merok::gdi::TEXTMETRIC* metrics,
                     int font_type, merok::kernel::LPARAM data);

merok::gdi::HFONT QLFONTCONFIGURE(Device* device, std::uint32_t font_id);
merok::gdi::HFONT QLFONTCONFIGUREWITHSCALE(Device* device, std::uint32_t font_id, double scale);
merok::gdi::HFONT QLFONTCONFIGUREDIRECT(const char* face, std::int16_t width, std::int16_t height,
                                        std::uint16_t styles, std::uint8_t flag);
std::int16_t QLFONTLOAD(std::uint32_t font_id, Device* device);
std::int16_t QLFONTLOADWITHSCALE(std::uint32_t font_id, Device* device, double scale);
std::int16_t QLFONTLOADDIRECT(std::uint32_t font_id, Device* device, const char* face,
                              std::int16_t width, std::int16_t height, std::uint16_t styles);
std::uint8_t QLFONTISLOAD(Device* device, std::uint32_t font_id);
std::int16_t QLFONTFORCELOAD(Device* device);
std::int16_t QLFONTSETSCREEN(Device* device);
std::int16_t QLFONTRESETCURRENCIES(Device* device);
merok::gdi::HFONT QLFONTGETCURRENTSYSFONT(Device* device);
std::uint16_t QLFONTGETCURRENTATTRS(merok::gdi::HDC dc);
std::int16_t QLFONTGETPRINTERDIM(std::uint32_t font_id, Device* device, std::int16_t* width,
                                 std::int16_t* height);

std::int16_t _QLFONTSAVE(ContainerDataHandle value, FontList* list, std::uint32_t font_id);
std::int16_t QLFONTSAVE(ContainerDataHandle value, Device* device, std::uint32_t font_id);
std::uint32_t _QLFONTRESTORE(ContainerDataHandle value, HeapHandle heap, FontList* list);
std::uint32_t QLFONTRESTORE(ContainerDataHandle value, HeapHandle heap, Device* device);

std::uint32_t QLFONTSELECT(merok::user::HWND owner, Device* device, std::uint32_t font_id,
                           std::uint8_t screen, std::uint8_t* cancelled);
merok::kernel::UINT FONTHOOKPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                 merok::kernel::WPARAM wparam, merok::kernel::LPARAM lparam);
FontInfo* QLFONTGETCURRENTINFO(Device* device, std::uint32_t font_id, std::uint8_t screen,
                               std::uint16_t wanted);
merok::kernel::UINT FONTINFOHOOKPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                     merok::kernel::WPARAM wparam, merok::kernel::LPARAM lparam);
std::int16_t QLFONTDESTROYINFO(FontInfo* info);
}
