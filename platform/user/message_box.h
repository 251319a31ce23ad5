// Message boxes through one provider: a script in tests, a prompt on the terminal when a user
// sits at one, and otherwise (headless) the box's default button, the box written to standard
// error as "caption: text".
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace merok::user {

inline constexpr std::uint16_t MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002,
                               MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005,
                               MB_TYPEMASK = 0x000F, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200,
                               MB_DEFMASK = 0x0F00, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
// The icon of a box, and the sound of MessageBeep.
inline constexpr std::uint16_t MB_ICONHAND = 0x0010, MB_ICONSTOP = MB_ICONHAND,
                               MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
                               MB_ICONWARNING = MB_ICONEXCLAMATION, MB_ICONASTERISK = 0x0040,
                               MB_ICONINFORMATION = MB_ICONASTERISK, MB_ICONMASK = 0x00F0;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
                     IDNO = 7;

// owner (0 = none), text and caption (CP1252), style; answers the chosen button's identifier.
using MessageBoxProvider = std::function<int(std::uint16_t owner, std::string_view text,
                                             std::string_view caption, std::uint16_t style)>;

// Installs the provider; an empty one restores the default (terminal prompt or default button).
void SetMessageBoxProvider(MessageBoxProvider provider);

int MessageBox(std::uint16_t owner, const char* text, const char* caption, std::uint16_t style);
// Whether a provider is installed: a screen (or a test's desktop) shows boxes and dialogs.
bool HasMessageBoxProvider();

// The buttons of a box of the style, in order, with their labels ("&" before a mnemonic).
struct MessageBoxButton {
    int id;
    const char* label;
};
std::vector<MessageBoxButton> MessageBoxButtons(std::uint16_t style);

// The button that a box of the style answers without a user (its default button).
int DefaultMessageBoxAnswer(std::uint16_t style);

// Asks on a terminal: shows caption and text, lists the buttons and reads the first letter of
// one ("O", "C", "A", "R", "I", "Y", "N"); an empty line or the end of input takes the default.
int TerminalMessageBox(std::FILE* in, std::FILE* out, std::string_view text,
                       std::string_view caption, std::uint16_t style);

}  // namespace merok::user
