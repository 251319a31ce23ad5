// The entry points of the extraction server, the run and the extraction of one member.
#include "unarj/archive_reader.h"
#include "unarj/decoder.h"
#include "unarj/workspace.h"

#include "merok/handle_table.h"
#include "platform/kernel/module_loader.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

namespace merok::unarj {
namespace {

// Workspaces by handle, so that a control block handed back is checked before it is used.
struct Registry {
    std::mutex lock;
    merok::HandleTable<Workspace> table;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

Workspace* WorkspaceOf(Unarj_Control* control) {
    if (!control) return nullptr;
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    Workspace* ws = r.table.Get(control->memory_handle);
    return ws && &ws->control == control ? ws : nullptr;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

void UpperCase(std::string& s) {
    for (char& c : s) c = AsciiUpper(c);
}

// Names match when their characters agree with bit 5 cleared; "/" matches "\".
unsigned Folded(unsigned char c) {
    return (c == '/' ? unsigned{'\\'} : c) & ~0x20u;
}

bool NamesMatch(const char* entry, std::string_view member) {
    std::size_t i = 0;
    for (; entry[i] && i < member.size(); ++i)
        if (Folded(static_cast<unsigned char>(entry[i])) !=
            Folded(static_cast<unsigned char>(member[i])))
            return false;
    return entry[i] == 0 && i == member.size();
}

// A hash under which matching names agree.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name) h = (h ^ Folded(static_cast<unsigned char>(c))) * 16777619u;
    return h;
}

// Mode 7: the entries by the hash of their source, so that a member finds its entry without
// a scan of the list. Sources are read here, at the run's start.
void IndexSources(Workspace& ws) {
    ws.source_index.clear();
    for (std::uint16_t i = 0; i < ws.list_count; ++i)
        if (ws.list[i] && ws.list[i]->lpszSource)
            ws.source_index.emplace_back(NameHash(ws.list[i]->lpszSource), i);
    std::sort(ws.source_index.begin(), ws.source_index.end());
}

// The first entry, in list order, neither done nor skipped, whose source names the member.
ArjListType* MatchingEntry(Workspace& ws, std::string_view member) {
    auto it = std::lower_bound(ws.source_index.begin(), ws.source_index.end(),
                               std::make_pair(NameHash(member), std::uint16_t{0}));
    for (; it != ws.source_index.end() && it->first == NameHash(member); ++it) {
        ArjListType* e = ws.list[it->second];
        if (!e || !e->lpszSource || (e->dwFlags & (ARJ_FLAG_DONE | ARJ_FLAG_SKIP))) continue;
        if (NamesMatch(e->lpszSource, member)) {
            ws.control.DIG.index = it->second;
            return e;
        }
    }
    return nullptr;
}

// A stored name written behind the base directory must stay below it.
bool NameStaysBelow(std::string_view name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' ||
        name.find(':') != std::string_view::npos)
        return false;
    std::size_t i = 0;
    while (i <= name.size()) {
        std::size_t end = name.find_first_of("\\/", i);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(i, end - i) == "..") return false;
        i = end + 1;
    }
    return true;
}

std::uint32_t& EntryFlags(ArjListType* e) {
    return e->dwFlags;
}

void CheckCancel(Workspace& ws) {
    if (ArjListType* e = CurrentEntry(ws); e && (e->dwFlags & ARJ_FLAG_CANCEL))
        Raise(ws, UNARJ_ERR_CANCEL);
}

void ExtractMember(Workspace& ws) {
    LocalHeader& h = ws.header;
    if (!MemberSupported(h)) {
        ++ws.bad_count;
        return;
    }
    ArjListType* entry = nullptr;
    if (ws.mode == Mode::dig) {
        entry = MatchingEntry(ws, h.name);
        if (!entry) return;
        ws.target_name = entry->lpszTarget ? entry->lpszTarget : "";
    } else if (ws.name_count > 0 && ws.names[0]) {
        ws.target_name = ws.base_directory + ws.names[0];
    } else {
        if (!NameStaysBelow(h.name)) {
            ++ws.bad_count;
            return;
        }
        ws.target_name = ws.base_directory + h.name;
    }
    if (h.host_os != 0) UpperCase(ws.target_name);

    if (auto cb = ws.control.FUN.unarj_filenamep) cb(&ws.control, ws.target_name.c_str());

    if (entry) {
        if (EntryFlags(entry) & ARJ_FLAG_CANCEL) Raise(ws, UNARJ_ERR_CANCEL);
        if (EntryFlags(entry) & ARJ_FLAG_SKIP) return;
        if (EntryFlags(entry) & ARJ_FLAG_ABORT_BEFORE) Raise(ws, UNARJ_ERR_ABORT);
        ws.target_name = entry->lpszTarget ? entry->lpszTarget : "";
    }
    UpperCase(ws.target_name);
    OpenTarget(ws, entry && (EntryFlags(entry) & ARJ_FLAG_APPEND));
    std::uint32_t produced = h.method == 0 ? CopyStored(ws) : DecodeMember(ws);
    if (entry) entry->lcbCurTargetSize = produced;
    if (entry && entry->wResultCode != 0) {
        CloseTarget(ws);  // the caller's own: left as written
        return;
    }
    // A member whose data fail their CRC, or whose size is not the declared one, is damaged:
    // no file is left that looks complete, and it is neither done nor reported final.
    if (ws.crc != h.crc || produced != h.original) {
        if (!DiscardTarget(ws)) Raise(ws, UNARJ_ERR_CLOSE_TARGET);
        ++ws.bad_count;
        return;
    }
    StampTarget(ws);
    CloseTarget(ws);
    if (entry) entry->dwFlags |= ARJ_FLAG_DONE;
    if (auto cb = ws.control.FUN.unarj_finalp) cb(&ws.control);
    if (entry) {
        if (entry->dwFlags & ARJ_FLAG_CANCEL) Raise(ws, UNARJ_ERR_CANCEL);
        if (entry->dwFlags & ARJ_FLAG_ABORT_AFTER) Raise(ws, UNARJ_ERR_ABORT);
    }
}

// Closes both files after an error; a member cut short leaves no file behind (nor anything
// appended). False for the file whose closing failed.
void CloseFilesAfterError(Workspace& ws, bool& archive_closed, bool& target_closed) {
    // The stored chunks read before the error reach the target first (a failing write
    // changes nothing: the target is discarded or cut back below).
    if (ws.gathered > 0 && ws.target.IsOpen()) ws.target.Write(ws.gather_from, ws.gathered);
    ws.gathered = 0;
    archive_closed = ws.in.file.Close();
    target_closed = ws.member_open ? DiscardTarget(ws) : ws.target.Close();
}

std::int16_t Run(Workspace& ws) {
    ws.bad_count = 0;
    ws.files_closed_after_error = false;
    try {
        NameCacheScope names;
        ws.base_directory = ws.control.directory ? ws.control.directory : "";
        if (ws.mode == Mode::dig) IndexSources(ws);
        ReadArchive(ws, ExtractMember);
        if (ws.bad_count > 0) Raise(ws, UNARJ_ERR_BAD_MEMBERS);
        if (!ws.target.Close()) Raise(ws, UNARJ_ERR_CLOSE_TARGET);
        if (!ws.in.file.Close()) Raise(ws, UNARJ_ERR_CLOSE_ARCHIVE);
        return UNARJ_OK;
    } catch (const UnarjError& e) {
        return e.code == 0 ? std::int16_t{1} : e.code;
    } catch (...) {
        // Out of memory, or a callback's own exception: the run ends as stopped.
        bool archive_closed, target_closed;
        CloseFilesAfterError(ws, archive_closed, target_closed);
        return UNARJ_NO_WORKSPACE;
    }
}

Unarj_Control* Init() {
    auto ws = std::make_unique<Workspace>();
    Workspace* raw = ws.get();
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    std::uint32_t h = r.table.Add(std::move(ws));
    if (h > 0xFFFF) {
        r.table.Remove(h);
        return nullptr;
    }
    Unarj_Control& c = raw->control;
    c.memory_handle = static_cast<std::uint16_t>(h);
    c.DS_CONTROL = c.memory_handle;
    c.Internal_Pointer = 128;
    c.Data_Pointer = 256;
    return &c;
}

void Fini(Unarj_Control* control) {
    Workspace* running = WorkspaceOf(control);
    if (!running) return;
    if (running->active) {
        // From inside a callback: the files close now, the workspace goes when the run ends.
        running->in.file.Close();
        running->target.Close();
        running->fini_requested = true;
        return;
    }
    auto& r = TheRegistry();
    std::unique_ptr<Workspace> ws;
    {
        std::lock_guard<std::mutex> g(r.lock);
        ws = r.table.Remove(control->memory_handle);
    }
}

// Common set-up and end of the extracting entry points.
template <class Setup>
std::int16_t Extract(Unarj_Control* control, const char* archive, Mode mode,
                     Setup&& setup) noexcept {
    try {
        bool own = control == nullptr;
        if (own && !(control = Init())) return UNARJ_NO_WORKSPACE;
        Workspace* ws = WorkspaceOf(control);
        if (!ws || ws->active) return UNARJ_NO_WORKSPACE;
        ws->control.Internal_Allocation = own ? 1 : 0;
        ws->archive_name = PrepareArchiveName(archive ? archive : "");
        ws->list = nullptr;
        ws->list_count = 0;
        ws->names = nullptr;
        ws->name_count = 0;
        setup(*ws);
        ws->mode = mode;
        ws->active = true;
        std::int16_t result = Run(*ws);
        ws->active = false;
        ws->mode = Mode::none;
        ws->control.Internal_Allocation = 0;
        if (own || ws->fini_requested) Fini(control);
        return result;
    } catch (...) {
        return UNARJ_NO_WORKSPACE;
    }
}

}  // namespace

