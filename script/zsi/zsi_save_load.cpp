// ZSISAVE and ZSILOAD: a compiled module to and from its record stream, through the host's
// callback or a ".zso" file.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/kernel/dos_file.h"
#include "script/core/linker.h"
#include "script/core/script_error.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/task_service.h"
#include "script/runtime/modules/zsob_format.h"
#include "script/runtime/modules/zsob_verify.h"
#include "script/zsi/source_text.h"
#include "zas_file.h"
#include "zsi.h"

using namespace merok::script;
using merok::ByteReader;
using merok::ByteWriter;

namespace {

constexpr std::uint16_t kReadDenyWrite = 0x20;
// ReadAll depends on this staying below 65536, because the read count is 16 bits: a count under it
// means the end of the file, and one over it means a failed read.
constexpr std::uint16_t kChunk = 32768;
namespace dos = merok::kernel::dos;

// A module file opened through the FILE service for loading; it searches the session's source
// path for the name (39 when it is not found or cannot be opened), closed when it goes.
class ModuleFile {
public:
    // Each raise here happens while no valid handle is held. That matters because the destructor
    // does not run for an object whose constructor raised.
    ModuleFile(uintptr_t name, const ScriptSession& s) : fm_(TaskService(merok::zas::kFile)) {
        if (!name) RaiseRunError(ZSI_S_CREATEFILE);
        auto path = BuildFileName(reinterpret_cast<const char*>(name), ".zso", false);
        if (!path) RaiseRunError(ZSI_S_CREATEFILE);
        // A source_path of 0 means none was set and gives an empty search list. The copy into a
        // std::string supplies the terminated text that c_str needs.
        const std::string list(s.source_path ? s.strings.View(s.source_path) : "");
        handle_ = ZASFMPATHOPEN(fm_, path->c_str(), kReadDenyWrite, list.c_str(), nullptr, nullptr);
        // Values from 0x8000 up are errors, not handles. The initial 0xFFFF lies in that range
        // too, so the destructor closes nothing unless an open succeeded.
        if (handle_ >= 0x8000) RaiseRunError(ZSI_S_CREATEFILE);
    }
    ~ModuleFile() {
        if (handle_ < 0x8000) ZASFMCLOSE(fm_, handle_);
    }
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    // Collects the file in chunks until a short read. A file of 70000 bytes arrives as 32768,
    // 32768 and 4464; one of exactly 65536 needs a third read, which returns 0 and ends the loop.
    std::vector<std::uint8_t> ReadAll() {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> buf(kChunk);
        for (;;) {
            const std::uint16_t n = ZASFMREAD(fm_, handle_, buf.data(), kChunk);
            // This test must come before the insert, which would otherwise run past the end of
            // buf.
            if (n > kChunk) RaiseRunError(ZSI_S_CLIENTIO);
            bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
            // Tested after every chunk, so an oversized file is dropped at most one chunk past the
            // limit. Exactly 16 MiB still passes.
            if (bytes.size() > 16u * 1024 * 1024)
                RaiseRunError(ZSI_S_FILEFORMAT);  // no module is this large
            if (n < kChunk) return bytes;
        }
    }

private:
    ServiceObject* fm_;
    std::uint16_t handle_ = 0xFFFF;
};

// The module file a save writes, created as the FILE service creates (read-write, shared with
// nobody, the same path limit; 39 when it cannot be). A file there already is written over and
// cut where the writing ended, at the end or at a failure part-way, so that it holds what a
// create that truncates would leave, without being truncated to nothing first.
class SavedFile {
public:
    explicit SavedFile(uintptr_t name) {
        if (!name) RaiseRunError(ZSI_S_CREATEFILE);
        auto path = BuildFileName(reinterpret_cast<const char*>(name), ".zso", false);
        if (!path || path->size() > FM_MAX_PATH) RaiseRunError(ZSI_S_CREATEFILE);
        dos::OpenMode mode;
        mode.access = dos::Access::kReadWrite;
        mode.share = dos::Share::kDenyAll;
        mode.create = true;
        mode.keep_contents = true;
        if (dos::Open(*path, mode, handle_) != dos::kOk) RaiseRunError(ZSI_S_CREATEFILE);
        open_ = true;
    }
    // Does its work when a raise skipped Close. Failures are ignored here because an error is
    // already on its way to the caller.
    ~SavedFile() {
        if (!open_) return;
        CutHere();
        dos::Close(handle_);
    }
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    void Write(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        if (dos::Write(handle_, bytes.data(), bytes.size(), done) != dos::kOk)
            RaiseRunError(ZSI_S_CLIENTIO);
    }
    // open_ is cleared first so that a raise from here does not make the destructor close the
    // handle a second time. The handle is closed even when the cut failed, and either failure is
    // then reported.
    void Close() {
        open_ = false;
        const bool cut = CutHere();
        if (dos::Close(handle_) != dos::kOk || !cut) RaiseRunError(ZSI_S_CLIENTIO);
    }

private:
    // Cuts the file at the position the writing reached.
    bool CutHere() {
        // A seek of zero bytes from the current position just reports that position. Writing 300
        // bytes over an old file of 500 ends at 300, and the cut drops the 200 stale bytes.
        std::uint64_t end = 0;
        return dos::Seek(handle_, 0, 1, end) == dos::kOk &&
               dos::TruncateFile(handle_, end) == dos::kOk;
    }

