/*
 * Answers the parser's token requests from reader_, copying the parser's flags into scan_ before a
 * word is classified and the remembered keyword back afterwards. Both scanning calls store the
 * compilation in ctx_, which is where the warning callback reports. An include swaps the contents
 * of reader_, with the outer reader kept in saved_ and the file name in includeNames_ until
 * EndInclude.
 */
#include "compiler/scanner_tokens.h"

#include "compiler/compile_errors.h"

namespace merok::script {

ScannerTokens::ScannerTokens(SourceReadProc read, ScriptSession* session, ScriptModule* module, IncludeOpener opener)
    : reader_(read, session, module, false), opener_(std::move(opener)) {
    BuildKeywordTable(keywords_);
    reader_.Open();
    scan_.reader = &reader_;
    scan_.keywords = &keywords_;
    // The callback reads ctx_ when it runs, so it follows the latest compilation; the captured
    // this means the object must stay where it is.
    scan_.warn = [this](std::uint16_t error, std::string_view text) {
        if (ctx_ != nullptr) ReportCompileError(error, std::string(text).c_str(), kSeverityError, *ctx_);
    };
}

int ScannerTokens::ScanToken(CompileContext& ctx) {
    ctx_ = &ctx;
    return merok::script::ScanToken(reader_);
}

int ScannerTokens::ClassifyIdentifier(CompileContext& ctx) {
    ctx_ = &ctx;
    scan_.after_option = ctx.scanner.compareAllowed;
    scan_.member_name = ctx.scanner.afterDot;
    scan_.member_decls = ctx.scanner.memberDecl;
    scan_.in_class = (ctx.scopeFlags & 2) != 0;
    scan_.statement_start = ctx.scanner.statementStart;
    scan_.sub_name = ctx.scanner.statementStart || ctx.scanner.dotStatement;
    int token = merok::script::ClassifyIdentifier(scan_);
    ctx.rememberedKeyword = scan_.remembered_keyword > 0 ? scan_.remembered_keyword : -1;
    return token;
}

std::string_view ScannerTokens::TokenText() const { return reader_.Slice(reader_.tok_start, reader_.pos); }

bool ScannerTokens::BeginInclude(CompileContext&, std::string_view fileName) {
    SourceReadProc read = nullptr;
    void* source = nullptr;
    if (!opener_ || !opener_(fileName, read, source)) return false;
    // Only the pointer to the source record is passed on, so what the opener supplied has to live
    // until EndInclude.
    BeginIncludedText(reader_, saved_, read, source, 0);
    includeNames_.emplace_back(fileName);
    return true;
}

void ScannerTokens::EndInclude(CompileContext&) {
    EndIncludedText(reader_, saved_);
    if (!includeNames_.empty()) includeNames_.pop_back();
}

std::string_view ScannerTokens::IncludeFileName() const {
    return includeNames_.empty() ? std::string_view() : std::string_view(includeNames_.back());
}

}  // namespace merok::script
