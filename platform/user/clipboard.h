// The clipboard: one opener at a time between OpenClipboard and CloseClipboard, one owner (the
// window that last emptied it), and one data handle per format in the order the formats were
// put. The clipboard takes over every handle given to it and releases it when it is emptied or
// the format is put again: global blocks (CF_TEXT, CF_DIB, registered formats, the
// METAFILEPICT block together with the metafile in it) are freed, bitmaps and palettes deleted.
//
// Delayed rendering: a format put with a null handle is only promised; the first
// GetClipboardData of it sends WM_RENDERFORMAT to the owner, which puts the data with
// SetClipboardData without opening the clipboard. An owner being destroyed first gets
// WM_RENDERALLFORMATS (it opens the clipboard and puts what it promised); promises still
// unkept then are dropped. EmptyClipboard sends WM_DESTROYCLIPBOARD to the owner it replaces.
//
// Formats: the predefined ones below, and names registered with RegisterClipboardFormat, which
// share the global atom table with registered window messages (0xC000 and up, case-blind).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_SYLK = 4, CF_DIF = 5,
                      CF_TIFF = 6, CF_OEMTEXT = 7, CF_DIB = 8, CF_PALETTE = 9;
// The first number of a registered format.
inline constexpr UINT kFirstRegisteredFormat = 0xC000;

// Any handle the clipboard holds: a global block, a bitmap or a palette (0: none, or a promise).
struct HANDLE {
    std::uint32_t value = 0;

    constexpr HANDLE() = default;
    constexpr explicit HANDLE(std::uint32_t v) : value(v) {}
    constexpr HANDLE(kernel::HGLOBAL h) : value(h.value) {}
    constexpr HANDLE(gdi::HBITMAP h) : value(h.value) {}
    constexpr HANDLE(gdi::HPALETTE h) : value(h.value) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr auto operator<=>(HANDLE, HANDLE) = default;
    kernel::HGLOBAL Global() const { return kernel::HGLOBAL{value}; }
    gdi::HBITMAP Bitmap() const { return gdi::HBITMAP{value}; }
    gdi::HPALETTE Palette() const { return gdi::HPALETTE{value}; }
};

// False while another window has it open.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Only while open: releases every format, tells the old owner (WM_DESTROYCLIPBOARD), and makes
// the opener the owner.
BOOL EmptyClipboard();
// While open, or from the owner rendering a promised format. A null data handle promises the
// format. Answers the handle (the clipboard now owns it), 0 on failure.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Only while open; a promised format is rendered first. The handle stays the clipboard's.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// Only while open: the format after previous (0: the first), 0 after the last.
UINT EnumClipboardFormats(UINT previous);
HWND GetClipboardOwner();
// The window that has the clipboard open (0: none).
HWND GetOpenClipboardWindow();
// 0 for an empty name.
UINT RegisterClipboardFormat(const char* name);
// Copies at most size - 1 bytes and a NUL; answers the bytes, 0 for a format not registered.
int GetClipboardFormatName(UINT format, char* buffer, int size);

// The 8-byte METAFILEPICT block: mapping mode, x and y extents (i16 each) and the metafile's
// 16-bit handle image.
struct METAFILEPICT {
    std::int16_t mm = 0;
    std::int16_t xExt = 0;
    std::int16_t yExt = 0;
    gdi::HMETAFILE hMF;
};
inline constexpr DWORD kMetaFilePictSize = 8;
// A new block holding the record (flags as for GlobalAlloc); 0 when none can be made.
kernel::HGLOBAL NewMetaFilePictBlock(const METAFILEPICT& pict, UINT flags);
// The record of a block, null when the block is too short or stale.
std::optional<METAFILEPICT> ReadMetaFilePictBlock(kernel::HGLOBAL block);

// Helpers on blocks for callers that move bytes: a new block holding the bytes (0 when none can
// be made) and the bytes of a block (empty for a stale one).
kernel::HGLOBAL NewGlobalBlock(std::span<const std::uint8_t> bytes, UINT flags);
std::vector<std::uint8_t> GlobalBlockBytes(kernel::HGLOBAL block);

// CF_TEXT for the window system's own controls: the text (without its NUL) in a new shareable
// block, put while the clipboard is open; and the text read up to its NUL or the block's end.
BOOL SetClipboardText(std::string_view text);
std::optional<std::string> GetClipboardText();

// Counts the changes of the contents (an emptying, a format put while open), so that a bridge
// to another clipboard sees when they changed.
std::uint32_t ClipboardChangeCount();

// The window manager's calls: a window being destroyed (before its WM_DESTROY) renders what it
// promised and stops owning or holding the clipboard; a reset empties it without messages.
void ClipboardWindowDestroying(HWND hwnd);
void ResetClipboard();

}  // namespace merok::user
