// The parser's token source over the scanner: source window, keyword table, identifier rules
// with the parser's context flags, and included texts.
#pragma once

#include "script/compiler/compile_context.h"
#include "script/compiler/scanner.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merok::script {

// Finds and reads an included file (along the session's source path); nothing when it cannot
// be opened.
using IncludeOpener = std::function<std::optional<std::string>(std::string_view file_name)>;

class ScannerTokenSource : public TokenSource {
public:
    // The main text is read through `read` from `source`.
    ScannerTokenSource(SourceReadProc read, ScriptSession* session, void* source,
                       IncludeOpener open_include = {}, CallableLookup lookup = {});

    int ScanToken(CompileContext& ctx) override;
    int ClassifyIdentifier(CompileContext& ctx) override;
    std::string_view TokenText() const override;
    std::uint16_t CurrentLine() const override { return reader_.line; }
    std::uint16_t MainLine() const override { return reader_.main_line; }
    bool BeginInclude(CompileContext& ctx, std::string_view file_name) override;
    void EndInclude(CompileContext& ctx) override;
    std::string_view IncludeFileName() const override;

    const SourceReader& reader() const { return reader_; }

private:
    struct Included {
        std::string name;
        std::string text;
        TextSource source;
    };
    KeywordTable keywords_;
    SourceReader reader_;
    std::vector<SourceReader> saved_;
    std::vector<std::unique_ptr<Included>> included_;
    ScanContext context_;
    const CompileContext* warnsTo_ = nullptr;  // the compilation context_.warn reports to
    IncludeOpener open_include_;
    // The kind of body being read, followed from the words CLASS and TYPE (and END before
    // them), for the member rules until the declarations keep the scope.
    enum class Body { None, Class, Type } body_ = Body::None;
};

}  // namespace merok::script
