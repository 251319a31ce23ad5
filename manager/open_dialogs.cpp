/*
 * Runs the common file dialog for two commands, opening an application and adding desktop icons,
 * each with its own template and hook. The command puts a FileDialogData on its stack and passes
 * it through lCustData; the hook keeps the dialog's record as a window property from WM_INITDIALOG
 * to WM_DESTROY and reaches the data through it. Choices are checked in the hook while the dialog
 * is still up, so a refused file leaves it open. Opening happens after the dialog has closed,
 * whereas icons are added from within the hook. The registered messages must be obtained before
 * the dialog runs.
 */
#include "manager/open_dialogs.h"

#include <cstring>
#include <string>
#include <utility>

#include "manager/application_link.h"
#include "manager/manager_commands.h"
#include "manager/manager_window.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dos_file.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/registered_messages.h"
#include "platform/user/window.h"

namespace merok::manager {

namespace {

using user::HWND;
namespace dos = kernel::dos;

// Buttons of the two templates.
enum : int { kFileNameEdit = commdlg::kFileNameEdit, kOpenRun = 501, kOpenAddIcon = 502, kAddAddIcon = 601 };

// What the dialogs' hooks share with their command while the dialog runs (the record's custom
// data): the manager record, the mode chosen (1 run, 2 design) and the modal state to leave.
struct FileDialogData {
    ManagerRecord* record = nullptr;
    std::uint16_t mode = kApplicationRun;
    // Whoever leaves the modal state also sets this to null, so it is left once for each time it
    // was entered.
    void* modal = nullptr;
};

constexpr const char* kDialogRecordProperty = "QLMgrFileDialog";

// The registered messages of the common dialogs, program-wide.
user::UINT g_file_ok = 0;
// Registered by the Open command alone. The hook tests it for zero before use, because an
// unregistered value would match message 0.
user::UINT g_share_violation = 0;

// The filter of the string: its last character separates the parts and becomes a NUL at each
// place (the text's own NUL ends the list).
std::string FilterOf(const std::string& text) {
    // The result contains NULs, so it must stay a std::string. For example "Jor|*.jor|" becomes
    // two parts each ended by a NUL, and the string's own terminator supplies the second NUL that
    // closes the list.
    std::string filter = text;
    if (filter.empty()) return filter;
    const char separator = filter.back();
    for (char& c : filter)
        if (c == separator) c = '\0';
    return filter;
}

// The common dialogs' record as both commands fill it.
struct FileDialogSetup {
    // ofn points into filter and file, so the setup must stay in place, neither copied nor moved,
    // until the dialog has returned.
    std::string filter;
    char file[260] = "";
    commdlg::OPENFILENAME ofn;

