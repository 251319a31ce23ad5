// What the common dialogs share (not part of the interface).
#pragma once

#include <span>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/user/dialog.h"

namespace merok::commdlg {

void SetError(DWORD error);

// The template a dialog runs with: the caller's (a named resource of its instance, or the
// bytes of a global block whose 16-bit image is given as the instance) or the standard one; empty
// with the error set when it cannot be had.
std::vector<std::uint8_t> DialogTemplateFor(bool by_name, bool by_handle, HINSTANCE instance,
                                            const char* name, const char* standard);

// Runs a modal dialog over the template; the procedure gets WM_INITDIALOG with init.
int RunDialog(std::span<const std::uint8_t> bytes, HWND owner, user::DLGPROC proc, LPARAM init);

// A colour as hue (0 to kHlsMax - 1), luminosity and saturation (0 to kHlsMax); a grey has
// saturation 0 and the hue two thirds round.
struct Hls {
    int hue = 0;
    int lum = 0;
    int sat = 0;
};
Hls RgbToHls(COLORREF colour);
COLORREF HlsToRgb(Hls hls);

// The record of a running dialog, kept on its window.
void KeepRecord(HWND dialog, void* record);
void* RecordOf(HWND dialog);

}  // namespace merok::commdlg
