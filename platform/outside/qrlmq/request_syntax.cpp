// The request grammar: names, criteria, formulas, attributes and joins of request cells.
#include "platform/outside/qrlmq/request_syntax.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace merok::qrlmq {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw RequestError(kStatusSyntax, what);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentChar(char c) {
    return IsAlpha(c) || IsDigit(c) || c == '$' || c == '#';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

constexpr std::size_t kMaxName = 255;

// Applied to bare and braced parts alike. A braced name may hold blanks, dots or signs, so length,
// emptiness and NUL are the only things refused here.
void CheckNamePart(const std::string& part) {
    if (part.empty()) Fail("empty name");
    if (part.size() > kMaxName) Fail("name longer than 255 characters");
    if (part.find('\0') != std::string::npos) Fail("name holds a NUL");
}

// A number as the whole text: an integer that fits 64 bits, else a finite real.
std::optional<Value> ParseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // digits counts both sides of the point, so ".5" and "5." are numbers and "." alone is not.
    std::size_t digits = 0, j = i;
    while (j < s.size() && IsDigit(s[j])) ++j, ++digits;
    bool integral = j == s.size();
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && IsDigit(s[j])) ++j, ++digits;
    }
    if (!digits) return std::nullopt;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t e = j;
        while (j < s.size() && IsDigit(s[j])) ++j;
        if (e == j) return std::nullopt;
    }
    // The number has to fill the text: "12 kg" is no number, and ParseCriterion then keeps it as a
    // text value.
    if (j != s.size()) return std::nullopt;
    // from_chars takes a leading "-" but not a "+", so the plus is stepped over.
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    // An integer too large for 64 bits, such as 9223372036854775808, fails here and goes on to be
    // read as a real.
    if (integral) {
        std::int64_t v = 0;
        auto r = std::from_chars(b, s.data() + s.size(), v);
        if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return Value::Integer(v);
    }
    double d = 0;
    auto r = std::from_chars(b, s.data() + s.size(), d);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(d))
        return std::nullopt;
    return Value::Real(d);
}

// A quoted literal at s[pos] ('...' or "...", the quote doubled inside); pos moves past it.
std::string ReadQuoted(std::string_view s, std::size_t& pos) {
    // The opening quote decides which one closes: 'it''s' gives it's, and a " inside single quotes
    // is an ordinary character.
    char q = s[pos++];
    std::string out;
    while (true) {
        if (pos >= s.size()) Fail("unterminated quoted text");
        char c = s[pos++];
        if (c == q) {
            if (pos < s.size() && s[pos] == q) {
                out += q;
                ++pos;
                continue;
            }
            return out;
        }
        out += c;
    }
}

// A braced name at s[pos] == '{'; "}}" stands for "}".
std::string ReadBraced(std::string_view s, std::size_t& pos) {
    // "{a}}b}" gives the name a}b; the first single "}" ends it. The checks on the name run here,
    // so an empty "{}" is refused.
    ++pos;
    std::string out;
    while (true) {
        if (pos >= s.size()) Fail("unterminated {name}");
        char c = s[pos++];
        if (c == '}') {
            if (pos < s.size() && s[pos] == '}') {
                out += '}';
                ++pos;
                continue;
            }
            CheckNamePart(out);
            return out;
        }
        out += c;
    }
}

std::string ReadIdentifier(std::string_view s, std::size_t& pos) {
    std::size_t b = pos;
    while (pos < s.size() && IsIdentChar(s[pos])) ++pos;
    std::string out(s.substr(b, pos - b));
    CheckNamePart(out);
    return out;
}

// A dotted name starting at pos: parts braced or bare.
Name ReadName(std::string_view s, std::size_t& pos) {
    Name n;
    // After a dot the loop demands another part, so "a." and "a..b" are refused. Bare and braced
    // parts mix freely, as in A.{Unit price}.
    while (true) {
        if (pos < s.size() && s[pos] == '{')
            n.parts.push_back(ReadBraced(s, pos));
        else if (pos < s.size() && IsAlpha(s[pos]))
            n.parts.push_back(ReadIdentifier(s, pos));
        else
            Fail("a name was expected");
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            continue;
        }
        if (n.parts.size() > 3) Fail("a name of more than three parts");
        return n;
    }
}