    FileDialogSetup(ManagerRecord& record, HWND window, FileDialogData& data, commdlg::HookProc hook,
                    const char* template_name)
        : filter(FilterOf(LoadText(record.instance, kMsgOpenFilter))) {
        ofn.hwndOwner = window;
        ofn.hInstance = record.instance;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = UtilGetWorkDirectory();
        // A file that does not exist passes these flags; the hooks turn it away through
        // CheckApplicationFile.
        ofn.Flags = commdlg::OFN_HIDEREADONLY | commdlg::OFN_ENABLEHOOK | commdlg::OFN_ENABLETEMPLATE |
                    commdlg::OFN_PATHMUSTEXIST;
        ofn.lpstrDefExt = "jor";
        ofn.lCustData = reinterpret_cast<kernel::LPARAM>(&data);
        ofn.lpfnHook = hook;
        ofn.lpTemplateName = template_name;
    }
};

commdlg::OPENFILENAME* RecordOfDialog(HWND dialog) {
    return reinterpret_cast<commdlg::OPENFILENAME*>(user::GetProp(dialog, kDialogRecordProperty));
}

// Null before WM_INITDIALOG has stored the property and after WM_DESTROY has removed it. The hooks
// then answer 0, which leaves such messages to the dialog.
FileDialogData* DataOfDialog(HWND dialog) {
    commdlg::OPENFILENAME* ofn = RecordOfDialog(dialog);
    return ofn ? reinterpret_cast<FileDialogData*>(ofn->lCustData) : nullptr;
}

// WM_INITDIALOG of both hooks: the record kept on the dialog, the whole file name selected and
// focused. Answers false: the focus is set.
kernel::UINT InitFileDialog(HWND dialog, kernel::LPARAM lParam) {
    user::SetProp(dialog, kDialogRecordProperty, static_cast<std::uintptr_t>(lParam));
    // Start and end travel packed in lParam; an end beyond the text selects up to its last
    // character.
    user::SendDlgItemMessage(dialog, kFileNameEdit, user::EM_SETSEL, 0, user::MAKELONG(0, 0xFFFF));
    user::SetFocus(user::GetDlgItem(dialog, kFileNameEdit));
    return 0;
}

const char* ChosenPath(kernel::LPARAM lParam) {
    const auto* ofn = reinterpret_cast<const commdlg::OPENFILENAME*>(lParam);
    return ofn && ofn->lpstrFile ? ofn->lpstrFile : "";
}

// Such a file skips check_design, since the command will bring the open application forward
// instead of opening it again.
bool OpenInDesign(ManagerRecord& record, const char* path) {
    const ApplicationRecord* open = Applications().find(&record, path, 0);
    return open && open->mode == kApplicationDesign;
}

// "commdlg_FileNameOK" of the Open dialog: true when the file is refused (the dialog stays).
bool RefuseOpenChoice(HWND dialog, FileDialogData& data, const char* path) {
    if (!CheckApplicationFile(dialog, path, 1)) return true;
    ManagerRecord& record = *data.record;
    bool agreed;
    if (data.mode == kApplicationRun)
        agreed = Applications().check_run(path, &record) != 0;
    else
        agreed = OpenInDesign(record, path) || Applications().check_design(path, &record) != 0;
    if (!agreed) {
        // The dialog stays open, and the mode may have been set by the Run button. Going back to
        // design makes a following plain OK mean design again.
        data.mode = kApplicationDesign;
        return true;
    }
    // Only design mode asks this further question, and a true answer refuses the file as well.
    return data.mode == kApplicationDesign && CheckNotLocked(dialog, path);
}

bool FileExists(const std::string& path) {
    dos::OpenMode mode;
    // Denies nothing to other users of the file. A file that cannot be opened counts as absent,
    // even if it is there.
    mode.share = dos::Share::kDenyNone;
    std::uint16_t handle = 0;
    if (dos::Open(path, mode, handle) != dos::kOk) return false;
    dos::Close(handle);
    return true;
}

// Runs the common dialog; the modal state is left here when the dialog never came up.
bool RunFileDialog(commdlg::OPENFILENAME& ofn, FileDialogData& data, HeapHandle heap) {
    data.modal = UtilEnterModal(heap);
    const bool chosen = commdlg::GetOpenFileName(&ofn) != 0;
    // The Open hook has normally left the state on WM_DESTROY and cleared the pointer, so nothing
    // happens here. The Add hook does not touch it, so for that dialog it is left at this point.
    if (data.modal) UtilLeaveModal(std::exchange(data.modal, nullptr));
    return chosen;
}

}  // namespace

// Reads the edit field, because the Add Icon button works while the dialog stays open and has not
// yet delivered a path. The answer is false only when FindIconByPath says no; an empty name or a
// refused file also gives true, so true does not mean that an icon was added.
bool AddIconFromDialog(HWND dialog, ManagerRecord& record, bool report) {
    char typed[260] = "";
    user::GetDlgItemText(dialog, kFileNameEdit, typed, sizeof typed);
    if (!*typed) return true;
    char directory[260] = "";
    char extension[260] = "";
    UtilSplitPath(typed, nullptr, 0, directory, sizeof directory, nullptr, 0, extension, sizeof extension);
    std::string path = typed;
    if (!*directory) {
        std::string current;
        dos::GetCurrentDirectory(0, current);
        path = (current.empty() || current.back() == '\\' ? current : current + "\\") + typed;
    }
    if (!*extension) {
        // JOR wins when both files exist. If neither does, the name stays without extension and
        // the check below reports it.
        if (FileExists(path + ".JOR"))
            path += ".JOR";
        else if (FileExists(path + ".JOL"))
            path += ".JOL";
    }
    if (!CheckApplicationFile(dialog, path.c_str(), 1)) return true;
    if (!FindIconByPath(record, record.window, path.c_str(), report)) return false;
    DesktopIcon* icon = AddDesktopIcon(record, record.window, path.c_str());
    if (icon) SelectIcon(record, icon);
    return true;
}

void OpenApplicationCommand(ManagerRecord& record, HWND window) {
    // The run mode given here does not last: the hook sets design on WM_INITDIALOG, so plain OK
    // opens in design and only the Run button asks for run.
    FileDialogData data{&record, kApplicationRun, nullptr};
    FileDialogSetup setup(record, window, data, QLMGRFILEOPENDLGPROC, "QLMgrFileOpen");
    // Registering the same string again gives the same number, so repeating this for each dialog
    // is harmless.
    g_file_ok = user::RegisterWindowMessage(commdlg::kFileOkString);
    g_share_violation = user::RegisterWindowMessage(commdlg::kShareViString);
    const std::uint32_t previous = HelpSetContext(kHelpOpenDialog);
    if (RunFileDialog(setup.ofn, data, record.heap)) {
        const char* path = setup.file;
        const ApplicationRecord* open = Applications().find(&record, path, 0);
        // An application already open in design is brought forward whichever button was used.
        if (open && open->mode == kApplicationDesign)
            BringApplicationForward(window, record, *open);
        else
            OpenApplication(record, path, nullptr, data.mode);
    }
    // Restored whether a file was chosen or the dialog was cancelled.
    HelpSetContext(previous);
}

void AddIconCommand(ManagerRecord& record, HWND window) {
    FileDialogData data{&record, kApplicationRun, nullptr};
    FileDialogSetup setup(record, window, data, QLMGRFILEADDDLGPROC, "QLMgrFileAdd");
    g_file_ok = user::RegisterWindowMessage(commdlg::kFileOkString);
    const std::uint32_t previous = HelpSetContext(kHelpAddIconDialog);
    // The result is not needed: the hook has added the icons by the time the dialog returns.
    RunFileDialog(setup.ofn, data, record.heap);
    HelpSetContext(previous);
}

}  // namespace merok::manager