ArjListType* CurrentEntry(Workspace& ws) {
    if (ws.mode != Mode::dig || !ws.list || ws.control.DIG.index >= ws.list_count) return nullptr;
    return ws.list[ws.control.DIG.index];
}

void ReportProgress(Workspace& ws, std::uint32_t produced) {
    if (ArjListType* e = CurrentEntry(ws)) e->lcbCurTargetSize = produced;
    if (auto cb = ws.control.FUN.unarj_ticksp) cb(&ws.control);
    CheckCancel(ws);
}

void Raise(Workspace& ws, std::int16_t code) {
    if (!ws.files_closed_after_error) {
        ws.files_closed_after_error = true;
        bool archive_closed, target_closed;
        CloseFilesAfterError(ws, archive_closed, target_closed);
        if (!archive_closed)
            code = UNARJ_ERR_CLOSE_ARCHIVE;
        else if (!target_closed)
            code = UNARJ_ERR_CLOSE_TARGET;
    }
    if (ArjListType* e = CurrentEntry(ws); e && e->wResultCode != 0)
        e->wResultCode = static_cast<std::uint16_t>(code);
    throw UnarjError{code};
}

}  // namespace merok::unarj

using merok::unarj::Mode;
using merok::unarj::Workspace;

extern "C" {

int16_t UNARJ_NULL(void) {
    return 1;
}

Unarj_Control* UNARJ_INIT(void) {
    try {
        return merok::unarj::Init();
    } catch (...) {
        return nullptr;
    }
}

int16_t UNARJ_FINI(Unarj_Control* control) {
    try {
        merok::unarj::Fini(control);
    } catch (...) {
    }
    return 0;
}

void UNARJ_PANIC(Unarj_Control* control) {
    Workspace* ws = merok::unarj::WorkspaceOf(control);
    if (ws && ws->active) merok::unarj::Raise(*ws, UNARJ_NO_WORKSPACE);
}

int16_t UNARJ_EXEC(uint16_t argc, const char* const* argv, Unarj_Control* control) {
    if (argc == 0 || !argv) return UNARJ_ERR_OPEN_ARCHIVE;
    return merok::unarj::Extract(control, argv[0], Mode::exec, [&](Workspace& ws) {
        ws.names = argv + 1;
        ws.name_count = static_cast<std::uint16_t>(argc > 1 ? 1 : 0);
    });
}

int16_t UNARJ_TARNEL(const char* target, const char* archive, Unarj_Control* control) {
    return merok::unarj::Extract(control, archive, Mode::tarnel, [&](Workspace& ws) {
        ws.names = &target;
        ws.name_count = target ? 1 : 0;
    });
}

int16_t UNARJ_DIG(const char* archive, uint16_t count, ArjListType** items,
                  Unarj_Control* control) {
    return merok::unarj::Extract(control, archive, Mode::dig, [&](Workspace& ws) {
        ws.list = items;
        ws.list_count = items ? count : 0;
        ws.control.DIG.itemp = items;
        ws.control.DIG.index = 0;
    });
}

const Unarj_Entry_Table UNARJ_ENTRY_TABLE = {UNARJ_NULL, UNARJ_INIT,   UNARJ_FINI, UNARJ_PANIC,
                                             UNARJ_EXEC, UNARJ_TARNEL, UNARJ_DIG};

}  // extern "C"

namespace {

template <class F>
void* Proc(F* f) {
    return reinterpret_cast<void*>(f);
}

const merok::kernel::ModuleExport kExports[] = {
    {2, "UNARJ_INIT", Proc(UNARJ_INIT)},
    {3, "UNARJ_FINI", Proc(UNARJ_FINI)},
    {4, "UNARJ_PANIC", Proc(UNARJ_PANIC)},
    {5, "UNARJ_EXEC", Proc(UNARJ_EXEC)},
    {6, "UNARJ_TARNEL", Proc(UNARJ_TARNEL)},
    {7, "UNARJ_DIG", Proc(UNARJ_DIG)},
    {0, "UNARJ_NULL", Proc(UNARJ_NULL)},
    {0, "UNARJ_ENTRY_TABLE", const_cast<Unarj_Entry_Table*>(&UNARJ_ENTRY_TABLE)},
};

const merok::kernel::ModuleDefinition kDefinition = {
    "ARJX", kExports, sizeof(kExports) / sizeof(kExports[0]), nullptr, 0};

}  // namespace

// The module loader takes the export table from here.
extern "C" const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    return &kDefinition;
}
