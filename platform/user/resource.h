// Resources of a module instance: found by type and name (a number, or a text compared
// case-blind; "#123" is the number 123), loaded into global memory blocks through the
// module's resource handler of that type, and the loaders of strings, menus, accelerators,
// cursors and icons. The resources are the table that the resource compiler made from the
// library's resource source (see platform/kernel/resource_table.h).
//
// Instance 0 names the window system's own resources only for LoadCursor and LoadIcon (the
// IDC_ and IDI_ numbers). Accelerator tables, cursors and icons are loaded once per
// resource and shared; each LoadMenu and LoadBitmap makes a new object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/user_types.h"

namespace merok::user {

using kernel::HGLOBAL;

struct ResourceTag {};
using HRSRC = Handle<ResourceTag>;

// A number carried in a name's pointer, as the callers pass resource numbers.
inline const char* MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const char* name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// A resource's type or name as the calls take it: a number, a MAKEINTRESOURCE pointer, "#n",
// or a text.
struct ResourceName {
    ResourceName(WORD number) : id(number) {}
    ResourceName(const char* name);
    WORD id = 0;       // when text is empty
    std::string text;  // upper case
};

// The system cursors and icons (LoadCursor and LoadIcon with instance 0).
inline constexpr WORD IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
                      IDC_UPARROW = 32516, IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642,
                      IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645;
inline constexpr WORD IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514,
                      IDI_EXCLAMATION = 32515, IDI_ASTERISK = 32516;

HRSRC FindResource(HINSTANCE instance, ResourceName name, ResourceName type);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
// A global memory block holding the resource's bytes, made by the module's handler for the
// resource's type (DefaultResourceHandler unless SetResourceHandler put another in); 0 when
// the resource is not the instance's.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL memory);
BOOL UnlockResource(HGLOBAL memory);
// Frees the block; answers 0 when it was freed, as Windows 3.1 does.
BOOL FreeResource(HGLOBAL memory);

// A resource handler makes the block of a resource (memory is 0, or a block to fill again).
using RSRCHDLRPROC = HGLOBAL (*)(HGLOBAL memory, HINSTANCE instance, HRSRC resource);
// Copies the resource's bytes into a new block (or into memory when it is large enough).
HGLOBAL DefaultResourceHandler(HGLOBAL memory, HINSTANCE instance, HRSRC resource);
// Puts handler in for that type of the instance's module; answers the handler it replaced
// (DefaultResourceHandler at first), null for an unknown instance.
RSRCHDLRPROC SetResourceHandler(HINSTANCE instance, ResourceName type, RSRCHDLRPROC handler);

// Copies at most max - 1 bytes of string id and a NUL; answers the bytes copied, 0 when there
// is no such string.
int LoadString(HINSTANCE instance, UINT id, char* buf, int max);
HMENU LoadMenu(HINSTANCE instance, ResourceName name);
HACCEL LoadAccelerators(HINSTANCE instance, ResourceName name);
HCURSOR LoadCursor(HINSTANCE instance, ResourceName name);
HICON LoadIcon(HINSTANCE instance, ResourceName name);
// A new bitmap compatible with the screen, made from the bitmap resource; the caller deletes
// it (DeleteObject).
gdi::HBITMAP LoadBitmap(HINSTANCE instance, ResourceName name);

// The picture of a cursor or icon: per pixel an AND bit (1: the screen stays) and a colour that
// is XORed on, row by row from the top.
struct IconImage {
    int width = 0;
    int height = 0;
    POINT hotspot;                       // cursors
    std::vector<std::uint8_t> and_mask;  // 0 or 1 per pixel
    std::vector<COLORREF> colours;       // per pixel
};
// The picture of a live cursor or icon; null for a stale handle.
const IconImage* GetCursorImage(HCURSOR cursor);
const IconImage* GetIconImage(HICON icon);
// Draws the icon with its top-left corner at x, y (logical units): where its AND bit is 0 the
// colour replaces the pixel, elsewhere it is XORed onto it. False for a stale handle.
BOOL DrawIcon(gdi::HDC hdc, int x, int y, HICON icon);

}  // namespace merok::user
