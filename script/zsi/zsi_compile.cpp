// ZSICOMPILE: a source text into a new module (or into the immediate target).
#include <cstring>
#include <memory>

#include "script/compiler/code_generator.h"
#include "script/compiler/compile_driver.h"
#include "script/compiler/include_files.h"
#include "script/compiler/scanner_token_source.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/task_service.h"
#include "script/zsi/source_text.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// The host's error procedure of the compile in progress (compiles nest through event 32).
thread_local std::vector<ZSIERRORPROC> g_error_procs;

// Passes a compiler error on to the host procedure of the innermost compile, turning session and
// module pointers into handles, 0 for a null one. Without a procedure it answers 0.
std::uint16_t ReportError(SessionLink* link, ScriptModule* m, std::uint16_t zero, std::uint16_t id,
                          std::uint16_t line, const char* text, const char* include) {
    ZSIERRORPROC proc = g_error_procs.empty() ? nullptr : g_error_procs.back();
    if (!proc) return 0;
    const ScriptSession* s = static_cast<ScriptSession*>(link);
    return proc(s ? s->handle : 0, m ? m->id() : 0, zero, id, line, text, include);
}

// Puts back what a compile changes in the session, on every way out.
struct CompileScope {
    // The reference is declared first because the initializers of the two saved pointers below
    // read through it; members are initialized in declaration order.
    ScriptSession& s;
    ScriptModule* compiling = s.compiling;
    ScriptModule* immediate = s.immediate_target;
    ZSIERRORPROC proc;
    CompileScope(ScriptSession& session, ZSIERRORPROC p) : s(session), proc(p) {
        // A null procedure is pushed too, so a nested compile without one does not report to the
        // procedure of the outer compile.
        g_error_procs.push_back(p);
    }
    ~CompileScope() {
        s.compiling = compiling;
        s.immediate_target = immediate;
        g_error_procs.pop_back();
    }
};

}  // namespace

