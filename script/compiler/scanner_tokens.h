// The parser's token source over the scanner: the source reader's window, the keyword table
// and the scanner's context, with included texts read through a caller's opener.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/keyword_table.h"
#include "compiler/scanner.h"
#include "compiler/source_reader.h"

namespace merok::script {

// Opens an included file: sets the reader procedure and its source record; false when the
// file cannot be opened.
using IncludeOpener = std::function<bool(std::string_view fileName, SourceReadProc& read, void*& source)>;

class ScannerTokens : public TokenSource {
public:
    // Reads the main text with read from module (its source record set by the caller).
    ScannerTokens(SourceReadProc read, ScriptSession* session, ScriptModule* module, IncludeOpener opener);

    // Name lookups for telling statement calls (SubName); none by default.
    void SetCallableLookup(CallableLookup lookup) { scan_.lookup = std::move(lookup); }

    int ScanToken(CompileContext& ctx) override;
    int ClassifyIdentifier(CompileContext& ctx) override;
    std::string_view TokenText() const override;
    std::uint16_t CurrentLine() const override { return reader_.line; }
    std::uint16_t MainLine() const override { return reader_.main_line; }
    bool BeginInclude(CompileContext& ctx, std::string_view fileName) override;
    void EndInclude(CompileContext& ctx) override;
    std::string_view IncludeFileName() const override;

private:
    SourceReader reader_;
    std::vector<SourceReader> saved_;
    std::vector<std::string> includeNames_;
    KeywordTable keywords_;
    ScanContext scan_;
    IncludeOpener opener_;
    CompileContext* ctx_ = nullptr;
};

}  // namespace merok::script
