// The clipboard: one owner at a time between OpenClipboard and CloseClipboard, data by format.
// Data are byte strings (CF_TEXT: CP1252 text without its NUL).
#pragma once

#include <optional>
#include <string>

#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_OEMTEXT = 7;

// False while another window has it open.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Drops every format; the opener becomes the owner.
BOOL EmptyClipboard();
// Only while open.
BOOL SetClipboardData(UINT format, std::string data);
std::optional<std::string> GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

}  // namespace merok::user
