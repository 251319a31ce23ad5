#include "script/compiler/scanner.h"

#include "script/compiler/scan_automaton.h"
#include "script/compiler/tokens.h"

namespace merok::script {

namespace {

int Answer(SourceReader& r, int token) {
    r.prev_token = r.last_token;
    r.last_token = token;
    if (token == TokEol) r.after_newline = true;
    return token;
}

// Moves the position on while `more` accepts the byte there and answers the first byte it
// does not accept. Below the refill threshold the bytes are read straight from the window
// with the position kept in a register; at the threshold At refills as it always does.
template <class More>
std::uint8_t Advance(SourceReader& r, More&& more) {
    for (;;) {
        const std::uint8_t* w = r.WindowData();
        const std::size_t limit = r.ReadLimit();
        std::size_t i = r.pos;
        for (; i < limit; ++i)
            if (!more(w[i])) {
                r.pos = i;
                return w[i];
            }
        r.pos = i;
        const std::uint8_t c = r.Cur();
        if (!more(c)) return c;
        ++r.pos;
    }
}

// Skips to the newline or end character that ends the line, without consuming it. The token
// start follows, so a long comment never has to fit the window.
void SkipToLineEnd(SourceReader& r) {
    for (std::uint8_t c; (c = r.Cur()) != '\n' && c != kEndChar; ++r.pos) r.tok_start = r.pos;
    r.tok_start = r.pos;
}

// Consumes the newline at the position and counts it.
bool ConsumeNewline(SourceReader& r) {
    ++r.pos;
    if (!r.NextLine()) return false;
    r.line_start = static_cast<std::ptrdiff_t>(r.pos);
    return true;
}

bool NoStartTransition(std::uint8_t c) {
    const CharClass cc = kCharClassOf[c];
    return ScanStep(SsStart, c) == kNoTransition && cc != CcBlank && cc != CcApostrophe;
}

int MultilineString(SourceReader& r) {
    ++r.pos;
    for (;;) {
        const std::uint8_t c = r.Cur();
        if (c == kEndChar) return kScanUnterminatedMultiline;
        if (c == '|') {
            if (r.Ahead(1) == '|') {
                r.pos += 2;
                continue;
            }
            ++r.pos;
            return kScanMultilineString;
        }
        if (c == '\n') {
            if (!ConsumeNewline(r)) return kScanTooManyLines;
            continue;
        }
        ++r.pos;
    }
}

// Skips a %REM block up to and with the rest of its %ENDREM line; 0 when done.
int SkipRemBlock(SourceReader& r) {
    r.prev_kept = false;  // nothing before the block is needed any more
    SkipToLineEnd(r);
    for (;;) {
        if (r.Cur() == kEndChar) return kScanUnterminatedRem;
        if (!ConsumeNewline(r)) return kScanTooManyLines;
        r.tok_start = r.pos;
        while (IsBlank(r.Cur())) r.tok_start = ++r.pos;
        if (r.Cur() == '%' && r.WordAhead(1, "ENDREM")) {
            r.pos += 7;
            SkipToLineEnd(r);
            return 0;
        }
        SkipToLineEnd(r);
    }
}

int Scan(SourceReader& r) {
    r.prev_start = r.tok_start;
    r.prev_end = r.pos;
    r.prev_kept = true;
    r.blank_count = 0;
    for (;;) {
        if (r.after_newline) {
            if (!r.NextLine()) return Answer(r, kScanTooManyLines);
            r.line_start = static_cast<std::ptrdiff_t>(r.pos);
            r.after_newline = false;
            r.continued = false;
        }
        r.tok_start = r.pos;
        std::uint8_t c = r.Cur();
        if (IsBlank(c)) {
            std::uint16_t blanks = r.blank_count;
            Advance(r, [&blanks](std::uint8_t b) {
                if (!IsBlank(b)) return false;
                ++blanks;
                return true;
            });
            r.blank_count = blanks;
            // The token starts behind the blanks, as the next round would start it.
            r.tok_start = r.pos;
            c = r.Cur();
        }
        // A refill moves the position and the line start alike, so this holds across one.
        r.at_line_start = !r.continued && static_cast<std::ptrdiff_t>(r.pos) == r.line_start;

        if (c == kEndChar) {
            // The text always ends with a newline before its end.
            if (r.last_token == TokEndOfFile || r.last_token == kScanIncludeEnd)
                return r.last_token;
            if (r.last_token != TokEol) {
                r.prev_token = r.last_token;
                r.last_token = TokEol;
                return TokEol;
            }
            return Answer(r, r.included ? kScanIncludeEnd : TokEndOfFile);
        }
        if (c == '\'') {
            SkipToLineEnd(r);
            continue;
        }
        if (c == '_') {  // continues the statement on the next line
            ++r.pos;
            while (IsBlank(r.Cur())) ++r.pos;
            if (r.Cur() == '\'') SkipToLineEnd(r);
            const std::uint8_t after = r.Cur();
            if (after != '\n' && after != kEndChar) return Answer(r, kScanBadContinuation);
            if (after == '\n' && !ConsumeNewline(r)) return Answer(r, kScanTooManyLines);
            r.continued = true;
            ++r.statement_line;
            r.blank_count = 0;
            continue;
        }
        if (NoStartTransition(c)) {
            if (c == '|') return Answer(r, MultilineString(r));
            if (c == '%' && r.at_line_start) {
                if (r.WordAhead(1, "INCLUDE")) {
                    r.pos += 8;
                    return Answer(r, kScanInclude);
                }
                if (r.WordAhead(1, "REM")) {
                    r.pos += 4;
                    if (int code = SkipRemBlock(r)) return Answer(r, code);
                    continue;
                }
                // Anything else, a written %INCEND too, is no directive: the end of an
                // included text is never taken from the text itself.
            }
            while (NoStartTransition(r.Cur())) ++r.pos;
            return Answer(r, kScanNoToken);
        }

        std::uint8_t state = SsStart;
        Advance(r, [&state](std::uint8_t b) {
            const std::uint8_t next = ScanStep(state, b);
            if (next == kNoTransition) return false;
            state = next;
            return true;
        });
        const int token = kScanAutomaton.token[state];
        if (token >= 0) return Answer(r, token);
        if (state == SsString) return Answer(r, kScanUnterminatedString);
        if (state == SsBracket) return Answer(r, kScanUnterminatedBracket);
        return Answer(r, kScanNoToken);
    }
}

}  // namespace

int ScanToken(SourceReader& reader) {
    try {
        return Scan(reader);
    } catch (const TokenTooLong&) {
        return Answer(reader, kScanTokenTooLong);
    }
}

}  // namespace merok::script
