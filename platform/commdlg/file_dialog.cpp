// The Open and Save As dialogs over the DOS file layer: the file list of the directory by the
// chosen filter, the directory tree, the drives, and the checks on the name chosen.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg_internal.h"
#include "platform/kernel/dos_file.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/registered_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;  // the window system's messages, codes and calls

namespace dos = kernel::dos;
using user::SendDlgItemMessage;

// The state of one run of the dialog. Run keeps it on its stack and passes its address through
// RunDialog; OnInit sets the starting directory and pattern, Fill lists whatever dir and pattern
// hold, and OnOk writes the result through ofn, which stays the caller's.
struct FileDialog {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    // ChangeTo leaves a root with its backslash ("C:\") and other directories without one, the
    // form that Fill takes apart.
    std::string dir;                                           // "C:\DIR"
    std::vector<std::pair<std::string, std::string>> filters;  // text, patterns
    // One pattern or several with ";" between them. It comes from the chosen filter, from a
    // wildcard in the caller's file name, or from one typed by the user.
    std::string pattern;
    // Entry i belongs to list item i, so the list must keep the order in which Fill adds its
    // items.
    std::vector<std::string> dir_paths;  // the directory list's items as paths
    // Set by OnOk alone. Run asks for it besides a positive result, so a dialog ended in some
    // other way does not count as a file chosen.
    bool chosen = false;
};

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // characters above 127 have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Puts exactly one separator after a root or a plain directory: "C:\" and "A.TXT" give "C:\A.TXT",
// "C:\DIR" gives "C:\DIR\A.TXT". The directory must not be empty, as its last character is read.
std::string Join(const std::string& dir, const std::string& name) {
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// A filter of "Text\0*.TXT\0All\0*.*\0\0" gives the pairs (Text, *.TXT) and (All, *.*). A null
// pointer gives an empty list.
std::vector<std::pair<std::string, std::string>> ParseFilters(const char* filter) {
    std::vector<std::pair<std::string, std::string>> out;
    // Pairs of texts, each ended by a NUL, the list by an empty text.
    for (const char* p = filter; p && *p;) {
        std::string text = p;
        p += text.size() + 1;
        // A text with no patterns after it ends the list and is dropped, so each pair kept has
        // patterns that are not empty.
        if (!*p) break;
        std::string patterns = p;
        p += patterns.size() + 1;
        out.emplace_back(text, patterns);
    }
    return out;
}

// The system gives the same number to everyone who registers the same name, which is how a hook or
// an owner window recognises these messages.
UINT Registered(const char* name) {
    return user::RegisterWindowMessage(name);
}

// Returns 0 when no hook is in force, which the callers read as "not handled". SharingAgrees reads
// the same 0 as a wish for the standard warning.
UINT CallHook(HWND dlg, const FileDialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(d.ofn->Flags & OFN_ENABLEHOOK) || !d.ofn->lpfnHook) return 0;
    return d.ofn->lpfnHook(dlg, message, wParam, lParam);
}