void SkipSpace(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
}

// The operator at pos, if any; pos moves past it.
std::optional<Compare> ReadCompare(std::string_view s, std::size_t& pos) {
    // The two-character operators are tried first; otherwise "<=5" would be read as "<" with the
    // value "=5".
    auto at = [&](std::string_view w) { return s.substr(pos, w.size()) == w; };
    if (at("<=")) return pos += 2, Compare::kLessEqual;
    if (at(">=")) return pos += 2, Compare::kGreaterEqual;
    if (at("<>")) return pos += 2, Compare::kNotEqual;
    if (at("=")) return pos += 1, Compare::kEqual;
    if (at("<")) return pos += 1, Compare::kLess;
    if (at(">")) return pos += 1, Compare::kGreater;
    // LIKE counts only before a blank or the end, so a criterion "Likely" stays a text.
    if (EqualsNoCase(s.substr(pos, 4), "LIKE") && (pos + 4 == s.size() || IsSpace(s[pos + 4])))
        return pos += 4, Compare::kLike;
    return std::nullopt;
}

// Formulas: a recursive-descent parser over one cell's text.
class FormulaParser {
public:
    // Keeps a view, not a copy: the text has to outlive the parser. The grammar is Sum over
    // Product over Factor over Primary, each level reading its operands from the next, which gives
    // * and / their precedence over + and -.
    explicit FormulaParser(std::string_view s) : s_(s) {}

    // The one entry point. Sum stops at the first character it cannot use, so the check for
    // left-over text is what refuses "a b" or "a)".
    std::unique_ptr<Expr> Whole() {
        auto e = Sum();
        SkipSpace(s_, pos_);
        if (pos_ != s_.size()) Fail("unexpected text in formula");
        return e;
    }

private:
    // Parentheses, a leading minus and call arguments all come back through Factor, so counting
    // there bounds this recursion; a very deep nesting would otherwise exhaust the stack.
    static constexpr int kMaxDepth = 64;

