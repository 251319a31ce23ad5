/*
 * Feeds the parser from one SourceReader object, which is replaced in place for an included text
 * and put back afterwards, so the pointers held in context_ stay valid. ScanToken moves the reader
 * to the next token; ClassifyIdentifier and TokenText work on the token it left, so they must run
 * before the next scan. BeginInclude and EndInclude keep saved_ and included_ in step.
 */
#include "script/compiler/scanner_token_source.h"

#include "script/compiler/compile_errors.h"

#include <string>

namespace merok::script {

ScannerTokenSource::ScannerTokenSource(SourceReadProc read, ScriptSession* session, void* source,
                                       IncludeOpener open_include, CallableLookup lookup)
    : reader_(read, session, source, false), open_include_(std::move(open_include)) {
    BuildKeywordTable(keywords_);
    reader_.Open();
    context_.reader = &reader_;
    context_.keywords = &keywords_;
    context_.lookup = std::move(lookup);
}

int ScannerTokenSource::ScanToken(CompileContext&) {
    return merok::script::ScanToken(reader_);
}

int ScannerTokenSource::ClassifyIdentifier(CompileContext& ctx) {
    const ScannerFlags& f = ctx.scanner;
    context_.after_option = f.compareAllowed;
    context_.member_name = f.afterDot || f.dotStatement;
    context_.member_decls = f.memberDecl;
    context_.in_class = (ctx.scopeFlags & 2) != 0 || body_ == Body::Class;
    context_.statement_start = f.statementStart;
    context_.rem_allowed = f.remAllowed;
    context_.sub_name = f.statementStart || f.dotStatement;
    if (warnsTo_ != &ctx) {
        warnsTo_ = &ctx;
        context_.warn = [&ctx](std::uint16_t id, std::string_view text) {
            ReportCompileError(id, std::string(text).c_str(), kSeverityError, ctx);
        };
    }
    int token = merok::script::ClassifyIdentifier(context_);
    // A word behind TokEnd closes the body it names, so END CLASS gives Body::None, while CLASS
    // without END gives Body::Class. The next call reads this for in_class.
    if (token == TokClass || token == TokType)
        body_ = reader_.prev_token == TokEnd ? Body::None
                : token == TokClass          ? Body::Class
                                             : Body::Type;
    ctx.rememberedKeyword = context_.remembered_keyword ? context_.remembered_keyword : -1;
    return token;
}

std::string_view ScannerTokenSource::TokenText() const {
    return reader_.Slice(reader_.tok_start, reader_.pos);
}

bool ScannerTokenSource::BeginInclude(CompileContext&, std::string_view file_name) {
    if (!open_include_) return false;
    std::optional<std::string> text = open_include_(file_name);
    if (!text) return false;
    // The reader keeps a raw pointer to the record's source, so the record lives on the heap,
    // where it stays put when included_ grows.
    auto inc = std::make_unique<Included>();
    inc->name = std::string(file_name);
    inc->text = std::move(*text);
    inc->source.text = inc->text;
    BeginIncludedText(reader_, saved_, ReadTextSource, &inc->source, 0);
    included_.push_back(std::move(inc));
    return true;
}

void ScannerTokenSource::EndInclude(CompileContext&) {
    if (included_.empty()) return;
    // The reader goes back first, because the included one still points into the record that
    // pop_back frees.
    EndIncludedText(reader_, saved_);
    included_.pop_back();
}

std::string_view ScannerTokenSource::IncludeFileName() const {
    return included_.empty() ? std::string_view() : std::string_view(included_.back()->name);
}

}  // namespace merok::script