using namespace merok;
using namespace merok::manager;

extern "C" {

kernel::UINT QLMGRFILEOPENDLGPROC(user::HWND dialog, kernel::UINT message, kernel::WPARAM wParam,
                                  kernel::LPARAM lParam) {
    if (message == user::WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const commdlg::OPENFILENAME*>(lParam);
        if (!ofn) return 1;
        if (auto* data = reinterpret_cast<FileDialogData*>(ofn->lCustData)) data->mode = kApplicationDesign;
        return InitFileDialog(dialog, lParam);
    }
    FileDialogData* data = DataOfDialog(dialog);
    if (!data) return 0;
    if (message == user::WM_COMMAND) {
        if (wParam == kOpenRun) {
            // Must be set before IDOK is sent, because the file check runs during that send and
            // reads the mode.
            data->mode = kApplicationRun;
            user::SendMessage(dialog, user::WM_COMMAND, user::IDOK,
                              user::CommandLParam(user::GetDlgItem(dialog, user::IDOK), user::BN_CLICKED));
            return 1;
        }
        if (wParam == kOpenAddIcon) {
            // Does not end the dialog, so several icons can be added in a row.
            AddIconFromDialog(dialog, *data->record, true);
            return 1;
        }
        return 0;
    }
    if (message == user::WM_DESTROY) {
        // Leaves the modal state while the dialog is being destroyed, before GetOpenFileName
        // returns to the command.
        if (data->modal) UtilLeaveModal(std::exchange(data->modal, nullptr));
        user::RemoveProp(dialog, kDialogRecordProperty);
        return 0;
    }
    // Answering 1 keeps the dialog open, 0 lets it close with the chosen path.
    if (message == g_file_ok && g_file_ok) return RefuseOpenChoice(dialog, *data, ChosenPath(lParam)) ? 1 : 0;
    // Lets a file in use by another program through instead of having the dialog reject it; the
    // checks on the chosen file then decide.
    if (message == g_share_violation && g_share_violation) return commdlg::OFN_SHAREFALLTHROUGH;
    return 0;
}

kernel::UINT QLMGRFILEADDDLGPROC(user::HWND dialog, kernel::UINT message, kernel::WPARAM wParam,
                                 kernel::LPARAM lParam) {
    // Without a record there is nothing to keep, and 1 leaves setting the focus to the dialog.
    if (message == user::WM_INITDIALOG) return lParam ? InitFileDialog(dialog, lParam) : 1;
    FileDialogData* data = DataOfDialog(dialog);
    if (!data) return 0;
    if (message == user::WM_COMMAND && wParam == kAddAddIcon) {
        AddIconFromDialog(dialog, *data->record, true);
        return 1;
    }
    if (message == user::WM_DESTROY) {
        user::RemoveProp(dialog, kDialogRecordProperty);
        return 0;
    }
    if (message == g_file_ok && g_file_ok) {
        // An invalid file is reported here and keeps the dialog open. Once it passes, the dialog
        // closes whatever AddIconFromDialog answers.
        if (!CheckApplicationFile(dialog, ChosenPath(lParam), 1)) return 1;
        AddIconFromDialog(dialog, *data->record, false);
        return 0;
    }
    return 0;
}

}  // extern "C"
