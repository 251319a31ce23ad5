// Opening and closing application windows, halting the application, letting messages through,
// help, and paths made from the product's directories.
#include <cstring>
#include <string>

#include "api/api_strings.h"
#include "platform/kernel/profile.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "qrlapi/qrlapi.h"

namespace {

using merok::api::Answer;

constexpr std::size_t kPathSize = 129;
constexpr std::size_t kTitleKept = 95;
// The limit starts the cutting and the kept length decides the result: 99 characters stay whole,
// while 100 become 95 plus "...", which is 98.
constexpr std::size_t kTitleLimit = 100;

// The directory of a base, without one trailing separator; empty when there is none.
std::string BaseDirectory(std::int16_t base) {
    // One byte more than the longest accepted path, and zeroed, so the strlen below finds an end.
    char buffer[kPathSize + 1] = {};
    std::uint16_t n = 0;
    switch (base) {
        case 0:
            n = merok::kernel::GetWindowsDirectory(buffer, sizeof buffer);
            // A count above 129 cannot have fitted in the buffer with its terminator, so it is
            // treated as no directory.
            if (n > kPathSize) n = 0;
            break;
        case 1: n = UtilGetProgramDirectory(buffer, sizeof buffer); break;
        case 2: n = UtilGetAuxDirectory(buffer, sizeof buffer); break;
        default: return {};
    }
    if (n == 0) return {};
    std::string dir(buffer, std::strlen(buffer));
    // ExpandedPath adds its own separator, so one at the end would be doubled. A directory that is
    // only a separator becomes empty and counts as none.
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

}  // namespace

namespace merok::api {

// Works on a copy, so the caller's title stays as it was; null gives an empty name.
std::string CutTitle(const char* title) {
    std::string t = title ? title : "";
    if (t.size() >= kTitleLimit) t.replace(kTitleKept, std::string::npos, "...");
    return t;
}

// Joins directory and name with one backslash, or answers the bare directory when the name is null
// or empty. An unknown base or a result that is too long gives an empty string, never a shortened
// path.
std::string ExpandedPath(std::int16_t base, const char* name) {
    std::string dir = BaseDirectory(base);
    if (dir.empty()) return {};
    if (name && *name) {
        if (dir.size() >= kPathSize) return {};
        dir += '\\';
        // The separator is already counted here and the 1 is for the terminator. A 10-character
        // directory is now 11, so a name may have up to 117 characters: 11 + 117 + 1 = 129.
        if (dir.size() + std::strlen(name) + 1 > kPathSize) return {};
        dir += name;
    }
    return dir;
}

}  // namespace merok::api

extern "C" {

// Opens a screen of the running application by its cut title and answers the opened screen's own
// name. The answer is empty for a modal open and for a failed one, and the same result pointer is
// returned in every case.
ScriptStringValue* _NCREATEWINDOW(const char* title, std::int16_t modal, std::uint16_t,
                                  std::uint32_t, std::uint32_t, ScriptStringValue* result) {
    ScreenRecord* running = APISCREEN();
    ApplicationRecord* application = running ? running->application : nullptr;
    const std::string name = merok::api::CutTitle(title);
    std::int16_t r = application ? ScreenOpenWindow(application, name.c_str()) : -1;
    // The lookup uses the cut name, the same text the open was given, and yields the stored
    // spelling of the name.
    const ScreenRecord* opened =
        r == 0 && modal == 0 ? ScreenFindByName(application, name.c_str()) : nullptr;
    // The result is filled before an error is reported, so it already holds a valid text while the
    // message is shown.
    Answer(running, opened ? opened->name.c_str() : "", result);
    if (r != 0 && r != kScreenOpenCancelled) {
        // -1 carries no reason of its own and becomes the general code; other failure codes go
        // into the message as they are.
        if (r == -1) r = kErrorWindowNotOpened;
        std::uint16_t answer = 0;
        LangReportError(nullptr, nullptr, 2, 0, 0, kLangFlagMessage, kMessageWindowNotOpened,
                        static_cast<std::uint16_t>(r), ScreenLastErrorText(), &answer);
    }
    return result;
}

// Answers 0 when the close was done or, for the main window, started, and -1 when there is nothing
// to close or something refuses it.
std::int16_t NCLOSE(const char* name) {
    UtilAppContext* context = UtilGetCurrentAppContext(0, 0);
    if (!context) context = UtilGetDefaultAppContext(0, 0);
    if (!context || !context->screen) return -1;
    ScreenRecord* main = context->screen;
    ScreenRecord* target =
        name && *name ? ScreenFindByName(main->application, name) : main;
    if (!target) return -1;
    const bool is_main = target == main;
    // Checked before the close queries, so a closing application or a screen with a running script
    // is refused without asking the scripts.
    if ((target->application && target->application->closing) || LangIsScreenBusy(target))
        return -1;
    if (!(is_main ? LangQueryCloseMain(target) : LangQueryCloseWindow(target))) return -1;
    // The main window closes through its queue once its runs have stopped; the screen module
    // marks it closing itself as its windows go (marked earlier, it would skip its teardown).
    if (is_main) {
        LangStopScreen(target);
        LangCloseMain(target);
        return 0;
    }
    // Other windows are closed within this call, so their failure can still be answered, unlike
    // that of the queued main close.
    return ScreenCloseWindow(target) == 0 ? 0 : -1;
}

// With no screen the application is null and is passed on as such; zero ends it through
// ApplTerminate and any other code goes to ApplHalt.
std::int16_t APIAPPLHALT(std::int16_t code) {
    const ScreenRecord* s = APISCREEN();
    ApplicationRecord* application = s ? s->application : nullptr;
    return code == 0 ? ApplTerminate(application) : ApplHalt(application, 0);
}

void NDOEVENTS() {
    namespace u = merok::user;
    u::MSG msg{};
    // Runs until the queue is empty, so messages posted by a handler during the loop are handled
    // as well. This is also where a main window close queued by NCLOSE gets done.
    while (u::PeekMessage(&msg, u::HWND{}, 0, 0, u::PM_REMOVE)) {
        u::TranslateMessage(&msg);
        u::DispatchMessage(&msg);
    }
}

void DISPLAYHELPONKEY(const char* file, const char* key) {
    const ScreenRecord* s = APISCREEN();
    // The last argument is a plain number, so the key travels as its address and has to stay valid
    // during the call. Null texts become empty ones, and without a screen the window is 0.
    HelpShowTopic(merok::user::HWND{s ? s->window : 0u}, file ? file : "", kHelpKey,
                  reinterpret_cast<std::uintptr_t>(key ? key : ""));
}

void DISPLAYHELPONID(const char* file, std::uint32_t context) {
    const ScreenRecord* s = APISCREEN();
    HelpShowTopic(merok::user::HWND{s ? s->window : 0u}, file ? file : "", kHelpContext, context);
}

ScriptStringValue* EXPANDPATH(std::int16_t base, const char* name, ScriptStringValue* result) {
    const ScreenRecord* running = UtilGetRunningScreen(0, 0);
    // With no script running no path is built; the answer is empty and is made for the screen
    // APISCREEN gives.
    if (!running) return Answer(APISCREEN(), "", result);
    return Answer(running, merok::api::ExpandedPath(base, name).c_str(), result);
}

std::int16_t JORDBGCTL(const char*) {
    // The text is ignored and the answer is 0 whatever it says.
    return 0;
}

void JORDBGOUT(std::int16_t, std::int16_t, const char*, const char*) {}

}  // extern "C"
