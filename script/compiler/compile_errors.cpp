/*
 * Turns error ids into texts and passes errors to the host's error procedure. ReportCompileError
 * looks up the pattern with CompileErrorText, fills it with FormatErrorText, works out the source
 * position and calls ctx.errorProc. The host's answer, the severity and the running error count
 * then decide whether it returns or leaves through EndCompilation, so a caller must be ready for
 * both. The count, the limit and the report flags are kept in the CompileContext.
 */
#include "script/compiler/compile_errors.h"

#include "script/compiler/compile_context.h"
#include "script/core/compile_error_texts.h"
#include "script/core/script_error.h"
#include "script/core/values/library_strings.h"

namespace merok::script {

namespace {
// The session keeps this text in memory, so that it can be shown when memory is short.
constexpr std::string_view kOutOfMemoryText = "Out of memory";
// In the numbering of run-time error texts as 300 + n this is number 7, well past the last compile
// error id, 194.
constexpr std::uint16_t kOutOfMemoryId = 307;
}  // namespace

// Ids 0 to 194 come from the table, 307 from the constant above without a lookup in the library's
// strings, and the rest from LibraryString. The bound is tested first because it also guards the
// array index: 194 is the last id that reads the table, 195 already falls through.
std::string_view CompileErrorText(std::uint16_t id) {
    if (id < kCompileErrorTextCount) return kCompileErrorTexts[id];
    if (id == kOutOfMemoryId) return kOutOfMemoryText;
    return LibraryString(id);
}

// Copies the pattern and replaces its first %s or %d by the argument as text; a later placeholder
// is copied as it stands. A percent sign inside the argument is not interpreted, because only the
// pattern is scanned.
std::string FormatErrorText(std::string_view pattern, std::string_view argument) {
    constexpr std::size_t limit = kErrorTextSize - 1;
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < pattern.size() && out.size() < limit; ++i) {
        // The test of i + 1 keeps a pattern that ends in a percent sign from being read past its
        // end; that sign is copied like an ordinary character.
        if (!filled && pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            // The argument gets only the room that is left. "Not a member: " takes 14 characters,
            // so of a longer name 113 characters remain and the text stops at 127, one below
            // kErrorTextSize for the terminator.
            out.append(argument.substr(0, limit - out.size()));
            filled = true;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// Leaves by exception, so the callers' remaining statements do not run and cleanup must hang on
// the exception path.
[[noreturn]] void EndCompilation() {
    RaiseException(MakeExceptionCode(kApiStatusFamily, kApiCompileFailed));
}

// Severity 1 also marks the statement as being in error, while severity 0 leaves that mark alone.
// The function returns only for an error that lets the compilation go on.
void ReportCompileError(std::uint16_t id, const char* argument, int severity, CompileContext& ctx) {
    ++ctx.errorCount;
    if (severity == kSeverityError) ctx.statementInError = true;
    const bool suppressed = (ctx.reportFlags & kReportSuppressNonFatal) != 0;
    ctx.reportFlags |= kReportAny;
    // A suppressed error has been counted and has set kReportAny by now, but it reaches neither
    // the host nor the limit test below. Fatal errors are reported in spite of the suppression.
    if (severity < kSeverityFatal && suppressed) return;

    std::string_view pattern = CompileErrorText(id);
    // Without an argument the pattern is passed on unformatted, so a pattern containing %s would
    // show it literally; it is still cut to 127 characters.
    std::string text = argument != nullptr ? FormatErrorText(pattern, argument)
                                           : std::string(pattern.substr(0, kErrorTextSize - 1));

    std::uint16_t line = 0;
    std::string file;
    if (severity == kSeverityStatement) {
        line = ctx.statementLine;
        file = ctx.statementFile;
    } else if (ctx.tokens != nullptr) {
        line = ctx.tokens->CurrentLine();
        file = std::string(ctx.tokens->IncludeFileName());
    }
    std::uint16_t answer = 0;
    if (ctx.errorProc != nullptr)
        answer = ctx.errorProc(ctx.session, ctx.module, 0, id, line, text.c_str(),
                               file.empty() ? nullptr : file.c_str());
    // Any answer other than 0 from the host stops the compilation; a fatal error stops it whatever
    // the host answers.
    if (answer != 0 || severity == kSeverityFatal) EndCompilation();
    // The error that reaches the limit is reported itself before this closing message: with a
    // limit of 20, the twentieth error goes out and then the message that the maximum is reached.
    // Suppressed errors have added to the same count.
    if (ctx.errorCount >= ctx.errorLimit) {
        std::string last(CompileErrorText(kCompileTooManyErrors));
        if (ctx.errorProc != nullptr)
            ctx.errorProc(ctx.session, ctx.module, 0, kCompileTooManyErrors, line, last.c_str(),
                          nullptr);
        EndCompilation();
    }
}

}  // namespace merok::script