    std::uint16_t handle_ = 0;
    bool open_ = false;
};

// The meaning of stream depends on proc: with a callback it is the host's own value, passed back
// in 32 bits; without one it is a pointer to the file name.
void SaveRecords(const ScriptModule& m, bool visible, ZSIMODULEIOPROC proc, uintptr_t stream) {
    if (proc) {
        // The first call, with type 0 and length 0, just obtains a buffer. Every later call
        // reports the record just copied and returns the place for the next one, so three records
        // make four calls, and even the last must return a buffer. The host learns a record's
        // length after the copy, so each buffer must have room for whatever record comes next.
        auto* buffer = static_cast<std::uint8_t*>(
            proc(static_cast<std::uint32_t>(stream), 0, 0, nullptr, nullptr));
        if (!buffer) RaiseRunError(ZSI_S_CLIENTIO);
        WriteZsobRecords(m, visible, [&](const ZsobRecord& r) {
            std::copy(r.data.begin(), r.data.end(), buffer);
            buffer = static_cast<std::uint8_t*>(proc(static_cast<std::uint32_t>(stream), r.type,
                                                     static_cast<std::uint16_t>(r.data.size()),
                                                     nullptr, nullptr));
            if (!buffer) RaiseRunError(ZSI_S_CLIENTIO);
        });
        return;
    }
    SavedFile f(stream);
    f.Write(EncodeZsobStream(m, visible));
    // Closed explicitly so that a failed cut or close reaches the caller as an error; the
    // destructor would swallow it.
    f.Close();
}

// Both sources feed the same record reader through a function that fills one record and returns
// false at the end. For the callback, a null data pointer marks that end.
ZsobImage LoadRecords(const ScriptSession& s, ZSIMODULEIOPROC proc, uintptr_t stream) {
    if (proc) {
        return ReadZsobRecords([&](ZsobRecord& r) {
            std::uint16_t type = 0, length = 0;
            auto* data = static_cast<const std::uint8_t*>(
                proc(static_cast<std::uint32_t>(stream), 1, 0, &type, &length));
            if (!data) return false;
            // Checked before the copy, so a length over the record limit is refused without
            // reading the host's data. The record then holds its own bytes, and the host may reuse
            // its buffer.
            if (length > kZsobRecordMax) RaiseRunError(ZSI_S_FILEFORMAT);
            r.type = type;
            r.data.assign(data, data + length);
            return true;
        });
    }
    // The ModuleFile is a temporary, so the file is closed again before any record is parsed.
    const std::vector<std::uint8_t> bytes = ModuleFile(stream, s).ReadAll();
    ByteReader in(bytes);
    return ReadZsobRecords([&](ZsobRecord& r) { return NextZsobRecord(in, r); });
}

// The block is sized by used but all of bytes is copied, so bytes must not be longer than used.
void Fill(ModuleBlock& block, const std::vector<std::uint8_t>& bytes, std::uint16_t used) {
    block.Allocate(used);
    std::copy(bytes.begin(), bytes.end(), block.bytes().begin());
    block.used = used;
}

bool OnVisibleList(const ScriptSession& s, const ScriptModule& m) {
    for (const ScriptModule* p = s.lists.visible; p; p = p->global_next)
        if (p == &m) return true;
    return false;
}

}  // namespace

