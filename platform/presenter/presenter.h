// The presenter: shows the window system's screen on an X display and gives the display's
// keyboard and mouse to the system's input queue.
//
// One X window shows the whole virtual desktop, pixel for pixel the raster the headless
// desktop renders (the window system's own frames, captions and menus included). Keys go
// through XKB: each key is the virtual key of its unshifted keysym, and the character the
// user's layout gives it (dead keys composed) reaches TranslateMessage as its CP1252 byte.
// Buttons 1 to 3 are the left, middle and right buttons, the wheel scrolls three lines of the
// window under the mouse that has a vertical scroll bar; mouse capture grabs the pointer; the
// window manager's close arrives as WM_CLOSE at the active window. What changed on the screen
// is pushed when the message loop finds nothing to do, through shared memory when the server
// offers it; the loop then waits on the X connection and the next timer. With `clipboard`, the
// system's clipboard text and pictures are offered on the X CLIPBOARD selection, and what
// another X client holds there is read when the system's clipboard has nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace merok::presenter {

struct Options {
    std::string display;        // empty: $DISPLAY
    int width = 0, height = 0;  // 0: the window system's screen size; else it becomes that
    std::string title = "Jor";
    bool shared_memory = true;  // push through MIT-SHM when the server offers it
    bool clipboard = true;      // bridge the clipboard to the X selections
};

// Opens the display and shows the desktop; false (nothing changed) when the display cannot be
// opened or does not show 24-bit true colour. Attaching again replaces the first.
bool Attach(const Options& options = {});
void Detach();
bool Attached();

// Whether programs show the desktop: $DISPLAY names a display and MEROK_PRESENTER is not
// "off". Read without the presenter loaded, so a program can leave it and X unloaded.
inline bool DisplayWanted() {
    const char* display = std::getenv("DISPLAY");
    const char* setting = std::getenv("MEROK_PRESENTER");
    return display && *display && !(setting && std::strcmp(setting, "off") == 0);
}

// For programs: attaches when DisplayWanted() and not `off`; the desktop's size from
// MEROK_DESKTOP_SIZE ("800x600") when set. Answers whether the desktop is now shown.
bool AttachIfDisplay(bool off = false, const std::string& title = "Jor");
// AttachIfDisplay for a program whose message boxes then come up as real dialogs on the shown
// desktop, where they would otherwise ask on the terminal. Answers whether it is shown.
bool AttachProgram(const std::string& title);

// AttachProgram for programs that load the presenter by name (see presenter_loader.h):
// nonzero when the desktop is shown.
inline constexpr const char* kAttachProgramSymbol = "MerokPresenterAttachProgram";

// Pushes what changed on the screen now (the message loop does it before it waits).
void Present();
// Waits until the server has done everything asked of it so far (other clients' input
// included) and takes the events it sent before: what tests call after a program typed.
void Synchronize();
// The X window (0: none), and whether pushes go through shared memory.
std::uint32_t WindowId();
bool UsingSharedMemory();

}  // namespace merok::presenter

extern "C" int MerokPresenterAttachProgram(const char* title);
