// What the printer drivers and the spooler ask of the user, given to graphics when this
// module loads: the print-to-file dialog ("Print To File") for jobs whose port is "FILE:" or a
// device, the question whether an existing output file may be replaced, and the drivers'
// set-up prompt (orientation, paper size, colour) of ExtDeviceMode's DM_IN_PROMPT.
#include <string>

#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/spooler.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;

constexpr int kPathLimit = 260;
constexpr int kDriverDevice = 1088;
constexpr int kDriverColor = 1040;

// A dialog of this file: its record kept from WM_INITDIALOG on, Init filling the controls
// and OK ending the dialog when Ok accepts what they hold.
template <class T, void (*Init)(HWND, T&), bool (*Ok)(HWND, T&)>
BOOL RecordDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        KeepRecord(dlg, reinterpret_cast<void*>(lParam));
        Init(dlg, *reinterpret_cast<T*>(lParam));
        return kernel::kTrue;
    }
    auto* record = static_cast<T*>(RecordOf(dlg));
    if (message == WM_NCDESTROY) RemoveProp(dlg, "CommDlgRecord");
    if (!record || message != WM_COMMAND) return kernel::kFalse;
    const int id = static_cast<int>(wParam);
    if (id != IDOK && id != IDCANCEL) return kernel::kFalse;
    if (id == IDCANCEL || Ok(dlg, *record)) EndDialog(dlg, id == IDOK ? 1 : 0);
    return kernel::kTrue;
}

struct FileAsk {
    std::string path;
};

void InitFileAsk(HWND dlg, FileAsk&) {
    SendDlgItemMessage(dlg, kPrintFileName, EM_LIMITTEXT, kPathLimit - 1, 0);
}

// Nothing named keeps the dialog open.
bool FileAskOk(HWND dlg, FileAsk& ask) {
    char text[kPathLimit] = {};
    GetDlgItemText(dlg, kPrintFileName, text, sizeof text);
    std::string path = text;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    while (!path.empty() && path.front() == ' ') path.erase(path.begin());
    if (path.empty()) return false;
    ask.path = path;
    return true;
}

bool AskFile(const char*, std::string& path) {
    std::vector<std::uint8_t> bytes = DialogTemplateFor(false, false, 0, nullptr, "PrintToFile");
    if (bytes.empty()) return false;
    FileAsk ask;
    if (RunDialog(bytes, GetActiveWindow(), &RecordDialogProc<FileAsk, InitFileAsk, FileAskOk>,
                  reinterpret_cast<LPARAM>(&ask)) <= 0)
        return false;
    path = ask.path;
    return true;
}

bool ConfirmReplace(const char* path) {
    const std::string text = std::string(path) + " already exists.\nDo you want to replace it?";
    return MessageBox(HwndImage(GetActiveWindow()), text.c_str(), "Print To File",
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

struct Prompt {
    const char* device;
    gdi::DevMode* mode;
    std::vector<PaperChoice> papers;
};

void InitPrompt(HWND dlg, Prompt& p) {
    SetDlgItemText(dlg, kDriverDevice, p.device);
    ShowModeControls(dlg, *p.mode, p.papers);
    CheckDlgButton(dlg, kDriverColor, p.mode->color == gdi::DMCOLOR_COLOR ? 1 : 0);
}

bool PromptOk(HWND dlg, Prompt& p) {
    ReadModeControls(dlg, *p.mode, p.papers);
    p.mode->color =
        IsDlgButtonChecked(dlg, kDriverColor) ? gdi::DMCOLOR_COLOR : gdi::DMCOLOR_MONOCHROME;
    p.mode->fields |= gdi::DM_COLOR;
    return true;
}

bool DriverPrompt(WORD owner, const char* device, gdi::DevMode& mode) {
    std::vector<std::uint8_t> bytes = DialogTemplateFor(false, false, 0, nullptr, "DriverSetup");
    if (bytes.empty()) return false;
    Prompt p{device ? device : "", &mode, {}};
    for (const gdi::PaperInfo& paper : gdi::KnownPapers())
        if (paper.number != gdi::DMPAPER_USER) p.papers.push_back({paper.number, paper.name});
    return RunDialog(bytes, HwndFromImage(owner), &RecordDialogProc<Prompt, InitPrompt, PromptOk>,
                     reinterpret_cast<LPARAM>(&p)) > 0;
}

const bool kRegistered = [] {
    gdi::SetPrintFileCalls({&AskFile, &ConfirmReplace});
    gdi::SetDeviceModePrompt(&DriverPrompt);
    return true;
}();

}  // namespace
}  // namespace merok::commdlg
