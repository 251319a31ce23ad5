/*
 * Carries out the copy list: it makes sure of the disks, removes, copies or extracts the files and
 * keeps the progress and the billboards moving. WalkCopyList takes the entries in runs of one
 * disk, copies plain files at once and queues archive members, which one UNARJ_DIG call then
 * extracts together. Both ways pass through the same callbacks: report prepares the destination,
 * ticks shows progress and final checks and stamps the file. The engine's result is shared by all
 * steps; once it is set the run stops, and a failure on a file that is not VITAL clears it again.
 */
#include "install/mcomstf/copy_engine.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "arjx.h"
#include "install/mcomstf/billboards.h"
#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/copy_result.h"
#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "install/mcomstf/progress.h"
#include "install/mcomstf/restart.h"
#include "mcomstf.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::mcomstf {

namespace dos = merok::kernel::dos;
namespace setup = merok::setup;
using merok::kernel::AnsiEqualNoCase;

namespace {

constexpr std::size_t kBlock = 4096;
constexpr auto kSimulatedCopy = std::chrono::milliseconds(100);
constexpr const char* kInstallSource = "INSTALL_SOURCE";
constexpr const char* kUnstampedDate = "1980-01-01";
constexpr std::size_t kMissingNamesShown = 5;

// One member of the disk's extraction: the server's entry, the copy-list entry it is for and
// the texts the server's entry points at.
struct BatchRecord {
    ArjListType item{};
    FileDescriptionEntry* entry = nullptr;
    std::string name;
    std::string target;
};

struct Run {
    Unarj_Control* control = nullptr;
    // Held by pointer because each item points into its record's own strings and the server keeps
    // the item's address; records stored in the vector itself would move when it grows.
    std::vector<std::unique_ptr<BatchRecord>> batch;
};

// The run the callbacks belong to.
Run*& CurrentRun() {
    static Run* run = nullptr;
    return run;
}

CopyEngine& Engine() {
    return Lib().engine;
}

LoadedModuleTest& ModuleTest() {
    static LoadedModuleTest test;
    return test;
}

// A run's poll: messages pumped; false (and result 7) once the user has left.
bool Poll() {
    PumpMessages();
    if (!Engine().user_exit) return true;
    // A failure recorded earlier stays the result, even when the user leaves afterwards.
    if (!Engine().result) Engine().result = kCopyUserExit;
    return false;
}

// The message of a result, owner the frame window.
void ShowResult(std::uint16_t result, std::initializer_list<FormatArg> args) {
    // The message number is the base plus the result, so the results and the message strings must
    // keep the same order.
    ErrorMessage(static_cast<std::uint16_t>(kMsgCopyResultBase + result), args);
}

void ShowNoDialog(std::uint16_t template_id) {
    std::string number = FormatText("%u", {static_cast<std::uint32_t>(template_id)});
    ShowResult(kCopyNoDialog, {std::string_view(number)});
}

// A failure on an entry: a VITAL one keeps the result (the run stops) after its message;
// another is forgotten.
bool KeepFailure(const FileDescriptionEntry& e, std::initializer_list<FormatArg> args) {
    if (e.vital == 1) {
        std::uint16_t result = Engine().result;
        // Among the failures that reach this function, a missing dialog can come just from the
        // shared-file question, hence that template's number.
        if (result == kCopyNoDialog) {
            ShowNoDialog(kSharedTemplate);
        } else {
            ShowResult(result, args);
        }
        return true;
    }
    Engine().result = kCopyOk;
    return false;
}

// The base is the sum of the finished entries. Files that need no copying are added too, otherwise
// the bar would fall short of its end.
void AddProgress(const FileDescriptionEntry& e) {
    Engine().progress_base += e.time_to_copy;
    SetProgress(Engine().progress_base);
}

// A destination is a loaded module when a module of its name is loaded from the directory it
// names (a file of that name elsewhere is no module in use).
bool IsLoadedModule(const std::string& path) {
    // A test that has been set replaces the whole check below.
    if (ModuleTest()) return ModuleTest()(path);
    std::string_view name = path;
    // "C:\WIN\FOO.DLL" is looked up as the module "FOO": directory and drive go first, then
    // everything from the first full stop.
    std::size_t slash = name.find_last_of("\\:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return false;
    const auto module = merok::kernel::GetModuleHandle(std::string(name).c_str());
    const std::filesystem::path file =
        module ? merok::kernel::ModuleFilePath(module) : std::filesystem::path();
    dos::HostPath destination;
    if (file.empty() || dos::Resolve(path, destination) != dos::kOk) return false;
    std::error_code ec;
    // Compares the directories themselves rather than their spelling. With the error code a
    // directory that cannot be read gives false instead of throwing.
    return std::filesystem::equivalent(file.parent_path(), destination.host.parent_path(), ec);
}

// The directory of a path; a drive's root keeps its backslash ("E:\\").
std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return std::string();
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// BACKUP "*": the file name with everything from its first full stop made ".BAK".
std::string BackupName(const FileDescriptionEntry& e, const std::string& destination) {
    // An empty text or a single space means no backup. With "*", a destination "C:\X\A.B.C" gives
    // "A.BAK".
    if (e.backup != "*") return e.backup == " " ? std::string() : e.backup;
    std::string name = NameOf(destination);
    return name.substr(0, name.find('.')) + ".BAK";
}

struct Resolved {
    FileDescriptionEntry* entry = nullptr;
    ArjListType* item = nullptr;
    BatchRecord* record = nullptr;
};

// The callbacks' first argument: the entry while the engine copies itself, else the server's
// control block with its current member.
Resolved Resolve(void* first) {
    Resolved r;
    // The pointer carries no type of its own, so the direct flag must match the caller: true while
    // the engine copies, false during UNARJ_DIG. With the wrong value the cast would read the
    // wrong structure.
    if (Engine().direct || !CurrentRun()) {
        r.entry = static_cast<FileDescriptionEntry*>(first);
        return r;
    }
    auto* control = static_cast<Unarj_Control*>(first);
    r.item = control->DIG.itemp[control->DIG.index];
    // dwUser is the record's index, set in QueueArchiveMember; the batch must not be cleared or
    // reordered while the server runs.
    r.record = CurrentRun()->batch[r.item->dwUser].get();
    r.entry = r.record->entry;
    // The server's count goes into the entry, so the progress and the size check work alike for
    // both ways of copying.
    r.entry->bytes_written = r.item->lcbCurTargetSize;
    return r;
}

void Mark(const Resolved& r, std::uint32_t flags) {
    if (r.item) r.item->dwFlags |= flags;
}

// Moves the entry's destination into the restart directory (an in-use SYSTEM file waits
// there for the next start).
CopyResult Redirect(const Resolved& r, std::string& destination) {
    FileDescriptionEntry& e = *r.entry;
    std::string name = NameOf(destination);
    const std::string& restart = Lib().restart_dir;
    if (restart.empty()) return kCopyNoRestartDirectory;
    // The name the file waits under: the destination's, below the restart directory.
    std::string waiting =
        e.root == 1 || !e.rename.empty() || !e.append.empty() ? name : e.file_name;
    // Recorded while the entry still has its real destination, which the lines below replace.
    if (CopyResult added = AddRestartEntry(e, destination, waiting); added != kCopyOk) return added;
    InfModel& model = Lib().model;
    const std::string* dir = model.dest_dirs.Intern(restart);
    if (!dir) return kCopyOutOfMemory;
    model.dest_dirs.Release(e.dest_dir);
    e.dest_dir = dir;
    if (!e.destination.empty()) e.destination = restart;
    DestinationPath(e, destination);
    if (r.record) {
        // The server writes to the path its item points at. The pointer is set again because the
        // assignment may move the string's buffer.
        r.record->target = destination;
        r.item->lpszTarget = r.record->target.c_str();
    }
    return kCopyOk;
}

// Prepares the destination: in-use files, attributes, the backup, the directory.
CopyResult PrepareDestination(const Resolved& r, std::uint16_t status, std::string& destination,
                              bool& left) {
    // For an existing file the steps deal with modules in use, then attributes, then the backup;
    // for a new one the directory is made and tested for writing. The destination may come back
    // changed, by a redirection or so that a message can name the directory.
    FileDescriptionEntry& e = *r.entry;
    if (status & kStatusExists) {
        // Asks again until the module is no longer loaded, the user leaves or the dialog cannot be
        // made.
        while (e.shared == 1 && IsLoadedModule(destination)) {
            PromptAnswer answer = AskAboutSharedFile(destination);
            if (answer == PromptAnswer::kNoDialog) return kCopyNoDialog;
            if (answer == PromptAnswer::kExit) {
                Engine().user_exit = true;
                // Leaving is not a failure of this file: the result stays OK and the flag tells
                // the report callback to cancel without a message.
                left = true;
                return kCopyOk;
            }
        }
        // A SYSTEM file in use is left alone and the new one goes to the restart directory.
        // Otherwise the attributes are cleared, because a read-only file could not be opened for
        // writing.
        if (e.system == 1 && IsLoadedModule(destination)) {
            if (CopyResult redirected = Redirect(r, destination); redirected != kCopyOk)
                return redirected;
        } else if (setup::FDOESFILEEXIST(destination.c_str(), 0) &&
                   dos::SetAttributes(destination, 0) != dos::kOk) {
            return kCopySetProperties;
        }
        std::string backup = BackupName(e, destination);
        if (!backup.empty() && setup::YNRCBACKUPFILE(destination.c_str(), backup.c_str(), 0) != 1)
            return kCopyBackup;
        return kCopyOk;
    }
    std::string dir = DirectoryOf(destination);
    if (!setup::FCREATEDIR(dir.c_str(), 1)) {
        destination = dir;  // the message names the directory
        return kCopyMakeDirectory;
    }
    if (!setup::FISDIRWRITABLE(dir.c_str())) return kCopyDirectoryReadOnly;
    return kCopyOk;
}

// Closes its handle when it goes out of scope, so the early returns in CopyBlocks need no closing
// of their own. Copying is ruled out because two objects would close the same handle.
class DosFile {
public:
    DosFile() = default;
    ~DosFile() { Close(); }
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    bool Open(const std::string& path, const dos::OpenMode& mode) {
        open_ = dos::Open(path, mode, handle_) == dos::kOk;
        return open_;
    }
    // For appending: the file's end, the file made when it is missing.
    bool OpenForAppend(const std::string& path) {
        dos::OpenMode mode;
        mode.access = dos::Access::kWrite;
        mode.share = dos::Share::kDenyRead;
        std::uint16_t err = dos::Open(path, mode, handle_);
        // The file is made just when it was not found; another error is a failure, so an existing
        // file is not created anew.
        if (err == dos::kFileNotFound) {
            mode.create = true;
            err = dos::Open(path, mode, handle_);
        }
        open_ = err == dos::kOk;
        std::uint64_t at = 0;
        // If the seek fails the file still counts as open, so the destructor closes it.
        return open_ && dos::Seek(handle_, 0, 2, at) == dos::kOk;
    }
    void Close() {
        if (open_) dos::Close(handle_);
        open_ = false;
    }
    std::uint16_t handle() const { return handle_; }

private:
    std::uint16_t handle_ = 0;
    bool open_ = false;
};

// Copies source to the entry's destination in blocks; the result names its path in path.
CopyResult CopyBlocks(FileDescriptionEntry& e, const std::string& source,
                      const std::string& destination, std::string& path) {
    // Reads until a block comes back short. A file of 10000 bytes takes reads of 4096, 4096 and
    // 1808; one of 8192 bytes needs a third read that gives 0.
    DosFile in, out;
    dos::OpenMode read_mode;
    read_mode.share = dos::Share::kDenyWrite;
    if (!in.Open(source, read_mode)) {
        path = source;
        return kCopyOpen;
    }
    dos::OpenMode write_mode;
    write_mode.access = dos::Access::kWrite;
    write_mode.share = dos::Share::kDenyRead;
    write_mode.create = true;
    if (!(e.append.empty() ? out.Open(destination, write_mode) : out.OpenForAppend(destination))) {
        path = destination;
        return kCopyOpen;
    }
    auto& block = Lib().scratch;
    for (;;) {
        std::size_t got = 0, put = 0;
        if (dos::Read(in.handle(), block.data(), kBlock, got) != dos::kOk) {
            path = source;
            return kCopyRead;
        }
        PumpMessages();
        // A full disk can show as a short count without an error, so the count is compared as
        // well. An empty last read writes nothing.
        if (got && (dos::Write(out.handle(), block.data(), got, put) != dos::kOk || put != got)) {
            path = destination;
            return kCopyWrite;
        }
        e.bytes_written += static_cast<std::uint32_t>(got);
        // Called after each block with the entry itself, as the direct flag lets Resolve expect.
        UNARJTICKSCALLBACK(&e);
        if (got < kBlock) return kCopyOk;
    }
}

// Removes, or copies the entry itself (from source when given, else from its source path).
void CopyOneFile(FileDescriptionEntry& e, const std::string* source = nullptr) {
    // Takes the server's part for a single file by calling report, copying the blocks with their
    // ticks and calling final, so plain files follow the same rules as archive members.
    CopyEngine& engine = Engine();
    std::string destination;
    DestinationPath(e, destination);
    if (e.remove == 1) {
        e.progress = 0;
        // A file that is already gone counts as removed. The attributes are cleared first because
        // DOS does not delete a read-only file.
        if (setup::FDOESFILEEXIST(destination.c_str(), 0)) {
            if (dos::SetAttributes(destination, 0) != dos::kOk)
                engine.result = kCopySetProperties;
            else if (dos::DeleteFile(destination) != dos::kOk)
                engine.result = kCopyRemove;
        }
        if (!engine.result) {
            e.progress = kProgressDone;
        } else {
            e.progress = kProgressRemoveFailed;
            KeepFailure(e, {std::string_view(destination)});
        }
        return;
    }
    engine.direct = true;
    e.bytes_written = 0;
    UNARJREPORTCALLBACK(&e, nullptr);
    // Not prepared means that the report callback has already settled the entry: it needed no
    // copying, failed or was cancelled.
    if (!(e.progress & kProgressPrepared)) return;
    DestinationPath(e, destination);  // a file in use may have been redirected
    std::string from, path;
    if (source)
        from = *source;
    else
        SourcePath(e, false, from);
    CopyResult copied = CopyBlocks(e, from, destination, path);
    if (copied && !engine.result) engine.result = copied;
    // Called after a failed copy too, so the progress takes in the file's full share; with a
    // result set, final does not go on to stamp the file.
    UNARJFINALCALLBACK(&e);
    // A failure while finishing has already been handled in final; this test keeps its message
    // from appearing twice.
    if (engine.result && !(e.progress & kProgressFinishFailed)) {
        e.progress |= kProgressCopyFailed;
        KeepFailure(e, {std::string_view(path)});
    }
}

void QueueArchiveMember(Run& run, FileDescriptionEntry& e) {
    auto record = std::make_unique<BatchRecord>();
    record->entry = &e;
    record->name = e.file_name;
    DestinationPath(e, record->target);
    // The strings must have their last value before these pointers are taken. Redirect, which
    // changes the target later, sets its pointer again.
    record->item.lpszSource = record->name.c_str();
    record->item.lpszTarget = record->target.c_str();
    record->item.dwUser = static_cast<std::uint32_t>(run.batch.size());
    record->item.lcbExpectedSize = e.size;
    record->item.dwFlags = e.append.empty() ? 0 : ARJ_FLAG_APPEND;
    run.batch.push_back(std::move(record));
}

// The members the server did not write: taken from another target of the same member when
// there is one; a missing VITAL member ends the run with result 18.
void CheckArchiveMembers(Run& run, const std::string& archive) {
    // Runs after a successful extraction. An archive holds a member once, while several entries
    // may want it, so a member can be unwritten for one entry though it was written for another.
    CopyEngine& engine = Engine();
    std::size_t missing = 0;
    std::string names;
    std::size_t named = 0;
    for (auto& record : run.batch) {
        if (engine.result) break;
        if (record->item.dwFlags & (ARJ_FLAG_SKIP | kItemHandled)) continue;
        if (!Poll()) break;
        // Counted as missing at first and taken back below when another target has it or the entry
        // is not VITAL; what is left are the VITAL members that could not be had.
        ++missing;
        BatchRecord* other = nullptr;
        for (auto& r : run.batch)
            if (r != record && (r->item.dwFlags & kItemHandled) &&
                AnsiEqualNoCase(r->name, record->name)) {
                other = r.get();
                break;
            }
        FileDescriptionEntry& e = *record->entry;
        if (other) {
            --missing;
            record->item.dwFlags |= kItemHandled;
            // When both entries name the same target the file is already in place, and just the
            // progress is added.
            if (!AnsiEqualNoCase(other->target, record->target)) {
                // Copied from the target the member was written to.
                e.decompress = 0;
                CopyOneFile(e, &other->target);
            } else {
                AddProgress(e);
                e.progress = kProgressDone;
            }
        } else if (e.vital != 1) {
            --missing;
        } else if (named < kMissingNamesShown) {
            // At most five names go into the message, while the count goes on.
            names += (named++ ? ", " : "") + e.file_name;
        }
    }
    if (!engine.result && missing) {
        engine.result = kCopyMembersMissing;
        ShowResult(kCopyMembersMissing, {std::string_view(archive), std::string_view(names)});
    }
}

// Cancel and abort are sorted out by the caller. The faults in headers, members and tables share
// one result, and codes not listed become the general extraction failure.
CopyResult ExtractionResult(std::int16_t dig) {
    switch (dig) {
        case UNARJ_ERR_OPEN_ARCHIVE:
            return kCopyOpen;
        case UNARJ_ERR_READ:
        case UNARJ_ERR_SEEK_ARCHIVE:
            return kCopyRead;
        case UNARJ_ERR_EMPTY_MAIN_HEADER:
        case UNARJ_ERR_BAD_HEADER:
        case UNARJ_ERR_HEADER_CRC:
        case UNARJ_ERR_BAD_MEMBERS:
        case UNARJ_ERR_BAD_TABLE:
            return kCopyArchiveDamaged;
        case UNARJ_ERR_NOT_ARCHIVE:
            return kCopyUnknownMethod;
        default:
            return kCopyExtraction;
    }
}

void FlushArchiveBatch(Run& run) {
    CopyEngine& engine = Engine();
    if (run.batch.empty() || engine.result || !Poll()) return;
    // From here the callbacks receive the server's control block; the flag goes back right after
    // the call because CheckArchiveMembers may copy files directly.
    engine.direct = false;
    const FileDescriptionEntry& first = *run.batch.front()->entry;
    std::string archive;
    FileDescriptionEntry where = first;  // its source directory and disk, the archive's name
    where.file_name = ArchiveName(first.disk_id);
    SourcePath(where, false, archive);
    std::vector<ArjListType*> items;
    // Same order as the batch, so item and record have the same index.
    for (auto& record : run.batch) items.push_back(&record->item);
    std::int16_t dig = UNARJ_DIG(archive.c_str(), static_cast<std::uint16_t>(items.size()),
                                 items.data(), run.control);
    engine.direct = true;
    if (dig == UNARJ_OK) {
        CheckArchiveMembers(run, archive);
    } else if (dig != UNARJ_ERR_CANCEL && dig != UNARJ_ERR_ABORT) {
        engine.result = ExtractionResult(dig);
        ShowResult(engine.result, {std::string_view(archive)});
    }
}

// Gives the entries from e onward that came from the old source directory the typed one.
bool Retarget(FileDescriptionEntry* e, const std::string& typed) {
    InfModel& model = Lib().model;
    // Directories are interned, so comparing pointers is enough. The old pointer is just compared
    // and not read, since the string may be gone after the last release.
    const std::string* old = e->source_dir;
    for (; e; e = e->next_copy) {
        if (e->source_dir != old) continue;
        const std::string* dir = model.source_dirs.Intern(typed);
        if (!dir) return false;
        model.source_dirs.Release(e->source_dir);
        e->source_dir = dir;
    }
    return true;
}

// Makes sure the entry's disk is there, asking for it when its tag file is not.
void EnsureDisk(FileDescriptionEntry& e, int& current_disk) {
    CopyEngine& engine = Engine();
    if (engine.mode == 0) {
        current_disk = e.disk_id;
        return;
    }
    // The check is made when the disk changes. Files that follow from the same disk return here
    // without touching it.
    if (current_disk == e.disk_id || engine.result) return;
    current_disk = e.disk_id;
    std::string tag;
    SourcePath(e, true, tag);
    if (!setup::FDOESFILEEXIST(tag.c_str(), 0)) {
        for (;;) {
            PromptAnswer answer = AskForDisk(e);
            if (answer == PromptAnswer::kNoDialog) {
                ShowNoDialog(kNewDiskTemplate);
                engine.result = kCopyNoDialog;
                return;
            }
            if (answer == PromptAnswer::kExit) {
                engine.user_exit = true;
                engine.result = kCopyUserExit;
                return;
            }
            // The dialog leaves the typed directory in the shared scratch buffer; it is copied out
            // before anything else uses that buffer.
            std::string typed(Lib().scratch.data());
            FileDescriptionEntry there = e;
            // The trial entry points at the local string just to build the tag path. The real
            // entries get an interned copy from Retarget once the tag file is found; until then
            // the question is repeated.
            there.source_dir = &typed;
            SourcePath(there, true, tag);
            if (!typed.empty() && setup::FDOESFILEEXIST(tag.c_str(), 0)) {
                if (!Retarget(&e, typed)) engine.result = kCopyOutOfMemory;
                break;
            }
        }
        if (Lib().progress.dialog) merok::user::SetActiveWindow(Lib().progress.dialog);
        if (engine.result) return;
    }
    std::string source = e.source_dir ? *e.source_dir : std::string();
    // The first disk's source is published as INSTALL_SOURCE. When a later disk comes from another
    // directory the symbol is removed, since one value can no longer describe the whole source.
    if (!engine.install_source_published) {
        setup::FSETSYMBOLVALUE(kInstallSource, source.c_str());
        engine.install_source_published = true;
        return;
    }
    std::array<char, kPathMax> value{};
    if (setup::CBGETSYMBOLVALUE(kInstallSource, value.data(), kPathMax) > 0 &&
        !AnsiEqualNoCase(value.data(), source))
        setup::FREMOVESYMBOL(kInstallSource);
}

// Used when the copy mode is 0: nothing is written, but the file is shown for about 100 ms and its
// share of the progress is added. Messages are pumped during the wait so that the dialog keeps
// responding.
void SimulateCopy(FileDescriptionEntry& e) {
    ShowFile(e);
    auto until = std::chrono::steady_clock::now() + kSimulatedCopy;
    while (std::chrono::steady_clock::now() < until) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AddProgress(e);
    e.progress = kProgressDone;
}

void WalkCopyList(Run& run) {
    CopyEngine& engine = Engine();
    // Disk numbers are unsigned, so -1 matches none and the first file to copy has its disk
    // checked.
    int current_disk = -1;
    FileDescriptionEntry* e = Lib().copy_list.head;
    while (e && !engine.result) {
        if (!Poll()) break;
        if (e->copy != 1) {
            // Removals happen at their place in the list and are left out in the simulated mode.
            if (e->remove == 1 && engine.mode != 0) CopyOneFile(*e);
            e = e->next_copy;
            continue;
        }
        EnsureDisk(*e, current_disk);
        if (engine.mode != 0 && !engine.result) run.batch.clear();
        // The run ends at another disk or at an entry that is not copied. Files on disks 1, 1, 2,
        // 1 therefore make three runs, and disk 1 is asked for again if it is gone.
        for (std::uint16_t disk = e->disk_id;
             e && e->copy == 1 && e->disk_id == disk && !engine.result; e = e->next_copy) {
            if (!Poll()) break;
            if (engine.mode == 0)
                SimulateCopy(*e);
            else if (e->decompress == 1)
                QueueArchiveMember(run, *e);
            else
                CopyOneFile(*e);
        }
        // The queued members are extracted before the next disk is asked for, while theirs is
        // still in place.
        FlushArchiveBatch(run);
    }
}

// Stamps and marks the written file.
CopyResult FinishFile(const FileDescriptionEntry& e, const std::string& destination) {
    // Counts the bytes of this copy, so a file that was appended to is measured by the added part
    // and not by its whole length.
    if (Engine().size_check && e.bytes_written != e.size) return kCopyWrongSize;
    // A reserved file gets no date from its entry and no read-only attribute; just the
    // overwrite-older mode gives it the fixed early date.
    if (e.reserved > 0) {
        if (e.overwrite == kOverwriteOlder && !FSETDATEOFFILE(destination.c_str(), kUnstampedDate))
            return kCopySetProperties;
        return kCopyOk;
    }
    if (e.set_timestamp == 1 && !e.date.empty() &&
        !FSETDATEOFFILE(destination.c_str(), e.date.c_str()))
        return kCopySetProperties;
    // Comes after the date; the other way round the date would have to be set on a read-only file.
    if (e.read_only == 1 && dos::SetAttributes(destination, dos::kAttrReadOnly) != dos::kOk)
        return kCopySetProperties;
    return kCopyOk;
}

}  // namespace

std::string ArchiveName(std::uint16_t disk_id) {
    // Disk 7 gives "merok007.dsk". The remainder keeps the number to three digits, so disk 1007
    // gives the same name.
    return FormatText("merok%03u.dsk", {static_cast<std::uint32_t>(disk_id % 1000)});
}

void SetLoadedModuleTest(LoadedModuleTest test) {
    ModuleTest() = std::move(test);
}

}  // namespace merok::mcomstf

