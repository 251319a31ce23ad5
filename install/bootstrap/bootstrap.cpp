// The bootstrap's window and its steps, each started by a command it posts to itself, so that
// the window keeps painting between them.
#include "install/bootstrap/bootstrap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "arjx.h"
#include "install/bootstrap/list_file.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/spawn.h"
#include "platform/setup/restart_list.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::bootstrap {

// Drives an installation from the list file to the clean-up around one Bootstrap record, reached
// through g_boot because the window procedure and the extraction callback are given no pointer to
// it. BootstrapMain takes the lock, reads the list, creates the window and posts BOOT_PREPARE; the
// window procedure then chooses a directory, copies the files and starts the program, posting the
// next step after each success. A timer polls the started program, and its end destroys the
// window. Once the window exists, success and failure both leave through WM_DESTROY, which cleans
// up, carries out a requested restart and ends the message loop.
extern const kernel::ResourceEntry kBootstrapResources[];
extern const std::size_t kBootstrapResourcesCount;

namespace {

namespace dos = kernel::dos;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

constexpr const char* kClassName = "MInstallWClass";
constexpr const char* kBuildVersion = "50.5a";
constexpr const char* kBuildDate = "06/24/94";
constexpr UINT kTimerId = 1, kTimerPeriod = 250;
constexpr std::size_t kCopyBlock = 61440;
constexpr int kWindowWidth = 400, kWindowHeight = 150;
constexpr int kTextMarginX = 50, kTextMarginY = 30;

// The extraction server's entries, by ordinal.
constexpr std::uint16_t kUnarjInit = 2, kUnarjFini = 3, kUnarjDig = 7;
using UnarjInitProc = Unarj_Control* (*)();
using UnarjFiniProc = std::int16_t (*)(Unarj_Control*);
using UnarjDigProc = std::int16_t (*)(const char*, std::uint16_t, ArjListType**, Unarj_Control*);

// The state of one run. It lives on BootstrapMain's stack, so nothing may keep a pointer into it
// after that function returns.
struct Bootstrap {
    user::HINSTANCE instance = 0;
    std::string own_command_line;
    BootstrapParams params;
    std::vector<ListFileEntry> entries;
    // Selects message2 for Paint; set once the temporary directory has been made.
    bool second_text = false;
    // Set by BOOT_RESTART and acted on in WM_DESTROY, after the clean-up.
    bool restart = false;
    // True once started holds a valid instance; until then WM_TIMER does nothing.
    bool waiting = false;
    // Decides BootstrapMain's exit code after the message loop; set by Fail and by a nonzero exit
    // code of the started program.
    bool failed = false;
    std::uint16_t started = 0;  // the started program's instance
};

// Set at the start of BootstrapMain and reset to null on its return. Most functions here use it
// unchecked, so they may run only in between.
Bootstrap* g_boot = nullptr;

// ---- Messages --------------------------------------------------------------------------

std::string LoadText(std::uint16_t id) {
    char buffer[512];
    // A result of 0 or less gives an empty string, which BootMessage takes as a missing text.
    const int n = user::LoadString(g_boot->instance, id, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Shows string number id, its one "%s" (if any) replaced by the argument.
int BootMessage(HWND owner, std::uint16_t id, std::uint16_t style, const std::string& arg = {}) {
    const std::string caption = LoadText(kMsgCaption);
    std::string text = LoadText(id);
    // This fallback is fixed text because the string table itself is what could not be read.
    if (caption.empty() || text.empty()) {
        user::MessageBox(0, "Cannot load string!", "Merok Install",
                         user::MB_SYSTEMMODAL | user::MB_ICONHAND);
        return 0;
    }
    // The argument goes in as plain text and the search is not repeated, so a "%s" inside a path
    // stays as it is.
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, arg);
    text.resize(std::min<std::size_t>(text.size(), 512));
    return user::MessageBox(user::HwndImage(owner), text.c_str(), caption.c_str(), style);
}

// Ends the run from any step: DestroyWindow leads to WM_DESTROY, where the clean-up happens and
// the quit message is posted. The failed flag has to be set as well, since the message loop ends
// the same way after a success.
void Fail(HWND hwnd, std::uint16_t id, std::uint16_t style = user::MB_ICONHAND) {
    BootMessage(hwnd, id, style);
    g_boot->failed = true;
    user::DestroyWindow(hwnd);
}

// ---- Choosing the temporary directory ---------------------------------------------------

int DriveOfPath(const std::string& path) {
    // Drives count from 1, so "C:\WINDOWS" gives 'C' - 'A' + 1 = 3. A path without a drive letter,
    // such as an empty or a relative one, gives 0, which matches no drive in ChooseTempDirectory's
    // loop.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
    return 0;
}

int WindowsDrive() {
    char dir[260] = {};
    kernel::GetWindowsDirectory(dir, sizeof dir);
    return DriveOfPath(dir);
}

// The drive of "Common Directory" in "[Merok Applications]" of the Windows directory's
// merok.ini; 0 when there is none.
int CommonDirectoryDrive() {
    char dir[260] = {};
    kernel::GetWindowsDirectory(dir, sizeof dir);
    std::string ini = dir;
    if (!ini.empty() && ini.back() != '\\') ini += '\\';
    ini += "merok.ini";
    char value[260] = {};
    kernel::GetPrivateProfileString("Merok Applications", "Common Directory", "", value,
                                    sizeof value, ini.c_str());
    return DriveOfPath(value);
}

// drive counts from 1, as in DriveOfPath. The type and CD-ROM queries count from 0 and so get
// drive - 1, while the free space query takes the number unchanged.
bool Qualifies(int drive, std::uint64_t need) {
    const std::uint16_t type = dos::GetDriveType(drive - 1);
    if (type != dos::DRIVE_FIXED && type != dos::DRIVE_REMOTE) return false;
    if (dos::IsCdRomDrive(drive - 1)) return false;
    return dos::GetDriveFreeSpace(drive) >= need;
}

// Asks just whether the path has attributes and does not look at what kind of entry it is, so that
// MakeTempDirectory passes over a name already taken.
bool DirectoryExists(const std::string& path) {
    std::uint16_t attr = 0;
    return dos::GetAttributes(path, attr) == dos::kOk;
}

// Makes the directory on the drive, counting the extension up while the name is taken.
bool MakeTempDirectory(std::string& dir, int drive) {
    // dir must come in as a drive letter, a colon, the path and a three-character extension,
    // because the letter and the last three characters are overwritten in place. Drive 3 gives 'a'
    // + 3 - 1 = 'c'.
    dir[0] = static_cast<char>('a' + drive - 1);
    for (int n = 0; n <= 999; ++n) {
        // Adding 1000 and dropping the first digit keeps the leading zeros: n = 7 gives "1007" and
        // then "007".
        const std::string ext = std::to_string(1000 + n).substr(1);
        dir.replace(dir.size() - 3, 3, ext);
        if (DirectoryExists(dir)) continue;
        // The first free name decides. If the directory cannot be made there, no further extension
        // is tried, and the caller goes on to the next drive.
        return dos::MakeDirectory(dir) == dos::kOk;
    }
    return false;
}

// Tries the drives from the temporary drive up to Z twice and takes the first one that has room
// and lets the directory be made. On success temp_dir changes from the list file's bare name to a
// full path with a trailing backslash, which the later steps simply put in front of file names.
bool ChooseTempDirectory() {
    BootstrapParams& p = g_boot->params;
    const int windows = WindowsDrive(), common = CommonDirectoryDrive();
    const int temp = dos::GetTempDrive();
    std::string name = p.temp_dir;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    std::string dir = "a:\\" + name + ".000";
    for (char& c : dir) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int pass = 0; pass < 2; ++pass) {
        for (int drive = std::max(temp, 1); drive <= 26; ++drive) {
            std::uint64_t need = p.temp_size;
            // The first pass also leaves room for what will be installed on the same drive. With a
            // temp_size of 2, a windows_size of 3 and a merok_size of 5, a drive that is both the
            // Windows and the common drive needs 10, while an unrelated drive needs 2. The second
            // pass asks for temp_size alone on each drive.
            if (pass == 0) {
                if (drive == windows) need += p.windows_size;
                if (drive == common) need += p.merok_size;
            }
            if (!Qualifies(drive, need)) continue;
            if (MakeTempDirectory(dir, drive)) {
                p.temp_dir = dir + "\\";
                return true;
            }
        }
    }
    // An empty temp_dir makes CleanUp return at once when Fail destroys the window.
    p.temp_dir.clear();
    return false;
}

// ---- Copying and extracting ------------------------------------------------------------

// Keeps a program runnable: the copy of a file its host may execute may be executed too.
void KeepExecutable(const std::string& source, const std::string& target) {
    dos::HostPath from, to;
    struct stat st;
    if (dos::Resolve(source, from) != dos::kOk || dos::Resolve(target, to) != dos::kOk) return;
    // A source that cannot be examined, or that its owner may not execute, leaves the target's
    // permissions alone.
    if (::stat(from.host.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR)) return;
    std::error_code ec;
    // Adds the owner's execute bit to the bits already there. The error goes into ec and is
    // ignored, so a refusal does not make the copy fail.
    std::filesystem::permissions(to.host, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, ec);
}

// Copies block by block and returns false on the first error. A partly written target stays where
// it is; CopyFiles marks the entry done even then, so that CleanUp deletes it.
bool CopyOne(const std::string& source, const std::string& target) {
    std::uint16_t in = 0, out = 0;
    dos::OpenMode read{dos::Access::kRead, dos::Share::kDenyWrite};
    if (dos::Open(source, read, in) != dos::kOk) return false;
    dos::OpenMode write{dos::Access::kWrite, dos::Share::kDenyRead, true, true};
    if (dos::Open(target, write, out) != dos::kOk) {
        dos::Close(in);
        return false;
    }
    std::vector<char> block(kCopyBlock);
    bool ok = true;
    for (;;) {
        std::size_t got = 0, put = 0;
        if (dos::Read(in, block.data(), block.size(), got) != dos::kOk) {
            ok = false;
            break;
        }
        // A write that reports success but stores fewer bytes than asked counts as a failure too.
        // An empty read skips the write.
        if (got && (dos::Write(out, block.data(), got, put) != dos::kOk || put != got)) {
            ok = false;
            break;
        }
        // A short block means the end of the file. A file of 100000 bytes takes reads of 61440 and
        // 38560; one of exactly 61440 bytes takes a second read that gets 0.
        if (got < block.size()) break;
    }
    dos::Close(in);
    // Close stands first so that it runs even after an error, and its own failure also makes the
    // copy fail.
    ok = dos::Close(out) == dos::kOk && ok;
    if (ok) KeepExecutable(source, target);
    return ok;
}

// Marks an entry done when the extraction server reports its member. dwUser carries the entry's
// index from CopyFiles, so members reported before an extraction fails are still deleted by
// CleanUp. The checks on the control block and the index make an unusable report do nothing.
extern "C" void UNARJREPORTCALLBACK(Unarj_Control* control, const char*) {
    if (!g_boot || !control || !control->DIG.itemp) return;
    const ArjListType* item = control->DIG.itemp[control->DIG.index];
    if (item && item->dwUser < g_boot->entries.size()) g_boot->entries[item->dwUser].done = true;
}

// Extracts all the members in one call to the server library, which is loaded for this call alone.
// With no items it succeeds without loading the library, so a list without archive entries does
// not need it.
bool ExtractMembers(std::vector<ArjListType>& items) {
    if (items.empty()) return true;
    BootstrapParams& p = g_boot->params;
    const kernel::HMODULE server = kernel::LoadLibrary((p.bootstrap_dir + "arjxw.dll").c_str());
    // LoadLibrary answers a value below 32 as an error code, not as a module.
    if (server < 32) return false;
    auto init = reinterpret_cast<UnarjInitProc>(
        kernel::GetProcAddress(server, kernel::Ordinal(kUnarjInit)));
    auto fini = reinterpret_cast<UnarjFiniProc>(
        kernel::GetProcAddress(server, kernel::Ordinal(kUnarjFini)));
    auto dig =
        reinterpret_cast<UnarjDigProc>(kernel::GetProcAddress(server, kernel::Ordinal(kUnarjDig)));
    bool ok = false;
    // ok stays false if an entry point is missing or init gives no control block.
    if (init && fini && dig) {
        if (Unarj_Control* control = init()) {
            control->FUN.unarj_filenamep = UNARJREPORTCALLBACK;
            std::vector<ArjListType*> pointers;
            // The server gets an array of pointers into items, so items must not grow or move
            // until dig has returned.
            for (ArjListType& item : items) pointers.push_back(&item);
            ok = dig(p.archive.c_str(), static_cast<std::uint16_t>(pointers.size()),
                     pointers.data(), control) == UNARJ_OK;
            control->FUN.unarj_filenamep = nullptr;
            // fini is code inside the library, so it has to run before FreeLibrary.
            fini(control);
        }
    }
    kernel::FreeLibrary(server);
    return ok;
}

// Copies the plain files at once and gathers the archive members for one extraction at the end. A
// failed plain copy returns straight away, and nothing is extracted then.
bool CopyFiles() {
    BootstrapParams& p = g_boot->params;
    std::vector<ArjListType> items;
    std::vector<std::string> sources, targets;  // the texts the items point to
    // The items hold raw pointers to the characters of these strings. Growing a vector would move
    // its strings, and short ones keep their characters inside the string object, so the reserved
    // room is what keeps the pointers valid.
    items.reserve(g_boot->entries.size());
    sources.reserve(g_boot->entries.size());
    targets.reserve(g_boot->entries.size());
    for (std::size_t i = 0; i < g_boot->entries.size(); ++i) {
        ListFileEntry& e = g_boot->entries[i];
        const std::string target = p.temp_dir + e.target;
        if (e.archive) {
            sources.push_back(e.source);
            targets.push_back(target);
            ArjListType item{};
            item.lpszSource = sources.back().c_str();
            item.lpszTarget = targets.back().c_str();
            // The index into entries, not into items: if entry 0 is a plain file and entries 1 and
            // 2 are archive members, the two items carry 1 and 2.
            item.dwUser = static_cast<std::uint32_t>(i);
            items.push_back(item);
            continue;
        }
        const bool copied = CopyOne(p.bootstrap_dir + e.source, target);
        // Set before the result is checked, so that an incomplete target is cleaned up as well.
        e.done = true;
        if (!copied) return false;
    }
    return ExtractMembers(items);
}

// ---- Starting the program --------------------------------------------------------------

// One argument as the command line splitter reads it back whole.
std::string Quoted(const std::string& arg) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        // Backslashes are held back until the next character is known, since their number matters
        // only in front of a quote.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the backslashes are doubled and one more is added to escape the quote:
        // one backslash and a quote come out as three backslashes and a quote.
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// The command line: the template's words, each with its "%s" places filled (the bootstrap
// directory first, then the bootstrap's own command line), each one argument of its own; the
// program's word is a name in the temporary directory.
std::string StartCommand() {
    const BootstrapParams& p = g_boot->params;
    const std::string fills[2] = {p.bootstrap_dir, g_boot->own_command_line};
    int next = 0;
    std::string line;
    for (std::string word : kernel::SplitCommandLine(p.command_line)) {
        for (std::size_t at = word.find("%s"); at != std::string::npos; at = word.find("%s", at)) {
            // next counts across all the words, and a third or later "%s" gets the bootstrap's own
            // command line again.
            const std::string& fill = fills[std::min(next++, 1)];
            word.replace(at, 2, fill);
            // Steps over the inserted text, so a "%s" within the command line is neither filled
            // nor able to make the loop run forever.
            at += fill.size();
        }
        // An empty line marks the first word, the program's name; after that the line holds at
        // least a pair of quotes. With temp_dir "c:\setup.000\" the word "run.exe" becomes
        // "c:\setup.000\run.exe".
        if (line.empty()) word = p.temp_dir + word;
        if (!line.empty()) line += ' ';
        line += Quoted(word);
    }
    return line;
}

// Makes the temporary directory current before the start, so that relative names on the command
// line refer to the copied files. Success means only that the program was started; its end is
// noticed in WM_TIMER.
bool StartProgram() {
    const BootstrapParams& p = g_boot->params;
    std::string dir = p.temp_dir;
    // Takes off the trailing backslash, except from a root such as "c:\", which needs it.
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    if (dos::SetDefaultDrive(DriveOfPath(dir)) != dos::kOk || dos::ChangeDirectory(dir) != dos::kOk)
        return false;
    const std::uint16_t instance = kernel::WinExec(StartCommand().c_str(), user::SW_SHOW);
    // WinExec reports failure with a value below 32; other values are the instance that the timer
    // asks about.
    if (instance < 32) return false;
    g_boot->started = instance;
    g_boot->waiting = true;
    return true;
}

// ---- Cleaning up -----------------------------------------------------------------------

bool EndsWithBlind(const std::string& s, const char* tail) {
    // Compares without regard to case by lowering s alone, so tail must be given in lower case.
    const std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// Deletes the targets marked done, then the directory. The results are not checked, so one file
// that cannot be deleted does not stop the rest.
void CleanUp() {
    const BootstrapParams& p = g_boot->params;
    if (p.temp_dir.empty()) return;
    for (const ListFileEntry& e : g_boot->entries) {
        if (!e.done) continue;
        const std::string file = p.temp_dir + e.target;
        dos::DeleteFile(file);
        // The script runner writes the compiled script beside its source.
        if (EndsWithBlind(file, ".zss")) dos::DeleteFile(file.substr(0, file.size() - 4) + ".zso");
    }
    const int drive = DriveOfPath(p.temp_dir);
    // StartProgram made the temporary directory current, and a current directory cannot be removed
    // under DOS rules, so the drive's root is made current first.
    dos::SetDefaultDrive(drive);
    dos::ChangeDirectory(std::string{static_cast<char>('A' + drive - 1), ':', '\\'});
    std::string dir = p.temp_dir;
    if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    dos::RemoveDirectory(dir);
}

// What a restart of the system achieves here: the files that waited for the programs using
// them go to their places, now that those programs have ended.
void Restart(HWND hwnd) {
    const auto outcome = setup::RunScheduledRestart();
    if (outcome && !outcome->failed.empty())
        BootMessage(hwnd, kMsgCannotRestart, user::MB_ICONEXCLAMATION);
}

// ---- The window ------------------------------------------------------------------------

void Paint(HWND hwnd) {
    user::PAINTSTRUCT ps;
    gdi::HDC dc = user::BeginPaint(hwnd, &ps);
    user::RECT r;
    user::GetClientRect(hwnd, &r);
    // The margins come off both sides, so the text gets at most 400 - 2 * 50 = 300 pixels of the
    // window's width.
    r.left += kTextMarginX;
    r.right -= kTextMarginX;
    r.top += kTextMarginY;
    r.bottom -= kTextMarginY;
    const std::string& text =
        g_boot->second_text ? g_boot->params.message2 : g_boot->params.message1;
    gdi::DrawText(dc, text, &r, gdi::DT_CENTER | gdi::DT_WORDBREAK);
    user::EndPaint(hwnd, &ps);
}

// Each step runs inside one WM_COMMAND and posts the next instead of calling it, which returns
// control to the message loop in between. A step that fails calls Fail and posts nothing more, so
// the chain stops there.
extern "C" LRESULT MAINWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case user::WM_COMMAND:
            // The command number is in the low word of wParam.
            switch (wParam & 0xFFFF) {
                case BOOT_PREPARE:
                    if (!ChooseTempDirectory()) {
                        Fail(hwnd, kMsgNoDiskSpace);
                        return 0;
                    }
                    g_boot->second_text = true;
                    user::InvalidateRect(hwnd, nullptr, user::kTrue);
                    user::PostMessage(hwnd, user::WM_COMMAND, BOOT_COPY, 0);
                    return 0;
                case BOOT_COPY:
                    if (!CopyFiles()) {
                        Fail(hwnd, kMsgInitFailed);
                        return 0;
                    }
                    user::PostMessage(hwnd, user::WM_COMMAND, BOOT_START, 0);
                    return 0;
                case BOOT_START:
                    if (!StartProgram()) Fail(hwnd, kMsgInitFailed);
                    return 0;
                case BOOT_RESTART:
                    // Only noted here, because the installation may still be running; WM_DESTROY
                    // acts on it once the window goes.
                    g_boot->restart = true;
                    return 0;
                default:
                    break;
            }
            break;
        case user::WM_TIMER:
            // The timer runs from the window's creation, so ticks during the earlier steps arrive
            // before there is a program to ask about.
            if (!g_boot->waiting) return 0;
            if (!kernel::IsInstanceRunning(g_boot->started)) {
                // A program that ended in failure fails the installation.
                if (kernel::InstanceExitCode(g_boot->started) != 0) g_boot->failed = true;
                user::DestroyWindow(hwnd);
            } else if (user::GetActiveWindow() != hwnd) {
                // Once another window has become active, the bootstrap gets out of its way; the
                // timer goes on polling while the window is hidden.
                user::ShowWindow(hwnd, user::SW_HIDE);
            }
            return 0;
        case user::WM_PAINT:
            Paint(hwnd);
            return 0;
        case user::WM_DESTROY:
            user::KillTimer(hwnd, kTimerId);
            // The temporary files go before the restart work, and the quit message comes last
            // because it ends the loop in BootstrapMain.
            CleanUp();
            if (g_boot->restart) Restart(hwnd);
            user::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

const kernel::ModuleExport kExports[] = {
    {1, "MAINWNDPROC", reinterpret_cast<void*>(&MAINWNDPROC)},
    {2, "UNARJREPORTCALLBACK", reinterpret_cast<void*>(&UNARJREPORTCALLBACK)},
};

user::HINSTANCE BootstrapInstance() {
    // Static because the loader is given its address, which has to stay valid after this function
    // returns.
    static kernel::ModuleDefinition def{"INSTALL",
                                        kExports,
                                        std::size(kExports),
                                        nullptr,
                                        0,
                                        kBootstrapResources,
                                        kBootstrapResourcesCount};
    // Registers the module only if it is not known yet, so BootstrapMain can run again in the same
    // process.
    if (!kernel::GetModuleHandle("INSTALL")) kernel::RegisterBuiltinModule(&def);
    return kernel::LoadLibrary("INSTALL");
}

// Only one bootstrap of a user runs at a time: an advisory lock on a file of the user's
// runtime directory, held while it runs. A lock file that cannot be opened (or is not the
// user's own) says nothing about another copy, so the run goes on without the lock.
class OneCopy {
public:
    OneCopy() {
        // O_CLOEXEC keeps the descriptor out of executed programs, where an inherited copy would
        // hold the lock after the bootstrap has ended. O_NOFOLLOW makes the open fail if the last
        // part of the path is a symbolic link.
        fd_ = ::open(OneCopyLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat st;
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())) {
            ::close(fd_);
            fd_ = -1;
        }
        // Only EWOULDBLOCK means that another copy has the lock. LOCK_NB makes flock answer at
        // once instead of waiting for that copy to finish.
        held_ = fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    }
    ~OneCopy() {
        // Closing the descriptor releases the lock. The file itself stays, for the next run to
        // lock again.
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The list file: the program's path with its extension replaced by ".lst", its name in lower
// case.
std::string ListFilePath(const std::string& program) {
    // Splitting off the name first keeps a dot in a directory from being taken for the extension:
    // "D:\DISK.1\INSTALL.EXE" gives "D:\DISK.1\install.lst", with the directory's case unchanged.
    std::size_t name = program.find_last_of("\\/:");
    name = name == std::string::npos ? 0 : name + 1;
    std::string base = program.substr(name);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    base += ".lst";
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return program.substr(0, name) + base;
}

// Loads the list file into g_boot's params and entries and shows the message itself on failure, so
// the caller just returns. The boxes have no owner because the window does not exist yet.
bool ReadList(const std::string& path) {
    std::uint16_t h = 0;
    if (dos::Open(path, dos::OpenMode{}, h) != dos::kOk) {
        BootMessage(HWND{}, kMsgNoListFile, user::MB_ICONHAND, path);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        std::size_t got = 0;
        if (dos::Read(h, buffer, sizeof buffer, got) != dos::kOk) {
            dos::Close(h);
            BootMessage(HWND{}, kMsgNoListFile, user::MB_ICONHAND, path);
            return false;
        }
        text.append(buffer, got);
        // A read that does not fill the buffer is taken as the end of the file.
        if (got < sizeof buffer) break;
    }
    dos::Close(h);
    BootstrapParams& p = g_boot->params;
    if (ReadListFile(text, p, g_boot->entries) != ListStatus::kOk) {
        BootMessage(HWND{}, kMsgCorruptList, user::MB_ICONHAND);
        return false;
    }
    // The bootstrap directory: the list file's, with its backslash; the archive is there.
    dos::HostPath hp;
    std::string full = path;
    if (dos::Resolve(path, hp) == dos::kOk) full = hp.dos;
    const std::size_t slash = full.find_last_of("\\/");
    p.bootstrap_dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    // Turns the list file's archive name into a path, so this must happen once per run.
    p.archive = p.bootstrap_dir + p.archive;
    return true;
}

}  // namespace

// Both choices depend on the user and not on the program's location, so copies started from
// different directories compete for the same lock.
std::filesystem::path OneCopyLockPath() {
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime == '/' && std::filesystem::is_directory(runtime, ec))
        return std::filesystem::path(runtime) / "merok-install.lck";
    // The same place for every copy of the user, whatever TMPDIR each was given.
    return std::filesystem::path("/tmp") /
           ("merok-install-" + std::to_string(::getuid()) + ".lck");
}

int BootstrapMain(const std::string& program_path, const std::string& command_line,
                  std::uint16_t show) {
    Bootstrap boot;
    g_boot = &boot;
    boot.instance = BootstrapInstance();
    boot.own_command_line = command_line;
    struct Reset {
        // Clears g_boot on each return path. reset is declared after boot and so is destroyed
        // first, which means g_boot never points to a destroyed record.
        ~Reset() { g_boot = nullptr; }
    } reset;

    // Held until BootstrapMain returns, and so through the message loop and the clean-up.
    OneCopy one_copy;
    if (!one_copy.held()) {
        BootMessage(HWND{}, kMsgOneCopy, user::MB_ICONHAND);
        return kExitBusy;
    }
    // A restart that an earlier installation asked for and that did not happen yet.
    setup::RunScheduledRestart();

    user::WNDCLASS wc{};
    // The class may still be registered from an earlier run in this process, and is then used as
    // it is.
    if (!user::GetClassInfo(boot.instance, kClassName, &wc)) {
        wc = {};
        wc.style = user::CS_NOCLOSE;
        wc.lpfnWndProc = MAINWNDPROC;
        wc.hInstance = boot.instance;
        wc.hIcon = user::LoadIcon(boot.instance, user::ResourceName(1));
        wc.hCursor = user::LoadCursor(0, user::IDC_ARROW);
        wc.hbrBackground = gdi::HBRUSH{gdi::GetStockObject(gdi::WHITE_BRUSH).value};
        wc.lpszClassName = kClassName;
        if (!user::RegisterClass(&wc)) return kExitFailed;
    }
    // Has to come before CreateWindow, because the title is taken from the list file.
    if (!ReadList(ListFilePath(program_path))) return kExitFailed;

    std::string title = boot.params.title;
    if (boot.params.show_version)
        title += " [Build " + std::string(kBuildVersion) + " - " + kBuildDate + "]";
    const int cx = user::GetSystemMetrics(user::SM_CXSCREEN);
    const int cy = user::GetSystemMetrics(user::SM_CYSCREEN);
    const int x = std::max(0, (cx - kWindowWidth) / 2);
    // Centred across but a third of the way down: a 1024 by 768 screen gives x = (1024 - 400) / 2
    // = 312 and y = (768 - 150) / 3 = 206. A screen smaller than the window gives 0 instead of a
    // negative position.
    const int y = std::max(0, (cy - kWindowHeight) / 3);
    HWND hwnd = user::CreateWindow(kClassName, title.c_str(), user::WS_CAPTION, x, y, kWindowWidth,
                                   kWindowHeight, HWND{}, user::HMENU{}, boot.instance, nullptr);
    if (!hwnd) return kExitFailed;
    if (!user::SetTimer(hwnd, kTimerId, kTimerPeriod, nullptr)) {
        // Without the timer the end of the program would never be noticed. Fail destroys the
        // window, so the quit message is already waiting when the loop below starts.
        Fail(hwnd, kMsgInitFailed);
    } else {
        user::ShowWindow(hwnd, show);
        user::PostMessage(hwnd, user::WM_COMMAND, BOOT_PREPARE, 0);
    }
    user::MSG msg;
    // GetMessage answers zero for the quit message that WM_DESTROY posts, which ends the loop.
    while (user::GetMessage(&msg, HWND{}, 0, 0)) {
        user::TranslateMessage(&msg);
        user::DispatchMessage(&msg);
    }
    return boot.failed ? kExitFailed : kExitDone;
}

}  // namespace merok::bootstrap