    bool Take(char c) {
        SkipSpace(s_, pos_);
        if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
        return false;
    }
    std::unique_ptr<Expr> Binary(char op, std::unique_ptr<Expr> l, std::unique_ptr<Expr> r) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::kBinary;
        e->op = op;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }
    std::unique_ptr<Expr> Sum() {
        auto e = Product();
        // Each new operand wraps what was read so far, which makes the operators left-associative:
        // 8-3-2 becomes (8-3)-2, that is 3.
        while (true) {
            if (Take('+'))
                e = Binary('+', std::move(e), Product());
            else if (Take('-'))
                e = Binary('-', std::move(e), Product());
            else
                return e;
        }
    }
    std::unique_ptr<Expr> Product() {
        auto e = Factor();
        while (true) {
            if (Take('*'))
                e = Binary('*', std::move(e), Factor());
            else if (Take('/'))
                e = Binary('/', std::move(e), Factor());
            else
                return e;
        }
    }
    std::unique_ptr<Expr> Factor() {
        if (++depth_ > kMaxDepth) Fail("formula nested too deeply");
        auto e = Primary();
        --depth_;
        return e;
    }
    std::unique_ptr<Expr> Primary() {
        SkipSpace(s_, pos_);
        if (pos_ >= s_.size()) Fail("formula ends too early");
        // For literals the kind is never set below: they rely on the one a new Expr starts with.
        auto e = std::make_unique<Expr>();
        char c = s_[pos_];
        // The minus takes a Factor, not a Sum, so -a*b is (-a)*b. Signed numbers are built this
        // way too: -5 is a negation of 5.
        if (c == '-') {
            ++pos_;
            e->kind = Expr::Kind::kNegate;
            e->args.push_back(Factor());
            return e;
        }
        if (c == '(') {
            ++pos_;
            auto inner = Sum();
            if (!Take(')')) Fail("missing ) in formula");
            return inner;
        }
        if (c == '\'' || c == '"') {
            e->literal = Value::Text(ReadQuoted(s_, pos_));
            return e;
        }
        if (IsDigit(c) || c == '.') {
            std::size_t b = pos_;
            while (pos_ < s_.size() && (IsDigit(s_[pos_]) || s_[pos_] == '.')) ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
                ++pos_;
                if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
                while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
            }
            auto v = ParseNumber(s_.substr(b, pos_ - b));
            if (!v) Fail("bad number in formula");
            e->literal = *v;
            return e;
        }
        if (c == '{' || IsAlpha(c)) {
            std::size_t b = pos_;
            Name n = ReadName(s_, pos_);
            // Only a bare single name can be a function, so {SUM} is always a column, and so is
            // SUM without a "(". Blanks before the "(" are allowed.
            if (s_[b] != '{' && n.parts.size() == 1 && Take('(')) {
                e->kind = Expr::Kind::kCall;
                e->function = Upper(n.parts[0]);
                if (!Take(')')) {
                    do e->args.push_back(Sum());
                    while (Take(','));
                    if (!Take(')')) Fail("missing ) after arguments");
                }
                CheckCall(*e);
                return e;
            }
            e->kind = Expr::Kind::kColumn;
            e->column = std::move(n);
            return e;
        }
        Fail("unexpected character in formula");
    }
    static void CheckCall(const Expr& e) {
        // The allowed functions with their least and greatest number of arguments; a name not
        // found here is refused. COUNT(*) is not accepted, because "*" cannot start an operand. A
        // function added here needs its type in FormulaType, whose last case takes any other call
        // for text.
        static const std::map<std::string, std::pair<std::size_t, std::size_t>> kArity = {
            {"UPPER", {1, 1}}, {"LOWER", {1, 1}}, {"TRIM", {1, 1}},   {"LENGTH", {1, 1}},
            {"ABS", {1, 1}},   {"ROUND", {1, 2}}, {"SUBSTR", {2, 3}}, {"COALESCE", {2, 8}},
            {"SUM", {1, 1}},   {"MIN", {1, 1}},   {"MAX", {1, 1}},    {"AVG", {1, 1}},
            {"COUNT", {1, 1}},
        };
        auto it = kArity.find(e.function);
        if (it == kArity.end()) Fail("unknown function " + e.function);
        if (e.args.size() < it->second.first || e.args.size() > it->second.second)
            Fail("wrong number of arguments to " + e.function);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// Days from 1 March of year 0 style civil conversions (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls at its end. The result is the number of days from 1970-01-01, negative before it.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The 153-day pattern gives the days before a month counted from March: 0 for March, (153 + 2)
    // / 5 = 31 for April, 308 / 5 = 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // The inverse of DaysFromCivil: finds the era of 146097 days, the year in it, the day of that
    // year and the month, and undoes the shift to March last.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}
// Day 0 of the serial numbers, 25569 days before 1970-01-01, so serial 1 is 1899-12-31 and serial
// 2 is 1900-01-01.
const std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool IsIdentifier(std::string_view text) {
    // Stricter than ReadName: words of the grammar are refused in any case, though only as the
    // whole name, so SELECTED passes.
    if (text.empty() || text.size() > kMaxName || !IsAlpha(text[0])) return false;
    for (char c : text)
        if (!IsIdentChar(c)) return false;
    for (const char* w : {"CALC", "NULL", "LIKE", "AND", "OR", "NOT", "SELECT"})
        if (EqualsNoCase(text, w)) return false;
    return true;
}

Name ParseNameCell(std::string_view text) {
    text = Trim(text);
    if (text.empty()) Fail("empty name");
    // Inside outer braces everything is one part, with no dots split and no "}}" undoubled:
    // "{a.b}" is one name, while a.b without braces has two parts.
    if (text.front() == '{' && text.back() == '}' && text.size() >= 2) {
        // The whole text between the braces, as the data object writes "{%s}".
        std::string part(text.substr(1, text.size() - 2));
        CheckNamePart(part);
        return Name{{part}};
    }
    std::size_t pos = 0;
    Name n = ReadName(text, pos);
    if (pos != text.size()) Fail("unexpected text after a name");
    return n;
}

Condition ParseCriterion(std::string_view text, bool edit_value) {
    // Reads an optional operator, then a value: ">= 10" gives kGreaterEqual with the integer 10,
    // and a plain "10" keeps the operator a new Condition starts with. Quotes force text, so
    // "'10'" is not a number.
    Condition c;
    std::size_t pos = 0;
    SkipSpace(text, pos);
    if (auto op = ReadCompare(text, pos)) c.op = *op;
    SkipSpace(text, pos);
    std::string_view rest = Trim(text.substr(pos));
    if (rest.empty()) {
        if (pos == 0) Fail("empty criterion");
        c.value = Value::Text("");  // an operator with nothing after it compares with ""
        return c;
    }
    if (rest[0] == '\'' || rest[0] == '"') {
        std::size_t q = 0;
        c.value = Value::Text(ReadQuoted(rest, q));
        if (q != rest.size()) Fail("text after a quoted value");
        return c;
    }
    if (auto n = ParseNumber(rest)) {
        c.value = *n;
        return c;
    }
    // In a criterion the bare word NULL is an ordinary text; only an edit value can mean the null.
    if (edit_value && EqualsNoCase(rest, "NULL")) {
        c.value = Value::Null();
        return c;
    }
    c.value = Value::Text(std::string(rest));
    return c;
}

std::string DateText(double serial, int kind) {
    // Floor, not truncation, keeps the time part positive before day 0: -0.25 is day -1 at
    // 18:00:00. Serial 2.5 gives 1900-01-01 12:00:00.
    double days = std::floor(serial);
    long secs = std::lround((serial - days) * 86400.0);
    // Rounding to whole seconds can reach 86400, as for 0.999999; that is midnight of the next
    // day, not 24:00:00.
    if (secs >= 86400) secs -= 86400, days += 1;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(kEpoch + static_cast<std::int64_t>(days), y, m, d);
    char buf[96];
    if (kind == 5)
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    else if (kind == 6)
        std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02ld:%02ld:%02ld",
                      static_cast<long long>(y), m, d, secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

bool ParseDateText(std::string_view t, int kind, double& serial) {
    // "YYYY-MM-DD", "HH:MM:SS" or both with a blank or "T" between; read by hand, as every
    // date cell of a result passes here.
    std::size_t pos = 0;
    // Reads exactly n digits and moves pos only on success, so "2024-1-5" is refused: two digits
    // are asked for and "1-" is found.
    auto digits = [&](std::size_t n, int& out) {
        if (pos + n > t.size()) return false;
        out = 0;
        for (std::size_t i = 0; i < n; ++i) {
            char c = t[pos + i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        pos += n;
        return true;
    };
    auto sep = [&](char c) { return pos < t.size() && t[pos] == c ? (++pos, true) : false; };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double days = 0;
    if (kind != 6) {
        if (!digits(4, y) || !sep('-') || !digits(2, mo) || !sep('-') || !digits(2, d))
            return false;
        if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
        days = static_cast<double>(
            DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kEpoch);
        // For kind 7 a date alone is enough and means midnight. For kind 5 whatever follows the
        // date is left unread.
        if (kind == 7 && pos < t.size() && !(sep(' ') || sep('T'))) return false;
    }
    if (kind == 6 || (kind == 7 && pos < t.size())) {
        if (!digits(2, h) || !sep(':') || !digits(2, mi)) return false;
        // Seconds may be missing, and 60 passes for a leap second. Text after them, such as a
        // fraction, is ignored.
        if (sep(':') && !digits(2, s)) return false;
        if (h > 23 || mi > 59 || s > 60) return false;
    }
    // Reached only when all checks passed, so on false the caller's serial is unchanged.
    // 2024-01-01 12:00:00 gives 45292.5.
    serial = days + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

Value CellValue(const Cell& cell, bool edit_value) {
    // Typed cells convert directly; only texts are interpreted. With edit_value false a text goes
    // through ParseCriterion and any operator in it is dropped, since only the value is returned.
    switch (cell.kind) {
        case Cell::Kind::kEmpty:
            return Value::Null();
        case Cell::Kind::kText: {
            if (!edit_value) return ParseCriterion(cell.text, false).value;
            // An edit value: a quoted text, a number, NULL, or else the text as it is.
            std::string_view t = Trim(cell.text);
            if (!t.empty() && (t[0] == '\'' || t[0] == '"')) {
                std::size_t q = 0;
                std::string out = ReadQuoted(t, q);
                if (q != t.size()) Fail("text after a quoted value");
                return Value::Text(out);
            }
            if (auto n = ParseNumber(t)) return *n;
            if (EqualsNoCase(t, "NULL")) return Value::Null();
            // The untrimmed text is kept, blanks included, and no operator is looked for: "<5"
            // stays "<5". An empty text gives the empty text, not NULL.
            return Value::Text(cell.text);
        }
        case Cell::Kind::kLong:
            return Value::Integer(static_cast<std::int64_t>(cell.number));
        case Cell::Kind::kDouble:
            return Value::Real(cell.number);
        case Cell::Kind::kDate:
            return Value::Text(DateText(cell.number, 5));
        case Cell::Kind::kTime:
            return Value::Text(DateText(cell.number, 6));
        case Cell::Kind::kDateTime:
            return Value::Text(DateText(cell.number, 7));
        case Cell::Kind::kBytes:
            return {Value::Kind::kBytes, cell.text, 0, 0};
    }
    return Value::Null();
}

std::unique_ptr<Expr> ParseFormula(std::string_view text) {
    if (Trim(text).empty()) Fail("empty formula");
    return FormulaParser(text).Whole();
}

int FormulaType(const Expr& e) {
    // Works from the tree alone, without the database, so a column's type is unknown (1) and
    // arithmetic on it is taken for a number (3).
    switch (e.kind) {
        case Expr::Kind::kLiteral:
            return e.literal.kind == Value::Kind::kText      ? 2
                   : e.literal.kind == Value::Kind::kInteger ? 4
                                                             : 3;
        case Expr::Kind::kColumn:
            return 1;
        case Expr::Kind::kNegate: {
            int t = FormulaType(*e.args[0]);
            return t == 4 ? 4 : 3;
        }
        case Expr::Kind::kBinary: {
            int l = FormulaType(*e.args[0]), r = FormulaType(*e.args[1]);
            // Integers stay integers except under "/": 6*2 is typed as an integer, 6/2 as a
            // number.
            return l == 4 && r == 4 && e.op != '/' ? 4 : 3;
        }
        case Expr::Kind::kCall:
            if (e.function == "LENGTH" || e.function == "COUNT") return 4;
            if (e.function == "ABS" || e.function == "ROUND" || e.function == "AVG") return 3;
            if (e.function == "SUM") return FormulaType(*e.args[0]) == 4 ? 4 : 3;
            // The first argument decides; later ones of COALESCE are not looked at, and MIN of a
            // column stays unknown.
            if (e.function == "COALESCE" || e.function == "MIN" || e.function == "MAX")
                return FormulaType(*e.args[0]);
            return 2;
    }
    return 1;
}

bool FormulaNames(const Expr& e, std::string_view column) {
    // Only the last part of a name is compared, so T1.PRICE names PRICE whatever its table.
    if (e.kind == Expr::Kind::kColumn && EqualsNoCase(e.column.last(), column)) return true;
    for (const auto& a : e.args)
        if (FormulaNames(*a, column)) return true;
    return false;
}

void ParseAttributes(std::string_view text, Column& col) {
    std::size_t pos = 0;
    auto arg = [&](bool name) -> std::string {
        // "(" text ")": the ")" that ends the cell or comes before the next ","
        if (pos >= text.size() || text[pos] != '(') Fail("( expected in attributes");
        std::size_t b = ++pos, e = std::string_view::npos;
        // A ")" inside the text does not end it unless a comma follows: in "ALIAS(Total
        // (net)),ASC" the alias is Total (net).
        for (std::size_t i = pos; i < text.size(); ++i)
            if (text[i] == ')' && (i + 1 == text.size() || text[i + 1] == ',')) {
                e = i;
                break;
            }
        if (e == std::string_view::npos) Fail(") expected in attributes");
        pos = e + 1;
        std::string out(text.substr(b, e - b));
        if (name) return ParseNameCell(out).last();
        return out;
    };
    // Each round reads one word with its argument. An empty cell and a comma at the very end both
    // finish without an error, through the return at the top.
    while (true) {
        SkipSpace(text, pos);
        if (pos >= text.size()) return;
        std::size_t b = pos;
        while (pos < text.size() && IsAlpha(text[pos])) ++pos;
        std::string word = Upper(text.substr(b, pos - b));
        if (word == "REF") {
            col.reference = true;
        } else if (word == "ALIAS") {
            col.alias = std::string(Trim(arg(false)));
            if (!col.alias.empty()) CheckNamePart(col.alias);
        } else if (word == "TYPE") {
            col.type_name = Upper(Trim(arg(false)));
        } else if (word == "TABLE") {
            col.table = arg(true);
        } else if (word == "ASC" || word == "DESC") {
            col.sort = word == "ASC" ? SortDirection::kAscending : SortDirection::kDescending;
            // The order in parentheses is optional: DESC(2) sets sort_order 2, a bare DESC keeps
            // the column's default.
            if (pos < text.size() && text[pos] == '(') {
                std::string n = arg(false);
                auto v = ParseNumber(Trim(n));
                if (!v || v->kind != Value::Kind::kInteger || v->integer < 0 || v->integer > 32767)
                    Fail("bad sort order");
                col.sort_order = static_cast<int>(v->integer);
            }
        } else if (word == "GROUP") {
            col.group = true;
        } else {
            Fail("unknown attribute");
        }
        SkipSpace(text, pos);
        if (pos >= text.size()) return;
        if (text[pos] != ',') Fail(", expected between attributes");
        ++pos;
    }
}

Join ParseJoin(std::string_view text) {
    Join j;
    std::size_t pos = 0;
    SkipSpace(text, pos);
    j.left = ReadName(text, pos);
    SkipSpace(text, pos);
    auto op = ReadCompare(text, pos);
    if (!op) Fail("a join needs an operator");
    j.op = *op;
    SkipSpace(text, pos);
    j.right = ReadName(text, pos);
    SkipSpace(text, pos);
    if (pos != text.size()) Fail("unexpected text after a join");
    if (j.left.parts.size() < 2 || j.right.parts.size() < 2)
        Fail("a join compares table.column with table.column");
    return j;
}

namespace {

std::string CellText(const Grid& g, int r, int c) {
    Cell cell = g.At(r, c);
    // A number or date where a word or name is expected counts as empty, so it is ignored or
    // reported as missing.
    return cell.kind == Cell::Kind::kText ? cell.text : std::string();
}

Table ReadTable(const Grid& g, int r) {
    Table t;
    // Column 2 holds the name, 3 the alias, 4 the owner. ORDERS with owner SALES becomes
    // SALES.ORDERS; a name already qualified leaves no place for an owner.
    t.name = ParseNameCell(CellText(g, r, 2));
    if (t.name.parts.size() > 2) Fail("a table name of more than two parts");
    std::string alias = CellText(g, r, 3);
    if (!Trim(alias).empty()) t.alias = ParseNameCell(alias).last();
    std::string owner = CellText(g, r, 4);
    if (!Trim(owner).empty()) {
        if (t.name.parts.size() != 1) Fail("an owner and a qualified table name");
        t.name.parts.insert(t.name.parts.begin(), ParseNameCell(owner).last());
    }
    return t;
}

}  // namespace

SelectTree ParseSelect(const Grid& g) {
    SelectTree tree;
    for (int c = 2; c <= g.Columns(); ++c) {
        std::string opt = std::string(Trim(CellText(g, 1, c)));
        if (opt.empty()) continue;
        // DISTINCT and LIMIT= are the options that change the tree; HIGH_PERFORMANCE and "1" are
        // accepted without effect.
        if (EqualsNoCase(opt, "DISTINCT")) {
            tree.distinct = true;
        } else if (EqualsNoCase(opt, "HIGH_PERFORMANCE") || opt == "1") {
        } else if (EqualsNoCase(opt.substr(0, 6), "LIMIT=")) {
            // The text after "=" goes to ParseNumber untrimmed, so "LIMIT= 100" is refused while
            // "LIMIT=100" gives 100.
            auto v = ParseNumber(opt.substr(6));
            if (!v || v->kind != Value::Kind::kInteger || v->integer < 0 || v->integer > 0x7FFFFFFF)
                Fail("bad LIMIT=");
            tree.limit = static_cast<std::int32_t>(v->integer);
        } else if (EqualsNoCase(opt.substr(0, 6), "PARMS=")) {
            throw RequestError(kStatusUnsupported, "query parameters (PARMS=) are not supported");
        } else {
            Fail("unknown option " + opt.substr(0, 40));
        }
    }
    // The rows may come in any order, so this pass only notes where COLUMNS, ATTRIBUTES and the
    // criteria stand; they are read afterwards, when the columns are known. Of repeated COLUMNS
    // rows the last counts.
    int columns_row = 0, attributes_row = 0;
    std::vector<int> criteria_rows;
    for (int r = 2; r <= g.Rows(); ++r) {
        std::string word = Upper(Trim(CellText(g, r, 1)));
        if (word.empty() || word == "OPTIONS") continue;
        if (word == "TABLE") {
            if (!Trim(CellText(g, r, 2)).empty()) tree.tables.push_back(ReadTable(g, r));
        } else if (word == "COLUMNS") {
            columns_row = r;
        } else if (word == "ATTRIBUTES") {
            attributes_row = r;
        } else if (word == "JOIN") {
            for (int c = 2; c <= g.Columns(); ++c) {
                std::string t = CellText(g, r, c);
                if (!Trim(t).empty()) tree.joins.push_back(ParseJoin(t));
            }
        } else if (word == "WHERE" || word == "OR") {
            // WHERE and OR rows are handled alike: each with a value gives one list in
            // tree.criteria, in matrix order.
            criteria_rows.push_back(r);
        } else {
            Fail("unknown request row " + word.substr(0, 40));
        }
    }
    if (tree.tables.empty()) Fail("no table");
    // Maps a matrix column to its place in tree.columns; the two differ, as matrix columns start
    // at 2 and blank ones are skipped. With names in columns 2 and 4, column 4 maps to 1.
    std::map<int, std::size_t> by_matrix_column;
    if (columns_row) {
        for (int c = 2; c <= g.Columns(); ++c) {
            std::string text = CellText(g, columns_row, c);
            std::string_view t = Trim(text);
            if (t.empty()) continue;
            Column col;
            col.matrix_column = c;
            // More than six characters means that something stands between the parentheses. In
            // "CALC(A+B)", nine long, substr takes 3 characters from 5, the A+B.
            if (t.size() > 6 && EqualsNoCase(t.substr(0, 5), "CALC(") && t.back() == ')') {
                col.label = std::string(t.substr(5, t.size() - 6));
                col.formula = ParseFormula(col.label);
            } else {
                col.field = ParseNameCell(t);
                col.label = col.field->last();
            }
            if (attributes_row) ParseAttributes(CellText(g, attributes_row, c), col);
            by_matrix_column[c] = tree.columns.size();
            tree.columns.push_back(std::move(col));
        }
    }
    if (tree.columns.empty()) Fail("no column");
    for (int r : criteria_rows) {
        std::vector<Condition> row;
        for (int c = 2; c <= g.Columns(); ++c) {
            Cell cell = g.At(r, c);
            if (cell.empty() || (cell.kind == Cell::Kind::kText && Trim(cell.text).empty()))
                continue;
            auto it = by_matrix_column.find(c);
            if (it == by_matrix_column.end()) Fail("a criterion without a column");
            // A typed cell, such as a date, has no room for an operator and keeps the default one.
            Condition cond;
            if (cell.kind == Cell::Kind::kText)
                cond = ParseCriterion(cell.text, false);
            else
                cond.value = CellValue(cell, false);
            cond.column = it->second;
            row.push_back(std::move(cond));
        }
        if (!row.empty()) tree.criteria.push_back(std::move(row));
    }
    return tree;
}

EditTree ParseEdit(const Grid& g) {
    EditTree tree;
    std::string word = Upper(Trim(CellText(g, 1, 1)));
    // Any other word is taken for a delete, so the caller has to have recognized the request
    // before.
    tree.kind = word == "INSERT_ROW"   ? EditKind::kInsert
                : word == "UPDATE_ROW" ? EditKind::kUpdate
                                       : EditKind::kDelete;
    int columns_row = 0, attributes_row = 0, where_row = 0, change_row = 0;
    std::vector<Table> tables;
    for (int r = 2; r <= g.Rows(); ++r) {
        std::string w = Upper(Trim(CellText(g, r, 1)));
        if (w == "TABLE") {
            if (!Trim(CellText(g, r, 2)).empty()) tables.push_back(ReadTable(g, r));
        } else if (w == "COLUMNS") {
            columns_row = r;
        } else if (w == "ATTRIBUTES") {
            attributes_row = r;
        } else if (w == "WHERE") {
            where_row = r;
        } else if (w == "CHANGETO") {
            change_row = r;
        } else if (!w.empty() && w != "OPTIONS") {
            Fail("unknown request row " + w.substr(0, 40));
        }
    }
    if (tables.empty()) Fail("no table");
    if (!columns_row || !where_row) Fail("an edit needs COLUMNS and WHERE");
    if (tree.kind == EditKind::kUpdate && !change_row) Fail("an update needs CHANGETO");
    // With several tables, the one that every column with a value names in TABLE(...).
    const Table* target = tables.size() == 1 ? &tables[0] : nullptr;
    for (int c = 2; c <= g.Columns(); ++c) {
        std::string text = CellText(g, columns_row, c);
        std::string_view t = Trim(text);
        Cell where = g.At(where_row, c);
        Cell change = change_row ? g.At(change_row, c) : Cell{};
        bool calc = t.size() > 5 && EqualsNoCase(t.substr(0, 5), "CALC(");
        if (t.empty() || calc) {
            // A formula has no stored column behind it, so a value under CALC(...) or under a
            // blank name is refused, not ignored.
            if (!where.empty() || !change.empty()) Fail("a value for a column that has none");
            continue;
        }
        EditColumn col;
        col.name = ParseNameCell(t).last();
        if (tree.kind == EditKind::kInsert) {
            // An insert takes its values from the WHERE row. For an empty cell new_value and
            // old_value stay unset, which is not the same as the word NULL, a set null.
            if (!where.empty()) col.new_value = CellValue(where, true);
        } else {
            if (!where.empty()) col.old_value = CellValue(where, true);
            if (!change.empty()) col.new_value = CellValue(change, true);
        }
        if (!col.old_value && !col.new_value) continue;
        if (tables.size() > 1) {
            Column attributes;
            if (attributes_row) ParseAttributes(CellText(g, attributes_row, c), attributes);
            const Table* named = nullptr;
            for (const Table& tb : tables)
                if (!attributes.table.empty() && (EqualsNoCase(attributes.table, tb.alias) ||
                                                  EqualsNoCase(attributes.table, tb.name.last())))
                    named = &tb;
            // TABLE(...) may give the alias or the name. No match, or a table other than the one
            // found before, ends the parse, so an edit touches one table only.
            if (!named || (target && target != named))
                Fail("the values of an edit belong to one table");
            target = named;
        }
        tree.columns.push_back(std::move(col));
    }
    // A copy, as tables ends with the function. target can be null only when no column had a
    // value, and the next check refuses that.
    if (target) tree.table = *target;
    if (tree.columns.empty()) Fail("an edit without values");
    return tree;
}

}  // namespace merok::qrlmq
