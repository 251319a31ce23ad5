// QRLHOST drawing device: a Device wraps one device context and the pens, brushes, font and
// clip regions it makes for it, so callers draw by small program codes. The owner embeds the
// record and binds a context before drawing; unbinding deletes everything the device made.
// Pens and brushes the device makes and deletes are counted process-wide, so leaks show.
//
// Rectangles are four 16-bit values (left, top, right, bottom) in device units.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"
#include "qrlhost/container.h"

extern "C" {

struct FontList;
struct UtilList;

struct DeviceShape {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};

struct DevicePoint {
    std::int16_t x;
    std::int16_t y;
};

struct Device {
    std::uint8_t mix_code = 255;   // 0 copy, 1 xor; 255 none set yet
    std::uint32_t back_color = 0;  // colour of the device's last solid brush
    std::uint32_t pen_color = 0;
    std::uint8_t pen_style = 255;  // pen style code; 255 none
    std::int16_t pen_width = -1;   // device units; -1 none
    merok::gdi::HBRUSH brush;      // made and selected by the device
    merok::gdi::HPEN pen;
    merok::gdi::HBRUSH initial_brush;  // the context's own, displaced by the first brush
    merok::gdi::HPEN initial_pen;
    DeviceShape update_shape{};      // kept for callers; the device does not use it
    merok::gdi::HDC dc;              // 0: unbound
    UtilList* clip_stack = nullptr;  // saved clips, most recent first
    FontList* font_list = nullptr;   // the faces FontId values index on this device
    merok::gdi::HFONT initial_font;
    merok::gdi::HFONT font;
    std::uint32_t current_font_id = 0xFFFFFFFF;
    double font_scale = 1.0;
    std::uint32_t dialog_font_id = 0;
    std::uint8_t force_load = 0;
    std::uint8_t screen = 0;
};

// Pen style codes of DEVICESETPEN (a width of 0 always gives the null pen).
enum : std::uint8_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenNull = 5,
    kPenRaised = 6,  // null pen; DEVICERENDERBOX draws a raised frame
    kPenSunken = 7,  // null pen; a sunken frame
    kPenInsideFrame = 8,
    kPenEtched = 9,   // null pen; an etched frame
    kPenEtched2 = 10  // null pen; the other etched frame
};
enum : std::uint8_t { kMixCopy = 0, kMixXor = 1 };
enum : std::uint8_t { kBackOpaque = 0, kBackTransparent = 1 };
// Back pattern codes 0-6 are hatches; these four are the built-in 8 x 8 patterns.
enum : std::uint8_t { kPattern252 = 252, kPattern253 = 253, kPattern254 = 254, kPattern255 = 255 };
// DEVICESETBACKMODE stores this as the back colour, so the next colour makes a new brush.
inline constexpr std::uint32_t kBackColorAfterMode = 0x00000063;

// Out record of BITMAPGETINFO.
struct BitmapInfo {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t planes;
    std::uint8_t bits_per_pixel;
};

// What DEVICERENDERGRAYTEXT hands to QRLGRAYTEXT through GrayString.
struct GrayTextRequest {
    const char* text;
    const DeviceShape* shape;
    std::uint16_t justification;
    std::uint8_t clip;
    std::uint8_t no_prefix;
};

merok::gdi::HDC DEVICESETCONTEXT(Device* device, FontList* fonts, merok::gdi::HDC dc);
merok::gdi::HDC DEVICESETINFOCONTEXT(Device* device, FontList* fonts, std::uint16_t bind);
std::uint8_t DEVICESETMIXMODE(Device* device, std::uint8_t mix);
void DEVICESETBACKMODE(Device* device, std::uint8_t mode);
std::uint32_t DEVICESETBACKCOLOR(Device* device, std::uint32_t color);
std::uint32_t DEVICESETFORECOLOR(Device* device, std::uint32_t color);
void DEVICESETPEN(Device* device, std::uint16_t style, std::int16_t width, std::uint32_t color);
void DEVICESETBACKPATTERN(Device* device, std::uint8_t pattern);
void DEVICESETUPDATESHAPE(Device* device, const DeviceShape* shape);
void DEVICEQUERYUPDATESHAPE(Device* device, DeviceShape* shape);

void DEVICERENDERBOX(Device* device, const DeviceShape* shape);
void DEVICERENDERSHAPE(Device* device, const DeviceShape* shape);
void DEVICERENDERROUNDBOX(Device* device, const DeviceShape* shape, std::int16_t corner_w,
                          std::int16_t corner_h);
