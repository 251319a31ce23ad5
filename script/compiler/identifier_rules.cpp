// Classifying a scanned identifier: keyword or name, with the context rules of the parser.
#include "script/compiler/scan_automaton.h"
#include "script/compiler/scanner.h"
#include "script/compiler/tokens.h"

#include <string>

namespace merok::script {

namespace {

bool IsWordChar(std::uint8_t c) {
    const CharClass cc = kCharClassOf[c];
    return (cc >= CcUpperB && cc <= CcLetter) || cc == CcDigit01 || cc == CcDigit27 ||
           cc == CcDigit89;
}

// Offset from the position of the first character after blanks.
std::size_t SkipBlanks(SourceReader& r, std::size_t k) {
    while (IsBlank(r.Ahead(k))) ++k;
    return k;
}

// Offset after blanks and line continuations.
std::size_t SkipBlanksAndContinuations(SourceReader& r, std::size_t k) {
    // A '_' is a continuation only when nothing but blanks separates it from the line end;
    // otherwise k stays on the '_'. For " _ \n  .." k moves to 1, then to 4 behind the newline,
    // and 6 is returned.
    for (;;) {
        k = SkipBlanks(r, k);
        if (r.Ahead(k) != '_') return k;
        std::size_t j = SkipBlanks(r, k + 1);
        if (r.Ahead(j) != '\n') return k;
        k = j + 1;
    }
}

// Whether the next word after blanks is the given (upper-case) word.
bool NextWordIs(SourceReader& r, std::string_view word) {
    std::size_t k = SkipBlanks(r, 0);
    // The character behind must not continue the word, or ASSET would pass for AS.
    return r.WordAhead(k, word) && !IsWordChar(r.Ahead(k + word.size()));
}

// Tells a lone END from one that opens a longer form such as END IF; ELSE counts because a
// one-line IF may have END before it.
bool EndsStatement(SourceReader& r) {
    const std::uint8_t c = r.Ahead(SkipBlanks(r, 0));
    return c == '\n' || c == ':' || c == '\'' || c == kEndChar || NextWordIs(r, "ELSE");
}

bool TakesSuffixedName(int token, char suffix) {
    // Relies on the numbering of the tokens: moving one into or out of this range changes which
    // words are looked up again with their '$'.
    if (suffix == '$' && token >= TokBin && token <= TokUcase) return true;
    return token == TokInput || token == TokInputb || token == TokCurdir || token == TokDir ||
           token == TokErrorKw;
}

int Classified(SourceReader& r, int token) {
    r.last_token = token;
    return token;
}

int NameToken(ScanContext& ctx) {
    // Only a name found callable uses up sub_name; any other name leaves it set.
    if (ctx.sub_name && IsCallableName(ctx)) {
        ctx.sub_name = false;
        return TokSubName;
    }
    return TokId;
}

}  // namespace

int SuffixIndex(char last) {
    switch (last) {
        case '%':
            return 0;
        case '&':
            return 1;
        case '!':
            return 2;
        case '#':
            return 3;
        case '@':
            return 4;
        case '$':
            return 5;
        default:
            return 7;
    }
}

// Looks the word up without its type suffix, then lets the context overrule the table: a keyword
// can still become a name, a label stops before its colon, and REM and END have special forms.
// Each path returns through Classified, so last_token agrees with the answer.
int ClassifyIdentifier(ScanContext& ctx) {
    SourceReader& r = *ctx.reader;
    const bool member_name = ctx.member_name || ctx.next_member_name;
    const bool member_decls = ctx.member_decls || ctx.next_member_decls;
    const bool after_decl_keyword = ctx.next_member_decls;
    // Both flags hold for one word: read above, cleared here, and set again below when this word
    // governs the next. In a class member list, PROPERTY sets next_member_decls, so a following
    // GET stays a keyword; GET sets next_member_name, so the word after it is a name even if
    // spelled like a keyword.
    ctx.next_member_name = ctx.next_member_decls = false;

    const std::string_view word = r.Slice(r.tok_start, r.pos);
    const bool has_suffix = !word.empty() && SuffixIndex(word.back()) != 7;
    const std::string_view base = has_suffix ? word.substr(0, word.size() - 1) : word;

    int token = -1;
    if (base.size() <= ctx.keywords->longest) token = LookupKeyword(base, *ctx.keywords);
    // The table holds every token name, but these three come only from context, so a source word
    // spelled like one must stay a name.
    if (token == TokEndStmt || token == TokLabelName || token == TokSubName) token = -1;
    if (token == TokCompare && !ctx.after_option) token = -1;
    bool bad_suffix = false;
    // For words that take the suffix, a second look-up with it decides, and a miss makes an
    // ordinary name. Other keywords keep their token; their warning waits until the word is known
    // not to be a member name.
    if (token >= 0 && has_suffix) {
        if (TakesSuffixedName(token, word.back()))
            token = LookupKeyword(word, *ctx.keywords);
        else
            bad_suffix = true;
    }

    if (token < 0) {
        if (r.at_line_start) {
            std::size_t k = SkipBlanks(r, 0);
            if (r.Ahead(k) == ':') {
                r.pos += k;
                return Classified(r, TokLabelName);
            }
        }
        return Classified(r, NameToken(ctx));
    }

    if (token == TokAs) ctx.remembered_keyword = 0;
    if (member_name) return Classified(r, NameToken(ctx));
    if (member_decls && token != TokRem) {
        const bool keeps = [&] {
            if (ctx.in_class) {
                switch (token) {
                    case TokFunction:
                    case TokSub:
                    case TokGet:
                    case TokSet:
                        ctx.next_member_name = true;
                        return true;
                    case TokProperty:
                    case TokStatic:
                    case TokPublic:
                    case TokPrivate:
                        ctx.next_member_decls = true;
                        return true;
                    case TokDeclare:
                        // A following AS shows that the word is itself the member being declared,
                        // as in "Declare AS INTEGER"; DIM and END are tested the same way.
                        return !NextWordIs(r, "AS");
                    case TokDim:  // DIM starts a member declaration (after PUBLIC it is a name)
                        return !after_decl_keyword && !NextWordIs(r, "AS");
                    default:
                        break;
                }
            }
            return token == TokEnd && !NextWordIs(r, "AS");
        }();
        if (!keeps) {
            // Keeps the keyword's number, which the returned TokId no longer tells.
            ctx.remembered_keyword = token;
            return Classified(r, TokId);
        }
    }
    if (bad_suffix && ctx.warn) ctx.warn(kCompileIllegalKeywordSuffix, word);
    if (ctx.statement_start || ((member_decls || ctx.rem_allowed) && token == TokRem)) {
        if (token == TokRem) {
            // The rest of the line becomes a comment: the character behind RE turns into an
            // apostrophe and scanning goes on from there.
            r.WindowData()[r.tok_start + 2] = '\'';
            // With the word at 10, the M at 12 is overwritten and pos becomes 12, so the
            // apostrophe is read next.
            r.pos = r.tok_start + 2;
            return Classified(r, TokRem);
        }
        if (token == TokEnd && EndsStatement(r)) return Classified(r, TokEndStmt);
    }
    return Classified(r, token);
}

bool IsCallableName(ScanContext& ctx) {
    SourceReader& r = *ctx.reader;
    if (ctx.in_class) {
        std::size_t k = SkipBlanksAndContinuations(r, 0);
        // In a class, a name with '..' behind it, even on a continued line, only leads to what
        // follows and is not the SUB being called.
        if (r.Ahead(k) == '.' && r.Ahead(k + 1) == '.') return false;
    }
    std::string_view word = r.Slice(r.tok_start, r.pos);
    if (!word.empty() && SuffixIndex(word.back()) != 7) word.remove_suffix(1);
    if (word.size() > kMaxIdentifierLength) return false;
    std::uint8_t* text = r.WindowData() + r.tok_start;
    // Changes the scan window itself, so the letters stay upper-case whatever the answer; a suffix
    // is left alone.
    for (std::size_t i = 0; i < word.size(); ++i)
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<std::uint8_t>(text[i] - 'a' + 'A');
    if (!ctx.lookup) return false;
    // The token before this identifier: a lone '.' asks the session's default class.
    const NameScope scope = r.prev_token == TokDot || r.prev_token == TokDotDot
                                ? NameScope::DefaultClass
                            : ctx.in_class ? NameScope::Class
                                           : NameScope::Current;
    const CallableSymbol sym = ctx.lookup(word, scope);
    constexpr std::uint16_t kNoResult = 10;
    return sym.kind == 8 || ((sym.kind == 15 || sym.kind == 18) && sym.result_type == kNoResult);
}

}  // namespace merok::script