// Picks one of three sources (file, stream or host reader), makes a module or takes the immediate
// target, and compiles into it. Failures past the argument check travel as exceptions and become
// the returned status in the handler at the end.
extern "C" ZSISTATUS ZSICOMPILE(ZSISESSION h, const char* name, uintptr_t source,
                                const char* const* uses, uintptr_t reader, ZSIERRORPROC errors,
                                uint16_t flags, ZSIMODULE* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out || (!name && !(flags & ZSI_COMPILE_INTO_IMMEDIATE)))
        return SessionRefusal(h, ZSI_S_BADARG);
    ScriptModule* made = nullptr;
    ScriptModule* target = nullptr;
    try {
        // Lives inside the try block, so the session's pointers and the error procedure stack are
        // already put back when the catch handler runs.
        CompileScope scope(*s, errors);
        // Constants fold with the settings the run time uses (decimal separator and so on).
        LoadIntlSettings(*s);
        std::string text, module_name = name ? name : "";
        std::unique_ptr<SourceFileStream> file;  // a source file, read in chunks as scanned
        bool read_later = false;
        if (reader == ZSI_READ_FILE) {
            // A name with its own extension is kept, while "main" becomes "main.zss".
            auto path = BuildFileName(module_name, ".zss", false);
            if (!path) RaiseRunError(ZSI_S_CREATEFILE);
            file = std::make_unique<SourceFileStream>(TaskService(merok::zas::kFile));
            if (const std::uint16_t st = file->Open(*path)) RaiseRunError(st);
            // From here on the module goes by the file's name: "C:\src\main.zss" gives "main", and
            // that is the name checked for duplicates below.
            module_name = ModuleNameOfFile(*path);
        } else if (reader == ZSI_READ_STREAM) {
            auto* stream = reinterpret_cast<ZSISOURCESTREAM*>(source);
            if (!stream || !stream->start) RaiseRunError(ZSI_S_BADARG);
            stream->current = stream->start;
            stream->more = 0;
            text = stream->start;
        } else {
            read_later = true;  // the host's reader, once the module exists
        }
        if (flags & ZSI_COMPILE_INTO_IMMEDIATE) {
            // Here made stays null, which keeps a failed compile from erasing a module that
            // existed before the call.
            target = s->immediate_target;
            if (!target) RaiseRunError(ZSI_S_NOTAVAILABLE);
            target->state_flags |= kModBeingCompiledInto;
        } else {
            if (ScriptModule* old = FindModuleByName(*s, module_name)) {
                if (!(flags & ZSI_COMPILE_REPLACE)) RaiseRunError(kErrModuleNameTaken);
                // The old module goes before the new one is compiled, so a compile that fails
                // later does not bring it back.
                UnloadModule(*s, old);
            }
            made = target = CreateModule(*s, module_name);
            target->reference_value = static_cast<std::uint32_t>(source);
            s->compiling = s->immediate_target = target;
            ScriptModule* registration = s->registration_target;
            // The host handles ZSI_EVENT_MODULE_MADE with the new module as registration target
            // and kModAnnounced set; both are taken back before any source is compiled.
            s->registration_target = target;
            target->state_flags |= kModAnnounced;
            CallClientProc(*s, ZSI_EVENT_MODULE_MADE, target->id(), 0);
            target->state_flags &= static_cast<std::uint16_t>(~kModAnnounced);
            s->registration_target = registration;
        }
        if (flags & ZSI_COMPILE_REPORT_MEMBER_USE) target->state_flags |= kModReportMemberUse;
        if (flags & ZSI_COMPILE_IMMEDIATE) target->state_flags |= kModImmediate;
        if (flags & ZSI_COMPILE_NO_PUBLIC) target->state_flags |= kModNoPublic;
        if (read_later) {
            auto proc = reinterpret_cast<ZSISOURCEREADERPROC>(reader);
            // The host's reader is given the module's id, which is why it has to wait until now.
            // It is called until it answers 0 or the text holds 134,217,727 characters.
            for (std::int16_t c; (c = proc(h, target->id())) != 0 && text.size() < 0x7FFFFFF;)
                text += static_cast<char>(c);
        }
        // The list ends at a null entry, and a null list means no used modules. The first one that
        // fails to load ends the compile.
        for (const char* const* u = uses; u && *u; ++u)
            if (std::uint16_t error = LoadUsedModule(*s, *target, *u)) RaiseRunError(error);
        target->state_flags |= kModBeingCompiled;
        TextSource text_source{text};
        CompileContext ctx;
        // Declared SUBs stand as statement calls: the scanner asks the declarations.
        // %INCLUDE files are found along the session's source path.
        std::string source_path(s->source_path ? s->strings.View(s->source_path) : "");
        // The token source needs ctx for its lookups and ctx needs the token source, so the lambda
        // holds ctx by reference and InitCompileContext joins the two afterwards. It gets only a
        // raw pointer to file or text_source, both of which are declared earlier and so outlive
        // it.
        ScannerTokenSource tokens(
            file ? SourceFileStream::Read : ReadTextSource, s,
            file ? static_cast<void*>(file.get()) : &text_source,
            SourcePathOpener(TaskService(merok::zas::kFile), std::move(source_path)),
            [&ctx](std::string_view name, NameScope scope) {
                return LookupCallable(name, scope, ctx);
            });
        InitCompileContext(ctx, ReportError, tokens, target, s);
        CodeGenerator generator;
        AttachCodeGenerator(generator, ctx);
        CompileModule(ctx);
        target->state_flags = static_cast<std::uint16_t>(
            (target->state_flags & ~(kModBeingCompiled | kModBeingCompiledInto)) |
            kModCompiledHere);
        // Reached only after CompileModule returned without throwing; an immediate target is not
        // added again.
        if (made) AddLoadedModule(*s, *made);
        *out = target->id();
        return ZSI_S_OK;
    } catch (...) {
        std::uint16_t status = CaughtErrorNumber();
        if (target)
            target->state_flags &=
                static_cast<std::uint16_t>(~(kModBeingCompiled | kModBeingCompiledInto));
        try {
            // The event carries the caller's source value, not a module id, and is sent even if
            // the failure came before a module was made. An exception from the host is swallowed
            // so that the first error's status is still returned.
            CallClientProc(*s, ZSI_EVENT_MODULE_GONE, static_cast<std::uint32_t>(source), 0);
        } catch (...) {
        }
        if (made) {
            // The half-made module is dropped only after the host has been told. It is looked up
            // by pointer, and a module that is no longer in the list is left alone.
            auto it = std::find_if(s->modules.begin(), s->modules.end(),
                                   [&](auto& p) { return p.get() == made; });
            if (it != s->modules.end()) s->modules.erase(it);
        }
        return status;
    }
}
