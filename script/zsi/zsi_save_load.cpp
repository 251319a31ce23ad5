// ZSISAVE and ZSILOAD: a compiled module to and from its record stream, through the host's
// callback or a ".zso" file.
#include <algorithm>
#include <memory>
#include <string>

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

constexpr std::uint16_t kCreateExclusive = 0x15;  // create or truncate, shared with nobody
constexpr std::uint16_t kReadDenyWrite = 0x20;
constexpr std::uint16_t kChunk = 32768;

// A module file opened through the FILE service, closed when it goes.
class ModuleFile {
public:
    // Saving creates the file by the name as built; loading searches the session's source
    // path for it. Either failure is 39.
    ModuleFile(uintptr_t name, bool create, const ScriptSession* s)
        : fm_(TaskService(merok::zas::kFile)) {
        if (!name) RaiseRunError(ZSI_S_CREATEFILE);
        auto path = BuildFileName(reinterpret_cast<const char*>(name), ".zso", false);
        if (!path) RaiseRunError(ZSI_S_CREATEFILE);
        if (create) {
            handle_ = ZASFMOPEN(fm_, path->c_str(), kCreateExclusive);
        } else {
            const std::string list(s && s->source_path ? s->strings.View(s->source_path) : "");
            handle_ =
                ZASFMPATHOPEN(fm_, path->c_str(), kReadDenyWrite, list.c_str(), nullptr, nullptr);
        }
        if (handle_ >= 0x8000) RaiseRunError(ZSI_S_CREATEFILE);
    }
    ~ModuleFile() {
        if (handle_ < 0x8000) ZASFMCLOSE(fm_, handle_);
    }
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    void Write(const std::vector<std::uint8_t>& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto n =
                static_cast<std::uint16_t>(std::min<std::size_t>(kChunk, bytes.size() - at));
            if (ZASFMWRITE(fm_, handle_, bytes.data() + at, n) != n) RaiseRunError(ZSI_S_CLIENTIO);
            at += n;
        }
    }
    std::vector<std::uint8_t> ReadAll() {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> buf(kChunk);
        for (;;) {
            const std::uint16_t n = ZASFMREAD(fm_, handle_, buf.data(), kChunk);
            if (n > kChunk) RaiseRunError(ZSI_S_CLIENTIO);
            bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
            if (bytes.size() > 16u * 1024 * 1024)
                RaiseRunError(ZSI_S_FILEFORMAT);  // no module is this large
            if (n < kChunk) return bytes;
        }
    }
    void Close() {
        const std::uint16_t h = handle_;
        handle_ = 0xFFFF;
        if (ZASFMCLOSE(fm_, h) != 0) RaiseRunError(ZSI_S_CLIENTIO);
    }

private:
    ServiceObject* fm_;
    std::uint16_t handle_ = 0xFFFF;
};

void SaveRecords(const ScriptModule& m, bool visible, ZSIMODULEIOPROC proc, uintptr_t stream) {
    if (proc) {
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
    ModuleFile f(stream, true, nullptr);
    f.Write(EncodeZsobStream(m, visible));
    f.Close();
}

ZsobImage LoadRecords(const ScriptSession& s, ZSIMODULEIOPROC proc, uintptr_t stream) {
    if (proc) {
        return ReadZsobRecords([&](ZsobRecord& r) {
            std::uint16_t type = 0, length = 0;
            auto* data = static_cast<const std::uint8_t*>(
                proc(static_cast<std::uint32_t>(stream), 1, 0, &type, &length));
            if (!data) return false;
            if (length > kZsobRecordMax) RaiseRunError(ZSI_S_FILEFORMAT);
            r.type = type;
            r.data.assign(data, data + length);
            return true;
        });
    }
    const std::vector<std::uint8_t> bytes = ModuleFile(stream, false, &s).ReadAll();
    ByteReader in(bytes);
    return ReadZsobRecords([&](ZsobRecord& r) { return NextZsobRecord(in, r); });
}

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
    if (!m) return SessionRefusal(h, ZSI_S_BADARG);
    try {
        bool visible = OnVisibleList(*s, *m);
        SaveRecords(*m, visible, proc, stream);
        return ZSI_S_OK;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

extern "C" ZSISTATUS ZSILOAD(ZSISESSION h, ZSIMODULEIOPROC proc, uintptr_t stream,
                             uint32_t reference, uint16_t flags, ZSIMODULE* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out) return SessionRefusal(h, ZSI_S_BADARG);
    ScriptModule* made = nullptr;
    try {
        ZsobImage image = LoadRecords(*s, proc, stream);
        VerifyZsobImage(image);
        const ZsobHeader& hd = image.header;
        made = CreateModule(*s, "");
        ScriptModule& m = *made;
        m.reference_value = reference;
        InitNamePool(hd.names_used, m.names);
        std::copy(image.names.begin(), image.names.end(), m.names.block.begin());
        m.names.heads = hd.heads;
        Fill(m.code, image.code, hd.code_used);
        Fill(m.symbols, image.symbols, hd.symbols_used);
        Fill(m.data, std::vector<std::uint8_t>(hd.data_used, 0), hd.data_used);
        m.symbol_count = hd.symbol_count;
        m.initialize = hd.initialize;
        m.terminate = hd.terminate;
        m.use_list = hd.use_list;
        m.library_list = hd.library_list;
        m.tables = hd.tables;
        m.text_compare_mode = static_cast<std::uint8_t>(hd.text_compare_mode);
        std::string name(NameAt(m.names, hd.name_offset));
        if (name.empty()) RaiseRunError(ZSI_S_FILEFORMAT);
        m.name_offset = hd.name_offset;
        try {
            ResetModuleLinks(m);
        } catch (const merok::ByteRangeError&) {
            RaiseRunError(ZSI_S_FILEFORMAT);
        }
        SetModuleName(m, name);
        if (ScriptModule* old = FindModuleByName(*s, name); old && old != made) {
            if (flags & ZSI_LOAD_REPLACE)
                UnloadModule(*s, old);
            else if (!(flags & ZSI_LOAD_BESIDE))
                RaiseRunError(kErrModuleNameTaken);
        }
        m.state_flags |= kModEntryCodeRan;
        if (m.code.used) {
            if (!s->current) RaiseRunError(ZSI_S_NOTAVAILABLE);
            if (std::uint16_t st = RunCodeAt(m, 0, false, *s->current)) RaiseRunError(st);
        }
        AddLoadedModule(*s, m);
        if (hd.flags & kZsobFlagVisible) AddToVisibleList(s->lists, m);
        *out = m.id();
        return ZSI_S_OK;
    } catch (...) {
        std::uint16_t status = CaughtErrorNumber();
        if (made) {
            auto it = std::find_if(s->modules.begin(), s->modules.end(),
                                   [&](auto& p) { return p.get() == made; });
            if (it != s->modules.end()) s->modules.erase(it);
        }
        return status;
    }
}