extern "C" ZSISTATUS ZSISAVE(ZSISESSION h, ZSIMODULE module, ZSIMODULEIOPROC proc,
                             uintptr_t stream) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, module) : nullptr;
    // One refusal covers both a bad session and a bad module, since m stays null in either case.
    if (!m) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        bool visible = OnVisibleList(*s, *m);
        SaveRecords(*m, visible, proc, stream);
        return ZSI_S_OK;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

// Reads and verifies the whole image before making a module, fills the module's blocks from it,
// settles its name, runs its entry code and only then lists it as loaded. Any raise on the way
// drops the new module and becomes the returned status; out is written on success alone.
extern "C" ZSISTATUS ZSILOAD(ZSISESSION h, ZSIMODULEIOPROC proc, uintptr_t stream,
                             uint32_t reference, uint16_t flags, ZSIMODULE* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out) return SessionRefusal(h, ZSI_S_BADARG);
    ScriptModule* made = nullptr;
    try {
        ZsobImage image = LoadRecords(*s, proc, stream);
        VerifyZsobImage(image);
        const ZsobHeader& hd = image.header;
        // Created without a name because the real one is in the image's name pool, which can be
        // read once the pool has been copied in below.
        made = CreateModule(*s, "");
        ScriptModule& m = *made;
        m.reference_value = reference;
        InitNamePool(hd.names_used, m.names);
        std::copy(image.names.begin(), image.names.end(), m.names.block.begin());
        m.names.heads = hd.heads;
        Fill(m.code, image.code, hd.code_used);
        Fill(m.symbols, image.symbols, hd.symbols_used);
        // The image gives only the size of the data block, so the module's data starts as zeros.
        Fill(m.data, std::vector<std::uint8_t>(hd.data_used, 0), hd.data_used);
        m.symbol_count = hd.symbol_count;
        m.initialize = hd.initialize;
        m.terminate = hd.terminate;
        m.use_list = hd.use_list;
        m.library_list = hd.library_list;
        m.tables = hd.tables;
        ++m.symbol_links;
        m.text_compare_mode = static_cast<std::uint8_t>(hd.text_compare_mode);
        std::string name(NameAt(m.names, hd.name_offset));
        if (name.empty()) RaiseRunError(ZSI_S_FILEFORMAT);
        m.name_offset = hd.name_offset;
        // A range error while rebuilding the links means the image holds offsets that do not fit
        // its blocks, so it is reported as a bad file format.
        try {
            ResetModuleLinks(m);
        } catch (const merok::ByteRangeError&) {
            RaiseRunError(ZSI_S_FILEFORMAT);
        }
        SetModuleName(m, name);
        // The new module already bears the name, so the search may find it instead of another;
        // hence the comparison with made. Replace is tested before beside and wins when both flags
        // are set. With neither, the clash is an error and the new module is dropped.
        if (ScriptModule* old = FindModuleByName(*s, name); old && old != made) {
            if (flags & ZSI_LOAD_REPLACE)
                UnloadModule(*s, old);
            else if (!(flags & ZSI_LOAD_BESIDE))
                RaiseRunError(kErrModuleNameTaken);
        }
        m.state_flags |= kModEntryCodeRan;
        if (m.code.used) {
            // Entry code needs a current thread to run on. A module without code loads even when
            // the session has none.
            if (!s->current) RaiseRunError(ZSI_S_NOTAVAILABLE);
            // A nonzero status is raised rather than returned, so that it passes through the
            // cleanup below.
            if (std::uint16_t st = RunCodeAt(m, 0, false, *s->current)) RaiseRunError(st);
        }
        AddLoadedModule(*s, m);
        if (hd.flags & kZsobFlagVisible) AddToVisibleList(s->lists, m);
        *out = m.id();
        return ZSI_S_OK;
    } catch (...) {
        std::uint16_t status = CaughtErrorNumber();
        if (made) {
            // Erasing the session's owning pointer destroys the half-loaded module.
            auto it = std::find_if(s->modules.begin(), s->modules.end(),
                                   [&](auto& p) { return p.get() == made; });
            if (it != s->modules.end()) s->modules.erase(it);
        }
        return status;
    }
}