namespace mc = merok::mcomstf;

namespace {

void ServerReport(Unarj_Control* control, const char* target) {
    UNARJREPORTCALLBACK(control, target);
}
void ServerTicks(Unarj_Control* control) {
    UNARJTICKSCALLBACK(control);
}
void ServerFinal(Unarj_Control* control) {
    UNARJFINALCALLBACK(control);
}

}  // namespace

extern "C" {

// Returns the result of the run, 0 for success. An empty list shows its message and also returns
// 0, so the caller cannot tell the two apart by the value.
int16_t GRCCOPYFILESINCOPYLIST(int16_t) {
    mc::CopyEngine& engine = mc::Lib().engine;
    engine.progress_base = 0;
    engine.user_exit = false;
    engine.result = mc::kCopyOk;
    engine.direct = true;
    if (!mc::Lib().copy_list.head) {
        mc::ErrorMessage(mc::kMsgNoFilesToCopy);
        return 0;
    }
    merok::user::HWND dialog = mc::CreateProgressDialog();
    if (!dialog) {
        mc::ShowNoDialog(mc::kProgressTemplate);
        return mc::kCopyNoDialog;
    }
    mc::Run run;
    run.control = UNARJ_INIT();
    if (!run.control) {
        mc::ShowResult(mc::kCopyNoDecompressor, {});
        mc::CloseProgressDialog();
        return mc::kCopyNoDecompressor;
    }
    // The server calls back through these pointers, so they must be in place before the first
    // extraction.
    run.control->FUN.unarj_filenamep = &ServerReport;
    run.control->FUN.unarj_ticksp = &ServerTicks;
    run.control->FUN.unarj_finalp = &ServerFinal;
    if (!mc::Lib().silent) merok::user::ShowWindow(dialog, merok::user::SW_SHOW);
    FSHOWBILLBOARDDIALOG(0);
    mc::CurrentRun() = &run;
    // Nothing may be thrown out to the C caller, and the cleanup below has to run in either case.
    try {
        mc::WalkCopyList(run);
    } catch (...) {
        // Out of memory while queueing or copying.
        if (!engine.result) engine.result = mc::kCopyOutOfMemory;
    }
    // The run lives on this function's stack, so the shared pointer is cleared before it goes.
    mc::CurrentRun() = nullptr;
    run.batch.clear();
    mc::CloseBillboard(mc::Lib().billboards);
    UNARJ_FINI(run.control);
    mc::CloseProgressDialog();
    // An exception during an extraction can leave the flag false; the next use of the callbacks
    // expects it true.
    engine.direct = true;
    return static_cast<int16_t>(engine.result);
}

// Mode 0 simulates the copy and another value does it for real. The old mode is returned so that
// the caller can put it back.
int16_t SETCOPYMODE(int16_t mode) {
    auto previous = static_cast<int16_t>(mc::Lib().engine.mode);
    mc::Lib().engine.mode = static_cast<std::uint16_t>(mode);
    return previous;
}

int16_t GETCOPYMODE(void) {
    return static_cast<int16_t>(mc::Lib().engine.mode);
}

// 0 turns off the comparison of written and expected size in FinishFile.
int16_t SETSIZECHECKMODE(int16_t mode) {
    auto previous = static_cast<int16_t>(mc::Lib().engine.size_check);
    mc::Lib().engine.size_check = static_cast<std::uint16_t>(mode);
    return previous;
}

// Decides what happens to a file before its first byte. A direct copy reads the outcome from the
// entry's progress bits, the server from the flags put on its item.
void UNARJREPORTCALLBACK(void* first, const char*) {
    mc::CopyEngine& engine = mc::Lib().engine;
    mc::Resolved r = mc::Resolve(first);
    mc::FileDescriptionEntry& e = *r.entry;
    e.progress = 0;
    if (!mc::Poll()) {
        mc::Mark(r, ARJ_FLAG_CANCEL);
        return;
    }
    if (e.copy != 1) {
        mc::Mark(r, ARJ_FLAG_SKIP);
        return;
    }
    mc::ShowFile(e);
    std::uint16_t status = mc::ComputeCopyStatus(e);
    // The file on the disk is to stay. Marking the item handled also lets CheckArchiveMembers take
    // that file as the source for another target of the same member.
    if (!(status & mc::kStatusWrite)) {
        mc::AddProgress(e);
        e.progress = mc::kProgressDone;
        mc::Poll();
        mc::Mark(r, ARJ_FLAG_SKIP | mc::kItemHandled);
        return;
    }
    e.progress = mc::kProgressPreparing;
    std::string destination;
    mc::DestinationPath(e, destination);
    bool left = false;
    engine.result = mc::PrepareDestination(r, status, destination, left);
    if (left) {
        mc::Poll();
        mc::Mark(r, ARJ_FLAG_CANCEL);
        return;
    }
    if (!engine.result) {
        e.progress |= mc::kProgressPrepared;
        return;
    }
    e.progress |= mc::kProgressPrepareFailed;
    // A VITAL failure stops the whole extraction; another skips this member, and the flag keeps
    // CheckArchiveMembers from counting it as missing.
    mc::Mark(r, mc::KeepFailure(e, {std::string_view(destination)}) ? ARJ_FLAG_ABORT_BEFORE
                                                                    : ARJ_FLAG_SKIP);
}

void UNARJTICKSCALLBACK(void* first) {
    mc::Resolved r = mc::Resolve(first);
    const mc::FileDescriptionEntry& e = *r.entry;
    // The bar moves within a file when its copying time equals its size: a base of 50000 and 4096
    // bytes written give 54096. With another time the bytes are no measure, and the bar waits for
    // the final callback.
    if (e.time_to_copy == e.size) {
        std::uint32_t position = mc::Lib().engine.progress_base + e.bytes_written;
        mc::SetProgress(position);
        FSHOWBILLBOARDDIALOG(position);
    }
    mc::PumpMessages();
}

void UNARJFINALCALLBACK(void* first) {
    mc::CopyEngine& engine = mc::Lib().engine;
    mc::Resolved r = mc::Resolve(first);
    mc::FileDescriptionEntry& e = *r.entry;
    // Adds the file's full share to the base, whatever the ticks showed, so small differences do
    // not build up over the run.
    if (e.copy == 1) engine.progress_base += e.time_to_copy;
    mc::SetProgress(engine.progress_base);
    FSHOWBILLBOARDDIALOG(engine.progress_base);
    mc::PumpMessages();
    // With a failure pending, or for an entry that was not prepared, there is nothing to stamp;
    // the progress above has been brought up to date all the same.
    if (engine.result || !(e.progress & (mc::kProgressPreparing | mc::kProgressPrepared))) return;
    e.progress |= mc::kProgressFinishing;
    std::string destination, source;
    mc::DestinationPath(e, destination);
    mc::SourcePath(e, false, source);
    engine.result = mc::FinishFile(e, destination);
    if (!engine.result) {
        e.progress |= mc::kProgressDone;
        mc::Mark(r, mc::kItemHandled);
        return;
    }
    e.progress |= mc::kProgressFinishFailed;
    // The file has already been written here, so a VITAL failure stops the server after this
    // member, while another lets it go on with the next.
    mc::Mark(r, mc::KeepFailure(e, {std::string_view(destination), std::string_view(source)})
                    ? ARJ_FLAG_ABORT_AFTER
                    : ARJ_FLAG_SKIP | mc::kItemFinishFailed);
}

}  // extern "C"
