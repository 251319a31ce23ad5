// The error run time: raising, trapping by ON ERROR across frames, error texts and the
// report of an untrapped error to the host.
#include <new>

#include "script/core/opcodes.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/files/file_table.h"
#include "script/runtime/interpreter/error_handlers.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/string_table.h"

namespace merok::script {
namespace {

// The host's answer to the report of an untrapped error that keeps the files open.
constexpr std::uint16_t kKeepFilesOpen = 47;

// The line of the nearest frame from `st` that has one, not past the run's bottom frame.
std::uint16_t NearestLine(ScriptThread& t, const CallState* st) {
    while (st && st->line == 0 && !(st->flags & kRfRunBoundary)) {
        FrameRecord* fr = st->frame ? FindFrame(t, st->frame) : nullptr;
        st = fr && fr->entered ? &fr->caller : nullptr;
    }
    return st ? st->line : 0;
}

// Null at a run boundary keeps a search inside the current run. The result points into the frame
// record itself, so writing through it changes the registers saved for that caller.
CallState* CallerOf(ScriptThread& t, CallState* st) {
    if (st->flags & kRfRunBoundary) return nullptr;
    FrameRecord* fr = st->frame ? FindFrame(t, st->frame) : nullptr;
    return fr && fr->entered ? &fr->caller : nullptr;
}

}  // namespace

void RaiseUntrappable(std::uint16_t number) {
    throw UntrappableError{number};
}

// Call this only inside a catch block: the bare `throw` rethrows the exception in flight and would
// terminate the process if there were none.
std::uint16_t CaughtErrorNumber(bool* trappable) {
    if (trappable) *trappable = true;
    try {
        throw;
    } catch (const UntrappableError& e) {
        if (trappable) *trappable = false;
        return e.number;
    } catch (const ScriptException& e) {
        // Only the low 16 bits are the error number: 0x1000D gives 13.
        return static_cast<std::uint16_t>(e.code & 0xFFFF);
    } catch (const std::bad_alloc&) {
        return 7;
    } catch (...) {
        return kErrInternal;
    }
}

void ClearErrorText(ScriptThread& t) {
    if (t.error_text) ReleaseString(*t.session, t.error_text);
    t.error_text = 0;
}

// Empty text leaves the handle 0, which DispatchRunError takes as no text set. `text` must not
// view the old error text, which is released before the new string is made.
void SetErrorText(ScriptThread& t, std::string_view text) {
    ClearErrorText(t);
    if (!text.empty()) t.error_text = NewString(*t.session, text);
}

void ReleaseReturnValue(ScriptThread& t) {
    ReleaseSlot(*t.session, t.return_value);
}

// The thread takes its own reference only for strings that are neither indirect nor fixed.
void SetReturnValue(ScriptThread& t, const ValueSlot& v) {
    ReleaseReturnValue(t);
    t.return_value = v;
    if (v.type == VtString && !(v.flags & (kSlotIndirect | kSlotFixed)))
        AddRefString(*t.session, v.v.str);
}

// Numbers from 178 up skip the library lookup and use the fallback, as does a lower number whose
// template is empty.
void FormatRunErrorText(std::uint16_t number, std::uint16_t fallback, ScriptThread& t) {
    ScriptSession& s = *t.session;
    std::string_view tmpl =
        number < 178 ? LibraryString(static_cast<std::uint16_t>(kRunErrorTextBase + number))
                     : std::string_view();
    if (tmpl.empty()) tmpl = LibraryString(fallback);
    SetErrorText(t, FormatErrorTemplate(tmpl, s.inserts));
    // The inserts serve one error only; left in place they would show up in the next error's text.
    s.inserts[0] = s.inserts[1] = std::monostate{};
}

// Zero gives no text and a negative number raises an error. 1 to 177 use the library with blank
// inserts, leaving the session's own untouched; from 178 up the host is asked first.
std::string RunErrorText(std::int32_t n, ScriptThread& t) {
    if (n == 0) return {};
    if (n < 0) RaiseRunError(kErrExpressionRange);
    if (n <= 177) {
        const ErrorInsert none[2];
        return FormatErrorTemplate(
            LibraryString(static_cast<std::uint16_t>(kRunErrorTextBase + n), kUserDefinedErrorText),
            none);
    }
    ScriptSession& s = *t.session;
    std::uint32_t text = 0;
    std::uint16_t answer = CallClientProc(s, ZSI_EVENT_ERROR_TEXT, static_cast<std::uintptr_t>(n),
                                          reinterpret_cast<std::uintptr_t>(&text));
    if (text) {
        // Copied before the release because the text belongs to the handle; the handle is released
        // even when the answer is then rejected.
        std::string out(StringText(s, text));
        ReleaseString(s, text);  // the host's string is taken over
        if (answer == 0 && !out.empty()) return out;
    }
    return std::string(LibraryString(kUserDefinedErrorText));
}

// Walks from the running procedure towards the run's bottom frame. It returns kRunDone when a
// handler takes the error or the kind is kUnwindLikeEnd, otherwise kRunFailed. It only sets
// registers; the handler itself runs when the loop continues.
std::uint16_t DispatchRunError(std::uint16_t number, ErrorKind kind, ScriptThread& t) {
    try {
        ScriptSession& s = *t.session;
        t.cs.flags &= static_cast<std::uint16_t>(~kRfSuspendRequest);
        const std::uint16_t raised_line = NearestLine(t, &t.cs);
        ScriptModule* raised_in = t.cs.module;
        if (kind == kUnwindLikeEnd) {
            ClearErrorText(t);
            t.error = 0;
        } else {
            std::uint16_t fallback = kInternalErrorText;
            // With this flag set, text already stored for the error is kept and the flag is used
            // up; otherwise old text is dropped so that a new one is formatted below.
            if (t.cs.flags & kRfStatementText) {
                fallback = kUserDefinedErrorText;
                t.cs.flags &= static_cast<std::uint16_t>(~kRfStatementText);
            } else {
                ClearErrorText(t);
            }
            t.error = number;
            t.erl = t.cs.line;
            if (!t.error_text) FormatRunErrorText(number, fallback, t);
        }
        CallState* st = &t.cs;
        CallState* bottom = st;
        while (st) {
            // A frame already in its handler is passed over, so an error raised inside a handler
            // goes to the callers.
            if (kind == kTrappable && !(st->flags & kRfInHandler)) {
                if (std::uint16_t h = FindHandler(t, st->handlers, number)) {
                    HandlerRecord r = ReadHandler(t, h);
                    if (r.kind == kHandlerResumeNext) {
                        CodeAddr next = kNoAddr;
                        if (st->statement != kNoAddr) {
                            // The search works on the 16-bit offset and the stub-space bit is put
                            // back after: from 0x10020, a next statement at 0x34 gives 0x10034.
                            auto code = CodeSpace(*st, st->statement);
                            if (auto at = NextStatementAddress(code, st->statement & 0xFFFF))
                                next = (st->statement & kStubSpace) | static_cast<CodeAddr>(*at);
                        }
                        // The catch at the end of this function turns this into kRunFailed, with
                        // no report to the host.
                        if (next == kNoAddr) RaiseUntrappable(kErrInternal);
                        st->resume = next;
                        st->ip = kStubSpace | kResumeNextStub;
                    } else {
                        st->flags |= kRfInHandler;
                        st->resume = st->statement;
                        st->ip = r.handler;
                    }
                    t.erl = NearestLine(t, st);
                    return kRunDone;
                }
            }
            // Every frame passed over is set to return at once. If A calls B, B calls C and only A
            // traps, C and B both go to the return stub and A resumes at its handler.
            st->ip = kStubSpace | kReturnStub;
            bottom = st;
            st = CallerOf(t, st);
        }
        if (kind == kUnwindLikeEnd) return kRunDone;
        // The bottom frame's flags decide: an expression run neither reports to the host nor
        // closes files here.
        if (!(bottom->flags & kRfExpressionRun) && t.error != 0) {
            const ErrorInsert parts[3] = {
                raised_in ? std::string(raised_in->Name()) : std::string(),
                std::int32_t{raised_line}, std::string(StringText(s, t.error_text))};
            std::string text = FormatErrorTemplate(s.error_location_format, parts);
            // The host answers 47 to keep the session's files open.
            if (CallClientProc(s, ZSI_EVENT_RUN_ERROR,
                               reinterpret_cast<std::uintptr_t>(text.c_str()),
                               t.error) != kKeepFilesOpen)
                CloseAllFiles(s);
        }
        return kRunFailed;
    } catch (...) {
        // Nothing thrown while dispatching leaves this function, so a failure here also ends as
        // kRunFailed.
        return kRunFailed;
    }
}

// Makes the same search as DispatchRunError but changes no registers; `current_only` stops it
// after the running procedure.
bool IsErrorTrapped(ScriptThread& t, std::uint16_t number, bool current_only) {
    for (CallState* st = &t.cs; st; st = CallerOf(t, st)) {
        if (!(st->flags & kRfInHandler) && FindHandler(t, st->handlers, number)) return true;
        if (current_only) break;
    }
    return false;
}

}  // namespace merok::script
