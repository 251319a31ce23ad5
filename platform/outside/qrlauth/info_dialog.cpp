// The Info dialog ("QLApplInfo") of a desktop icon's application: the file, when it was
// modified and its size, and the application header's title, description and main screen. OK
// writes a changed title or description back into the file (a locked application's are only
// shown) and gives the icon the new title.
#include <cstdio>
#include <string>

#include "platform/kernel/dos_file.h"
#include "platform/outside/desktop_icon.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/container_trap.h"

using merok::outside::AuthCalls;
namespace user = merok::user;
namespace dos = merok::kernel::dos;

namespace {

enum : int {
    kInfoPath = 401,
    kInfoModified = 403,
    kInfoSize = 404,
    kInfoTitle = 405,
    kInfoDescription = 406,
    kInfoIcon = 407,
    kInfoMainScreen = 408,
};

constexpr const char* kInfoProperty = "AuthApplInfo";
constexpr const char* kInfoCaption = "Application Info";

// What the dialog keeps while it runs: the icon, the header's texts as read, and whether they
// may be written back (read from an application that is not locked).
struct InfoState {
    DesktopIcon* icon = nullptr;
    std::string title;
    std::string description;
    bool writable = false;
};

struct HeaderTexts {
    std::string title;
    std::string main_screen;
    std::string description;
    bool locked = false;
};

std::string Take(char*& text) {
    std::string out = text ? text : "";
    UtilStringFree(&text);
    return out;
}

// The header of the application at path; false when it cannot be read.
bool ReadHeaderTexts(const std::string& path, HeaderTexts& out) {
    merok::host::ContainerTrap trap("info");
    ContainerHandle container = CONTAINEROPEN(path.c_str(), kContainerRead);
    if (!container) return false;
    ApplicationHeader header{};
    bool read = (ApplReadHeader(container, &header, nullptr) & 0xFF) && !trap.Raised();
    out.title = Take(header.title);
    out.main_screen = Take(header.main_screen);
    out.description = Take(header.description);
    out.locked = header.locked != 0;
    CONTAINERCLOSE(container, 0);
    return read && !trap.Raised();
}

// Writes title and description into the application's header, keeping its other fields.
bool WriteHeaderTexts(const std::string& path, const std::string& title, const std::string& description) {
    merok::host::ContainerTrap trap("info");
    ContainerHandle container = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    if (!container) return false;
    ApplicationHeader header{};
    bool written = false;
    if ((ApplReadHeader(container, &header, nullptr) & 0xFF) && !trap.Raised()) {
        UtilStringAssign(&header.title, title.c_str());
        UtilStringAssign(&header.description, description.c_str());
        written = (ApplWriteHeader(container, &header) & 0xFF) && !trap.Raised();
    }
    UtilStringFree(&header.title);
    UtilStringFree(&header.main_screen);
    UtilStringFree(&header.description);
    if (!written) {
        CONTAINERCLOSE(container, 1);
        return false;
    }
    return CONTAINERCLOSE(container, 0) != 0 && !trap.Raised();
}

// The file's modification time ("MM/DD/YYYY HH:MM") and size in bytes; empty when it cannot be
// opened.
void ShowFileFacts(user::HWND dialog, const std::string& path) {
    dos::OpenMode mode;
    mode.share = dos::Share::kDenyNone;
    std::uint16_t handle = 0;
    if (dos::Open(path, mode, handle) != dos::kOk) return;
    std::uint16_t date = 0, time = 0;
    std::uint64_t size = 0;
    char text[40];
    if (dos::GetFileTime(handle, date, time) == dos::kOk) {
        std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u", (date >> 5) & 0x0F, date & 0x1F,
                      1980u + (date >> 9), time >> 11, (time >> 5) & 0x3F);
        user::SetDlgItemText(dialog, kInfoModified, text);
    }
    if (dos::GetFileSize(handle, size) == dos::kOk) {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(size));
        user::SetDlgItemText(dialog, kInfoSize, text);
    }
    dos::Close(handle);
}

std::string EditText(user::HWND dialog, int id) {
    char text[1024] = "";
    user::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void OpenInfo(user::HWND dialog, DesktopIcon* icon) {
    auto* state = new InfoState;
    state->icon = icon;
    user::SetProp(dialog, kInfoProperty, reinterpret_cast<std::uintptr_t>(state));
    user::EnableWindow(user::GetDlgItem(dialog, kInfoIcon), merok::kernel::kFalse);
    if (!icon) return;
    AuthCalls().Add("AuthApplInfoDlgProc open " + icon->path);
    user::SetDlgItemText(dialog, kInfoPath, icon->path.c_str());
    ShowFileFacts(dialog, icon->path);
    HeaderTexts header;
    const bool read = ReadHeaderTexts(icon->path, header);
    state->title = header.title;
    state->description = header.description;
    state->writable = read && !header.locked;
    user::SetDlgItemText(dialog, kInfoTitle, header.title.c_str());
    user::SetDlgItemText(dialog, kInfoDescription, header.description.c_str());
    user::SetDlgItemText(dialog, kInfoMainScreen, header.main_screen.c_str());
    if (!state->writable) {
        user::SendDlgItemMessage(dialog, kInfoTitle, user::EM_SETREADONLY, merok::kernel::kTrue, 0);
        user::SendDlgItemMessage(dialog, kInfoDescription, user::EM_SETREADONLY, merok::kernel::kTrue, 0);
    }
}

// OK: a changed title or description written back; false when that failed (the user is told
// and the dialog stays).
bool AcceptInfo(user::HWND dialog, InfoState& state) {
    if (!state.writable || !state.icon) return true;
    const std::string title = EditText(dialog, kInfoTitle);
    const std::string description = EditText(dialog, kInfoDescription);
    if (title == state.title && description == state.description) return true;
    if (!WriteHeaderTexts(state.icon->path, title, description)) {
        user::MessageBox(user::HwndImage(dialog), "The application's information cannot be saved.",
                         kInfoCaption, user::MB_OK | user::MB_ICONEXCLAMATION);
        return false;
    }
    AuthCalls().Add("AuthApplInfoDlgProc saved " + state.icon->path);
    state.icon->title = title;
    return true;
}

}  // namespace

extern "C" {

user::BOOL AuthApplInfoDlgProc(user::HWND dialog, user::UINT message, user::WPARAM wParam,
                               user::LPARAM lParam) {
    auto* state = reinterpret_cast<InfoState*>(user::GetProp(dialog, kInfoProperty));
    switch (message) {
        case user::WM_INITDIALOG:
            OpenInfo(dialog, reinterpret_cast<DesktopIcon*>(lParam));
            return user::kTrue;
        case user::WM_COMMAND:
            if (wParam == user::IDOK && state) {
                if (AcceptInfo(dialog, *state)) user::EndDialog(dialog, user::IDOK);
                return user::kTrue;
            }
            if (wParam == user::IDCANCEL) {
                user::EndDialog(dialog, user::IDCANCEL);
                return user::kTrue;
            }
            return user::kFalse;
        case user::WM_DESTROY:
            delete reinterpret_cast<InfoState*>(user::RemoveProp(dialog, kInfoProperty));
            return user::kFalse;
        default:
            return user::kFalse;
    }
}

}  // extern "C"