// The files of the directory matching the filter's patterns (";" between them), and the
// directory tree: the drive's root, each directory down to this one, then its subdirectories.
// The directory listed becomes the current drive and directory, as while the user moves about
// in the dialog a name typed without a directory means the directory shown.
void Fill(HWND dlg, FileDialog& d) {
    // The drive follows only when the directory could be entered. Drives count from 1 for A, so
    // "C:\DIR" gives 'C' - 'A' + 1 = 3.
    if (dos::ChangeDirectory(d.dir) == dos::kOk)
        dos::SetDefaultDrive(std::toupper(static_cast<unsigned char>(d.dir[0])) - 'A' + 1);
    // Redrawing is off while the list is emptied and filled, so the user does not see it grow item
    // by item.
    SendDlgItemMessage(dlg, kFileList, WM_SETREDRAW, kernel::kFalse, 0);
    SendDlgItemMessage(dlg, kFileList, LB_RESETCONTENT, 0, 0);
    std::string patterns = d.pattern.empty() ? "*.*" : d.pattern;
    std::size_t at = 0;
    // For "*.TXT;*.INI" the first piece ends at 5 and the next starts at 6; that one ends at 11,
    // the length, and at becomes 12, which stops the loop. Moving at before the test for an empty
    // piece keeps ";;" from looping for ever.
    while (at <= patterns.size()) {
        std::size_t end = patterns.find(';', at);
        if (end == std::string::npos) end = patterns.size();
        std::string one = patterns.substr(at, end - at);
        at = end + 1;
        if (one.empty()) continue;
        dos::FindState find;
        dos::FindEntry e;
        // Attribute 0 asks for ordinary files; the subdirectories are searched for separately
        // further down.
        for (std::uint16_t r = find.First(Join(d.dir, one), 0, e); r == dos::kOk;
             r = find.Next(e)) {
            std::string name = Lower(e.name);
            // A file may match more than one pattern, as A.TXT does with "*.TXT;A*.*", so it is
            // added only when the list does not hold it yet. A negative answer means not found.
            if (SendDlgItemMessage(dlg, kFileList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(name.c_str())) < 0)
                SendDlgItemMessage(dlg, kFileList, LB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    SendDlgItemMessage(dlg, kFileList, WM_SETREDRAW, kernel::kTrue, 0);

    SendDlgItemMessage(dlg, kDirectoryList, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> parts;
    // Takes the drive, colon and backslash, so d.dir must already have at least these three
    // characters.
    std::string root = d.dir.substr(0, 3);
    // Cuts the rest at the backslashes: "C:\WIN\SYS" gives "WIN" from 3 to 6 and "SYS" from 7 to
    // 10. For a root the loop does not run and parts stays empty.
    for (std::size_t i = 3; i < d.dir.size();) {
        std::size_t end = d.dir.find('\\', i);
        if (end == std::string::npos) end = d.dir.size();
        parts.push_back(d.dir.substr(i, end - i));
        i = end + 1;
    }
    d.dir_paths.clear();
    // Adds to the list and to dir_paths together. An item added to one without the other would
    // make a double-click open the wrong directory.
    auto add = [&](const std::string& text, const std::string& path) {
        SendDlgItemMessage(dlg, kDirectoryList, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(text.c_str()));
        d.dir_paths.push_back(path);
    };
    std::string path = root;
    add(Lower(root), path);
    for (const std::string& part : parts) {
        path = Join(path, part);
        add(Lower(part), path);
    }
    // The last item so far is the directory shown. This has to come before the subdirectories are
    // added, or the last of them would be selected instead.
    SendDlgItemMessage(dlg, kDirectoryList, LB_SETCURSEL, d.dir_paths.size() - 1, 0);
    dos::FindState find;
    dos::FindEntry e;
    std::vector<std::string> subdirs;
    // A DOS search with the directory attribute returns ordinary files as well, so the attribute
    // of each entry is tested again. The entries "." and ".." are left out because the parents are
    // already listed above.
    for (std::uint16_t r = find.First(Join(d.dir, "*.*"), dos::kAttrDirectory, e); r == dos::kOk;
         r = find.Next(e))
        if ((e.attr & dos::kAttrDirectory) && e.name != "." && e.name != "..")
            subdirs.push_back(Lower(e.name));
    // The search gives entries in the order of the disk, so they are collected and sorted before
    // they reach the list.
    std::sort(subdirs.begin(), subdirs.end());
    for (const std::string& sub : subdirs) add(sub, Join(d.dir, sub));
    user::SetDlgItemText(dlg, kFileCurrentDirectory, Lower(d.dir).c_str());
}

// Moves to a directory (absolute, or relative to the dialog's); false when it is none.
bool ChangeTo(HWND dlg, FileDialog& d, const std::string& path) {
    // A colon in second place marks a path with its own drive, which is taken as it stands; "SUB"
    // in "C:\DIR" becomes "C:\DIR\SUB".
    std::string target = path.size() >= 2 && path[1] == ':' ? path : Join(d.dir, path);
    dos::HostPath hp;
    // Resolving can succeed for a name that is not on the disk, so existence is a test of its own.
    if (dos::Resolve(target, hp) != dos::kOk || !hp.exists) return false;
    std::uint16_t attr = 0;
    // A root has no directory entry to read attributes from, so it is accepted without asking. A
    // file fails here, and OnOk relies on that to tell a file name from a directory.
    if (!hp.is_root &&
        (dos::GetAttributes(hp.dos, attr) != dos::kOk || !(attr & dos::kAttrDirectory)))
        return false;
    // Reached only after the checks, so a path that fails them leaves the directory and the lists
    // as they were.
    d.dir = hp.dos;
    // Restores the form the rest of the code expects: "C:" becomes "C:\", "C:\WIN\" becomes
    // "C:\WIN", and "C:\" stays.
    if (d.dir.size() == 2) d.dir += '\\';
    if (d.dir.size() > 3 && d.dir.back() == '\\') d.dir.pop_back();
    Fill(dlg, d);
    return true;
}

// Runs once, from OnInit. Drive 3 becomes the text "c:", whose first letter FileProc later turns
// back into the number 3.
void FillDrives(HWND dlg, const FileDialog& d) {
    for (int drive = 1; drive <= 26; ++drive) {
        if (!dos::IsDriveMapped(drive)) continue;
        std::string text = std::string(1, static_cast<char>('a' + drive - 1)) + ":";
        SendDlgItemMessage(dlg, kDriveCombo, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Both sides are lower case with a colon, so the text matches the item added above.
    std::string current = Lower(d.dir.substr(0, 2));
    SendDlgItemMessage(dlg, kDriveCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(current.c_str()));
}

// Tells whether the user pressed the button given as yes. The box takes the dialog's own title as
// its caption, so a title set by the caller shows there too. With MB_OK the callers ignore the
// answer.
bool Ask(HWND dlg, const std::string& text, std::uint16_t style, int yes) {
    char caption[64];
    user::GetWindowText(dlg, caption, sizeof caption);
    return user::MessageBox(user::HwndImage(dlg), text.c_str(), caption, style) == yes;
}

// An existing file that another program holds open with a share mode that refuses readers:
// unless the caller is share aware, the hook is asked (the standard warning, a silent refusal,
// or the name taken all the same).
bool SharingAgrees(HWND dlg, const FileDialog& d, const std::string& full,
                   const std::string& shown) {
    // A share aware caller deals with sharing itself, so the file is not even opened here.
    if (d.ofn->Flags & OFN_SHAREAWARE) return true;
    std::uint16_t handle = 0;
    dos::OpenMode mode;
    // The trial open denies nothing to others, and the file is closed at once; only the result
    // code matters.
    mode.share = dos::Share::kDenyNone;
    std::uint16_t r = dos::Open(full, mode, handle);
    if (r == dos::kOk) dos::Close(handle);
    // Other failures to open are no reason to refuse the name here.
    if (r != dos::kSharingViolation) return true;
    // The hook gets the full path in lParam. Without a hook the answer is 0, which leads to the
    // warning below.
    UINT answer =
        CallHook(dlg, d, Registered(kShareViString), 0, reinterpret_cast<LPARAM>(full.c_str()));
    if (answer == OFN_SHAREFALLTHROUGH) return true;
    if (answer != OFN_SHARENOWARN)
        Ask(dlg,
            shown +
                "\nThis file is already in use.\nSelect a new name or close the file in use "
                "by another application.",
            user::MB_OK, user::IDOK);
    return false;
}

// OK: a pattern becomes the filter, a directory is entered, a file name is checked and, if
// the hook agrees, written to the record.
void OnOk(HWND dlg, FileDialog& d) {
    char typed[260];
    user::GetDlgItemText(dlg, kFileNameEdit, typed, sizeof typed);
    std::string name = typed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // An empty name does nothing and leaves the dialog open.
    if (name.empty()) return;
    if (HasWildcard(name)) {
        // "C:\WIN\*.INI" has its last separator at 6: the dialog moves to "C:\WIN\" and "*.INI"
        // remains as the pattern. With "C:*.INI" the colon is the separator. When the directory
        // cannot be entered, the pattern stays as it was.
        std::size_t slash = name.find_last_of("\\:");
        if (slash != std::string::npos) {
            if (!ChangeTo(dlg, d, name.substr(0, slash + 1))) return;
            name = name.substr(slash + 1);
        }
        d.pattern = name;
        // ChangeTo has already listed the new directory, but by the old pattern, so the list is
        // filled again.
        Fill(dlg, d);
        user::SetDlgItemText(dlg, kFileNameEdit, name.c_str());
        return;
    }
    // A directory is tried before a file. On success the name field goes back to the pattern,
    // ready for the next choice.
    if (ChangeTo(dlg, d, name)) {
        user::SetDlgItemText(dlg, kFileNameEdit, d.pattern.c_str());
        return;
    }
    std::string full = name.size() >= 2 && name[1] == ':' ? name : Join(d.dir, name);
    // Without a backslash, as in "C:A.TXT", find_last_of gives npos, and adding 1 wraps to 0, so
    // the search starts at the beginning.
    std::size_t base = full.find_last_of('\\') + 1;
    // The default extension is added only when the name has no dot after its last backslash: with
    // "TXT", "REPORT" becomes "REPORT.TXT", while "REPORT." stays. Dots in directory names do not
    // count.
    if (full.find('.', base) == std::string::npos && d.ofn->lpstrDefExt && *d.ofn->lpstrDefExt)
        full += std::string(".") + d.ofn->lpstrDefExt;
    dos::HostPath hp;
    std::uint16_t r = dos::Resolve(full, hp);
    std::string shown = Lower(full);
    if (r != dos::kOk) {
        // With OFN_NOVALIDATE a name that does not resolve goes on as typed.
        if (!(d.ofn->Flags & OFN_NOVALIDATE)) {
            Ask(dlg, shown + "\nPath does not exist.\nPlease verify the correct path was given.",
                user::MB_OK, user::IDOK);
            return;
        }
    } else {
        // From here on the resolved DOS path is used, both in the messages and in what the caller
        // receives.
        full = hp.dos;
        shown = Lower(full);
    }
    if (!hp.exists && (d.ofn->Flags & OFN_FILEMUSTEXIST)) {
        Ask(dlg, shown + "\nFile not found.\nPlease verify the correct filename was given.",
            user::MB_OK, user::IDOK);
        return;
    }
    // Answering No returns to the dialog, so another name can be typed.
    if (!hp.exists && (d.ofn->Flags & OFN_CREATEPROMPT) &&
        !Ask(dlg, shown + "\nThis file does not exist.\nCreate the file?", user::MB_YESNO,
             user::IDYES))
        return;
    // Comes before the read-only and overwrite checks, so the user is not asked about replacing a
    // file that is refused for being in use.
    if (hp.exists && !SharingAgrees(dlg, d, full, shown)) return;
    std::uint16_t attr = 0;
    if (hp.exists && (d.ofn->Flags & OFN_NOREADONLYRETURN) &&
        dos::GetAttributes(full, attr) == dos::kOk && (attr & dos::kAttrReadOnly)) {
        Ask(dlg, shown + "\nThis file exists and is read-only.\nUse a different filename.",
            user::MB_OK, user::IDOK);
        return;
    }
    if (hp.exists && d.save && (d.ofn->Flags & OFN_OVERWRITEPROMPT) &&
        !Ask(dlg, shown + " already exists.\nDo you want to replace it?", user::MB_YESNO,
             user::IDYES))
        return;
    // Worked out from the final path. In "C:\DIR\A.TXT" the last backslash is at 6, so the name
    // starts at 7, the dot is at 8 and the extension starts at 9.
    std::size_t offset = full.find_last_of('\\') + 1;
    std::size_t dot = full.find('.', offset);
    std::string title = full.substr(offset);
    if (d.ofn->lpstrFile && d.ofn->nMaxFile > 0) {
        // The terminating NUL counts: a path of 12 characters needs 13 bytes.
        if (full.size() + 1 > d.ofn->nMaxFile) {
            // Too small: the first two bytes tell the size it needs.
            if (d.ofn->nMaxFile >= 2) {
                // Low byte first: a need of 300, 0x012C, is stored as 0x2C and then 0x01.
                auto need = static_cast<WORD>(full.size() + 1);
                d.ofn->lpstrFile[0] = static_cast<char>(need & 0xFF);
                d.ofn->lpstrFile[1] = static_cast<char>(need >> 8);
            }
            SetError(FNERR_BUFFERTOOSMALL);
            // Ending with 0 makes the call return false, and the error set above tells this apart
            // from Cancel.
            user::EndDialog(dlg, 0);
            return;
        }
    }
    // The record is filled before the hook is asked, because the hook is given this same record to
    // judge the name by.
    OPENFILENAME& ofn = *d.ofn;
    ofn.nFileOffset = static_cast<WORD>(offset);
    // Without a dot the extension offset is the length of the path and so points at the
    // terminating NUL.
    ofn.nFileExtension = static_cast<WORD>(dot == std::string::npos ? full.size() : dot + 1);
    // With the check box hidden the user could not answer, so the caller's OFN_READONLY is left as
    // it came.
    if (user::IsWindowVisible(user::GetDlgItem(dlg, kFileReadOnlyCheck))) {
        if (user::IsDlgButtonChecked(dlg, kFileReadOnlyCheck))
            ofn.Flags |= OFN_READONLY;
        else
            ofn.Flags &= ~OFN_READONLY;
    }
    // Compared without regard to case, so "a.txt" agrees with "TXT" while "A.INI" does not. A name
    // without a dot is not marked as different.
    if (ofn.lpstrDefExt && dot != std::string::npos &&
        Lower(full.substr(dot + 1)) != Lower(ofn.lpstrDefExt))
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    // The path fits: the length was checked above, and Run refuses a null or zero-sized buffer
    // before the dialog opens.
    std::snprintf(ofn.lpstrFile, ofn.nMaxFile, "%s", full.c_str());
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle)
        std::snprintf(ofn.lpstrFileTitle, ofn.nMaxFileTitle, "%s", title.c_str());
    // The record counts filters from 1 and the combo from 0. With nothing selected the combo
    // answers -1, which gives 0.
    ofn.nFilterIndex =
        static_cast<DWORD>(SendDlgItemMessage(dlg, kFileTypeCombo, CB_GETCURSEL, 0, 0) + 1);
    // The hook may refuse the name: the dialog then stays.
    if (CallHook(dlg, d, Registered(kFileOkString), 0, reinterpret_cast<LPARAM>(d.ofn))) return;
    d.chosen = true;
    user::EndDialog(dlg, 1);
}

// Settles the pattern and the directory first, since Fill lists by both, and only then fills the
// lists and the name field.
void OnInit(HWND dlg, FileDialog& d) {
    OPENFILENAME& ofn = *d.ofn;
    if (ofn.lpstrTitle)
        user::SetWindowText(dlg, ofn.lpstrTitle);
    else if (d.save)
        user::SetWindowText(dlg, "Save As");
    d.filters = ParseFilters(ofn.lpstrFilter);
    // Items are added in the order of d.filters, because a selection is later used as an index
    // into it.
    for (const auto& f : d.filters)
        SendDlgItemMessage(dlg, kFileTypeCombo, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(f.first.c_str()));
    // The caller counts from 1, and 0 is taken as the first filter. An index past the end selects
    // nothing, and the pattern falls back to "*.*".
    std::size_t index = ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0;
    if (index < d.filters.size()) {
        SendDlgItemMessage(dlg, kFileTypeCombo, CB_SETCURSEL, index, 0);
        d.pattern = d.filters[index].second;
    }
    std::string first = ofn.lpstrFile ? ofn.lpstrFile : "";
    // A wildcard in the caller's file name outranks the pattern of the chosen filter.
    if (HasWildcard(first)) d.pattern = first;
    if (d.pattern.empty()) d.pattern = "*.*";
    // Drive 0 stands for the current drive in DOS calls. An initial directory that does not
    // resolve or exist leaves this one in use.
    dos::GetCurrentDirectory(0, d.dir);
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        dos::HostPath hp;
        if (dos::Resolve(ofn.lpstrInitialDir, hp) == dos::kOk && hp.exists) d.dir = hp.dos;
    }
    // Fill takes the first three characters as the root, so a bare "C:" needs its backslash.
    if (d.dir.size() == 2) d.dir += '\\';
    Fill(dlg, d);
    FillDrives(dlg, d);
    // The field starts with the caller's file name when that is a plain one, and otherwise with
    // the pattern in force.
    user::SetDlgItemText(dlg, kFileNameEdit,
                         HasWildcard(first) || first.empty() ? d.pattern.c_str() : first.c_str());
    if (ofn.Flags & OFN_HIDEREADONLY)
        user::ShowWindow(user::GetDlgItem(dlg, kFileReadOnlyCheck), user::SW_HIDE);
    user::CheckDlgButton(dlg, kFileReadOnlyCheck, (ofn.Flags & OFN_READONLY) ? 1 : 0);
    if (!(ofn.Flags & OFN_SHOWHELP))
        user::ShowWindow(user::GetDlgItem(dlg, kFileHelpButton), user::SW_HIDE);
}

// The order matters: WM_INITDIALOG stores the record, messages before it go unhandled, and from
// then on the hook sees a message first and ends its handling by answering non-zero.
BOOL FileProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = static_cast<FileDialog*>(RecordOf(dlg));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<FileDialog*>(lParam);
        KeepRecord(dlg, d);
        OnInit(dlg, *d);
        // The hook is called after the controls are filled, so it can change them, and it gets the
        // caller's record in lParam. Its answer becomes the dialog's, which decides whether the
        // default focus is set.
        if (d->ofn->Flags & OFN_ENABLEHOOK)
            return CallHook(dlg, *d, message, wParam, reinterpret_cast<LPARAM>(d->ofn))
                       ? kernel::kTrue
                       : kernel::kFalse;
        return kernel::kTrue;
    }
    if (!d) return kernel::kFalse;
    if (CallHook(dlg, *d, message, wParam, lParam)) return kernel::kTrue;
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the last message a window gets, so the property is not needed after it.
        user::RemoveProp(dlg, "CommDlgRecord");
        return kernel::kFalse;
    }
    if (message != WM_COMMAND) return kernel::kFalse;
    // WM_COMMAND has the 16-bit layout here: the control's number in wParam and the notification
    // code in the high word of lParam.
    WORD code = HIWORD(static_cast<std::uint64_t>(lParam));
    switch (static_cast<int>(wParam)) {
        case user::IDOK:
            OnOk(dlg, *d);
            return kernel::kTrue;
        case user::IDCANCEL:
            user::EndDialog(dlg, 0);
            return kernel::kTrue;
        case kFileHelpButton:
            // Help is the owner's work: it receives the registered message with the record.
            // Without an owner the button does nothing.
            if (d->ofn->hwndOwner)
                user::SendMessage(d->ofn->hwndOwner, Registered(kHelpMsgString), 0,
                                  reinterpret_cast<LPARAM>(d->ofn));
            return kernel::kTrue;
        case kFileList:
            if (code == LBN_SELCHANGE) {
                LRESULT sel = SendDlgItemMessage(dlg, kFileList, LB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    char name[260];
                    SendDlgItemMessage(dlg, kFileList, LB_GETTEXT, static_cast<WPARAM>(sel),
                                       reinterpret_cast<LPARAM>(name));
                    // The selected name goes into the name field, and that is where OnOk reads it.
                    // A double-click therefore works because its first click has already selected
                    // the file.
                    user::SetDlgItemText(dlg, kFileNameEdit, name);
                }
                // The hook is told after the field has changed, with the item's index in the low
                // word and the kind of change in the high one.
                CallHook(dlg, *d, Registered(kLbSelChString), kFileList,
                         MAKELONG(static_cast<WORD>(sel), CD_LBSELCHANGE));
            } else if (code == LBN_DBLCLK) {
                OnOk(dlg, *d);
            }
            return kernel::kTrue;
        case kDirectoryList:
            if (code == LBN_DBLCLK) {
                LRESULT sel = SendDlgItemMessage(dlg, kDirectoryList, LB_GETCURSEL, 0, 0);
                if (sel < 0) return kernel::kTrue;
                if (static_cast<std::size_t>(sel) >= d->dir_paths.size()) return kernel::kTrue;
                // Copied out of dir_paths because ChangeTo ends in Fill, which clears that vector.
                std::string path = d->dir_paths[static_cast<std::size_t>(sel)];
                ChangeTo(dlg, *d, path);
            }
            return kernel::kTrue;
        case kFileTypeCombo:
            if (code == CBN_SELCHANGE) {
                LRESULT sel = SendDlgItemMessage(dlg, kFileTypeCombo, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<std::size_t>(sel) < d->filters.size()) {
                    d->pattern = d->filters[static_cast<std::size_t>(sel)].second;
                    Fill(dlg, *d);
                    // Shows the new pattern, so that OK pressed now lists by it again and takes no
                    // file.
                    user::SetDlgItemText(dlg, kFileNameEdit, d->pattern.c_str());
                }
            }
            return kernel::kTrue;
        case kDriveCombo:
            if (code == CBN_SELCHANGE) {
                char drive[8];
                LRESULT sel = SendDlgItemMessage(dlg, kDriveCombo, CB_GETCURSEL, 0, 0);
                if (sel < 0) return kernel::kTrue;
                SendDlgItemMessage(dlg, kDriveCombo, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                                   reinterpret_cast<LPARAM>(drive));
                std::string cwd;
                // DOS keeps a current directory for each drive, so choosing a drive leads to where
                // that drive was last. When it cannot be read, the dialog stays in its directory.
                if (dos::GetCurrentDirectory(
                        std::toupper(static_cast<unsigned char>(drive[0])) - 'A' + 1, cwd) ==
                    dos::kOk)
                    ChangeTo(dlg, *d, cwd);
            }
            return kernel::kTrue;
        default:
            return kernel::kFalse;
    }
}

BOOL Run(OPENFILENAME* ofn, bool save) {
    // Cleared first, so that a false return with error 0 can be told from a failure.
    SetError(0);
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        SetError(CDERR_STRUCTSIZE);
        return kernel::kFalse;
    }
    // A hook promised by the flags but not given is refused before a window is made.
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetError(FNERR_INVALIDFILENAME);
        return kernel::kFalse;
    }
    std::vector<std::uint8_t> bytes =
        DialogTemplateFor(ofn->Flags & OFN_ENABLETEMPLATE, ofn->Flags & OFN_ENABLETEMPLATEHANDLE,
                          ofn->hInstance, ofn->lpTemplateName, "FileOpen");
    if (bytes.empty()) return kernel::kFalse;
    // The window procedure holds a plain pointer to this local, which works because RunDialog
    // returns only when the dialog is over.
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    // Saved before the dialog runs, since Fill changes the current drive and directory with every
    // directory it lists.
    const int drive = dos::GetDefaultDrive();
    std::string directory;
    dos::GetCurrentDirectory(drive, directory);
    int result = RunDialog(bytes, ofn->hwndOwner, &FileProc, reinterpret_cast<LPARAM>(&d));
    // With OFN_NOCHANGEDIR the directories the user went through are forgotten again.
    if (ofn->Flags & OFN_NOCHANGEDIR) {
        dos::SetDefaultDrive(drive);
        if (!directory.empty()) dos::ChangeDirectory(directory);
    }
    return result > 0 && d.chosen ? kernel::kTrue : kernel::kFalse;
}

}  // namespace

// Open and Save As share all their code; the flag passed here changes the standard title and lets
// OFN_OVERWRITEPROMPT take effect.
BOOL GetOpenFileName(OPENFILENAME* record) {
    return Run(record, false);
}

BOOL GetSaveFileName(OPENFILENAME* record) {
    return Run(record, true);
}

}  // namespace merok::commdlg