void DEVICERENDERELLIPSE(Device* device, const DeviceShape* shape);
void DEVICERENDERBORDER(Device* device, const DeviceShape* shape);
std::uint32_t DEVICEMOVETO(Device* device, std::int16_t x, std::int16_t y);
std::int16_t DEVICELINETO(Device* device, std::int16_t x, std::int16_t y);
void DEVICERENDERLINE(Device* device, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                      std::int16_t y2);
void DEVICERENDERARROW(Device* device, std::int16_t head_width, std::int16_t head_length,
                       const DevicePoint* from, const DevicePoint* tip);
void DEVICERENDERTRANSPATTERN(Device* device, std::uint32_t color, std::uint8_t pattern,
                              const DeviceShape* shape);
std::uint32_t DEVICESETPIXEL(Device* device, std::int16_t x, std::int16_t y, std::uint32_t color);

void DEVICERENDERTEXT(Device* device, const char* text, const DeviceShape* shape,
                      std::uint16_t justification);
void DEVICERENDERTEXTNOCLIP(Device* device, const char* text, const DeviceShape* shape,
                            std::uint16_t justification);
void DEVICERENDERTEXT2(Device* device, const char* text, const DeviceShape* shape,
                       std::uint16_t justification, std::uint8_t clip, std::uint8_t no_prefix);
void DEVICERENDERTEXT3(Device* device, const char* text, const DeviceShape* shape,
                       std::uint16_t justification, std::uint16_t extra_flags);
void DEVICERENDERGRAYTEXT(Device* device, const char* text, const DeviceShape* shape,
                          std::uint16_t justification, std::uint8_t clip, std::uint8_t no_prefix);
merok::kernel::BOOL QRLGRAYTEXT(merok::gdi::HDC dc, GrayTextRequest* request, std::uint16_t count);
void DEVICERENDERMULTITEXT(Device* device, const char* text, const DeviceShape* shape,
                           std::uint8_t justification, std::uint8_t clip, std::uint16_t unused);
void DEVICECALCTEXTSHAPE(Device* device, const char* text, std::int16_t* width,
                         std::int16_t* height);
std::int16_t DEVICEGETTEXTMAXHEIGHT(Device* device);
std::int16_t DEVICEGETTEXTOVERALLHEIGHT(Device* device);
std::int16_t DEVICEGETTEXTASCENT(Device* device);
std::int16_t DEVICEGETTEXTDESCENT(Device* device);
std::int16_t DEVICEGETTEXTAVECHARWIDTH(Device* device);
std::int16_t DEVICEGETTEXTMAXCHARWIDTH(Device* device);
std::uint8_t DEVICECONVERTJUST(std::uint8_t alignment);

void DEVICEPUSHCLIP(Device* device);
void DEVICEPOPCLIP(Device* device);
std::int16_t DEVICEGETCLIP(Device* device, DeviceShape* shape);
void DEVICESETCLIP(Device* device, const DeviceShape* shape);
void DEVICESETCLIPELLIPSE(Device* device, const DeviceShape* shape);
void DEVICESETCLIPROUNDRECT(Device* device, const DeviceShape* shape, std::uint16_t corner);
void DEVICESETCLIPROUNDRECTXY(Device* device, const DeviceShape* shape, std::int16_t corner_w,
                              std::int16_t corner_h);

void DEVICEWINDOW_WM_CTLCOLOR(merok::gdi::HBRUSH* brush, merok::user::HWND window,
                              merok::gdi::HDC dc, std::uint32_t* brush_color,
                              std::uint32_t text_color, std::uint32_t back_color,
                              std::uint8_t transparent);
std::uint32_t DEVICECVTCOLOR(std::uint8_t index);
std::uint16_t DEVICEGETCREATEDPENS();
std::uint16_t DEVICEGETDESTROYEDPENS();
std::uint16_t DEVICEGETCREATEDBRUSHES();
std::uint16_t DEVICEGETDESTROYEDBRUSHES();

void BITMAPFREE(merok::gdi::HBITMAP* bitmap);
std::int16_t BITMAPGETINFO(merok::gdi::HBITMAP* bitmap, BitmapInfo* info);
void BITMAPRENDER(merok::gdi::HBITMAP* bitmap, Device* device, const DeviceShape* dest,
                  const DeviceShape* source, std::uint32_t rop);
void BITMAPREAD(merok::gdi::HBITMAP* bitmap, ContainerDataHandle value, std::uint16_t unused);
}

namespace merok::host {

// The system colours disabled text depends on; the window system's GetSysColor answers them
// once it exists. Until a provider is set: grey text (128, 128, 128) on a face of
// (192, 192, 192), the Windows 3.1 defaults.
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;
using SysColorProc = std::uint32_t (*)(int index);
void SetDeviceSysColorProc(SysColorProc proc);

}  // namespace merok::host
