// The colour chooser and the custom colours in the product's INI file.
#include "qrlhost/color_chooser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/profile.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "qrlhost/font_dialog.h"

namespace {

constexpr const char* kSection = "CustomColors";
constexpr int kColorCount = 16;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr int kValueBuffer = 64;
// The help context while the chooser runs.
constexpr std::uint32_t kHelpContext = 8590;

const char* ProductIni() {
    return UtilGetAppGlobals()->product_ini;
}

// Keys run from RGB1 to RGB16, at most five characters and the terminator.
void KeyOf(int i, char (&key)[8]) {
    std::snprintf(key, sizeof key, "%s%d", "RGB", i);
}

// Three decimal numbers separated by blanks, tabs or commas; false when fewer are there.
bool ParseColor(const char* text, std::uint32_t& color) {
    unsigned parts[3];
    int found = 0;
    const char* p = text;
    // Stops at the first thing that is neither separator nor digit, so "10 -5 3" yields one number
    // and is rejected. Text after the third number is ignored.
    while (found < 3) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p < '0' || *p > '9') break;
        char* end = nullptr;
        parts[found++] = static_cast<unsigned>(std::strtoul(p, &end, 10));
        p = end;
    }
    if (found < 3) return false;
    // Red goes into the lowest byte: "255 128 0" becomes 0x000080FF. Each part keeps only its low
    // eight bits, so 256 counts as 0.
    color = (parts[0] & 0xFF) | ((parts[1] & 0xFF) << 8) | ((parts[2] & 0xFF) << 16);
    return true;
}

}  // namespace

extern "C" {

// The array must have room for 16 colours. Each entry is set to white first, so a missing INI
// file, an absent key or a malformed value leaves white there.
void LOADCUSTOMCOLORS(std::uint32_t* colors) {
    if (!colors) return;
    for (int i = 1; i <= kColorCount; ++i) {
        std::uint32_t& entry = colors[i - 1];
        entry = kWhite;
        if (!ProductIni()) continue;
        char key[8];
        KeyOf(i, key);
        char value[kValueBuffer] = {};
        merok::kernel::GetPrivateProfileString(kSection, key, "", value, sizeof value,
                                               ProductIni());
        std::uint32_t parsed;
        if (value[0] && ParseColor(value, parsed)) entry = parsed;
    }
}

// Writes the 16 colours in the form ParseColor reads back. The first failure shows one warning and
// ends the loop, so the user is not warned for each colour; entries written before it stay
// written.
void STORECUSTOMCOLORS(const std::uint32_t* colors) {
    if (!colors) return;
    for (int i = 1; i <= kColorCount; ++i) {
        const std::uint32_t c = colors[i - 1];
        char key[8], value[16];
        KeyOf(i, key);
        // The longest value, "255 255 255", takes 11 characters and fits the buffer.
        std::snprintf(value, sizeof value, "%d %d %d", static_cast<int>(c & 0xFF),
                      static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        if (ProductIni() &&
            merok::kernel::WritePrivateProfileString(kSection, key, value, ProductIni()))
            continue;
        char text[512];
        std::snprintf(text, sizeof text, "%s\n%s\n\n\t%s\n\n%s",
                      "Cannot save Custom Colors, because",
                      "Cannot write to INI file:", ProductIni() ? ProductIni() : "",
                      "File may be marked 'read only'");
        merok::user::MessageBox(0, text, "Warning", merok::user::MB_ICONWARNING);
        return;
    }
}

// Lets the help code attach to the dialog once it is initialised. Returning 0 leaves every message
// to the dialog's own handling.
merok::user::UINT CUSTCLRHOOKPROC(merok::user::HWND dialog, merok::user::UINT message,
                                  merok::user::WPARAM, merok::user::LPARAM) {
    const auto& help = merok::host::CurrentHelpCalls();
    if (message == merok::user::WM_INITDIALOG && help.hook_dialog) help.hook_dialog(dialog);
    return 0;
}

// Returns 1 and sets the colour only when the user confirms. After a cancel neither the caller's
// colour nor the INI file is touched.
std::int16_t WINCOLORSELECT(std::uint32_t initial, std::uint32_t* chosen) {
    namespace cd = merok::commdlg;
    if (!chosen) return 0;
    std::uint32_t custom[kColorCount];
    LOADCUSTOMCOLORS(custom);
    cd::CHOOSECOLOR cc;
    cc.hwndOwner = merok::user::HWND{UtilGetAppGlobals()->active_screen_window};
    cc.rgbResult = initial;
    // ChooseColor edits this array in place, so it must hold 16 entries and outlive the call.
    cc.lpCustColors = custom;
    cc.Flags = cd::CC_RGBINIT | cd::CC_ENABLEHOOK;
    cc.lpfnHook = CUSTCLRHOOKPROC;
    const auto& help = merok::host::CurrentHelpCalls();
    const std::uint32_t previous_help = help.set_context ? help.set_context(kHelpContext) : 0;
    const bool chosen_ok = cd::ChooseColor(&cc);
    // The previous help context is put back before the result is examined, so a cancelled dialog
    // restores it too.
    if (help.set_context) help.set_context(previous_help);
    if (!chosen_ok) return 0;
    // A failed save only warns the user; the chosen colour is still returned.
    STORECUSTOMCOLORS(custom);
    *chosen = cc.rgbResult;
    return 1;
}

}  // extern "C"
