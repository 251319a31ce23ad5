// Test helper: scans a text into a readable token stream.
#pragma once

#include "script/compiler/scanner.h"
#include "script/compiler/tokens.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ScanFixture {
    explicit ScanFixture(std::string_view text) : owned(text), source{owned} {
        merok::script::BuildKeywordTable(keywords);
        reader =
            merok::script::SourceReader(merok::script::ReadTextSource, nullptr, &source, false);
        reader.Open();
        context.reader = &reader;
        context.keywords = &keywords;
        context.warn = [this](std::uint16_t id, std::string_view text) {
            warnings += std::to_string(id) + ":" + std::string(text) + " ";
        };
    }

    // One token, identifiers classified; a statement starts after a newline or colon.
    int Next() {
        int t = merok::script::ScanToken(reader);
        if (t == merok::script::TokId) {
            context.statement_start = statement_start;
            t = merok::script::ClassifyIdentifier(context);
        }
        statement_start = t == merok::script::TokEol || t == merok::script::TokEos ||
                          t == merok::script::TokLabelName;
        return t;
    }

    std::string Text() const { return std::string(reader.Slice(reader.tok_start, reader.pos)); }

    // "name" per token, "name(text)" for tokens with a text of their own, "!code(text)" for a
    // negative answer (just "!8" for a token too long); up to the end of the text or the first
    // negative answer.
    std::string Stream(int limit = 1000) {
        std::string out;
        for (int i = 0; i < limit; ++i) {
            int t = Next();
            if (!out.empty()) out += ' ';
            if (t == merok::script::kScanTokenTooLong) return out + "!8";
            if (t < 0) return out + "!" + std::to_string(-t) + "(" + Text() + ")";
            out += merok::script::kTokenNames[t];
            if (HasText(t)) out += "(" + Text() + ")";
            if (t == merok::script::TokEndOfFile) break;
        }
        return out;
    }

    static bool HasText(int t) {
        using namespace merok::script;
        return t == TokId || t == TokLabelName || t == TokSubName ||
               (t >= TokBinaryconst && t <= TokProdconst) || t == TokProductstr;
    }

    std::string owned;
    merok::script::TextSource source;
    merok::script::KeywordTable keywords;
    merok::script::SourceReader reader;
    merok::script::ScanContext context;
    bool statement_start = true;
    std::string warnings;
};
