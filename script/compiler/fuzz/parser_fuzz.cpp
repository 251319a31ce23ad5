// Fuzz target of the script front end. The first byte chooses the form of the rest: source
// text for the scanner and parser, or a list of token numbers and scanner codes handed to
// the parser directly (which reaches grammar states that random text rarely does). Every
// %INCLUDE opens the same small text again, so nesting limits are reached too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/compiler/compile_driver.h"
#include "script/compiler/scanner_token_source.h"
#include "script/compiler/tokens.h"
#include "script/core/script_error.h"

namespace {

using namespace merok::script;

extern "C" std::uint16_t IgnoreError(SessionLink*, ScriptModule*, std::uint16_t, std::uint16_t,
                                     std::uint16_t, const char*, const char*) {
    return 0;
}

class BytesTokens : public TokenSource {
public:
    BytesTokens(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int ScanToken(CompileContext&) override {
        if (pos_ + 1 >= size_) {
            text_ = "\x1A";
            return TokEndOfFile;
        }
        int v = (data_[pos_] << 8 | data_[pos_ + 1]) % (kTokenCount + 12) - 12;
        pos_ += 2;
        text_ = v >= 0 ? kTokenNames[static_cast<std::size_t>(v)] : "?";
        if (v == TokStrconst) text_ = "\"f\"";
        return v;
    }
    int ClassifyIdentifier(CompileContext&) override { return TokId; }
    std::string_view TokenText() const override { return text_; }
    std::uint16_t CurrentLine() const override { return 1; }
    std::uint16_t MainLine() const override { return 1; }
    bool BeginInclude(CompileContext&, std::string_view) override {
        ++depth_;
        return true;
    }
    void EndInclude(CompileContext&) override { --depth_; }
    std::string_view IncludeFileName() const override { return depth_ > 0 ? "inc" : ""; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::string text_;
};

void Compile(TokenSource& tokens) {
    CompileContext ctx;
    InitCompileContext(ctx, IgnoreError, tokens, nullptr, nullptr);
    try {
        CompileModule(ctx);
    } catch (const ScriptException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        BytesTokens tokens(data + 1, size - 1);
        Compile(tokens);
    } else {
        TextSource text{std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 0};
        ScannerTokenSource tokens(ReadTextSource, nullptr, &text,
                                  [](std::string_view) -> std::optional<std::string> {
                                      return std::string("x = 1\n%INCLUDE \"again\"\n");
                                  });
        Compile(tokens);
    }
    return 0;
}
