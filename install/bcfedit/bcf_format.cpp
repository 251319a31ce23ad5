#include "install/bcfedit/bcf_format.h"

#include "merok/bytes.h"

namespace merok::bcfedit {
namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;

bool WhiteSpace(std::uint8_t b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f';
}

// How many following bytes a byte makes plain data (0: it is no prefix).
std::size_t PlainAfter(std::uint8_t b) {
    if (b >= 0x80) return 1;
    if (b >= 0x20 || b == '\r' || b == '\n' || b == '\f' || b == '\t') return 0;
    return b < 0x10 ? 1 : 2;
}

std::string Cut(const char* text, std::size_t length) {
    std::string s(text ? text : "");
    if (s.size() > length) s.resize(length);
    return s;
}

// A value that, written between quotes or after AC=, reads back as itself.
bool SafeValue(std::string_view value) {
    std::size_t plain = 0;
    for (char c : value) {
        auto b = static_cast<std::uint8_t>(c);
        if (plain) {
            --plain;
            continue;
        }
        if (b == '"' || b == ';' || b == kCtrlZ) return false;
        plain = PlainAfter(b);
    }
    return plain == 0;
}

// The value of a field whose opening quote is at open: up to the next quote that is not plain
// data; the index of that closing quote in close.
bool FieldValue(std::span<const std::uint8_t> s, std::size_t open, std::size_t& close) {
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            close = i;
            return true;
        }
        i += PlainAfter(s[i]);
    }
    return false;
}

}  // namespace

BcfStatement MakeStatement(const char* dn, const char* dl, const char* dc, const char* ac,
                           const char* dd) {
    BcfStatement s;
    s.dn = Cut(dn, BcfStatement::kNameLength);
    s.dl = Cut(dl, BcfStatement::kNameLength);
    s.ac = Cut(ac, BcfStatement::kAcLength);
    s.dc = Cut(dc, BcfStatement::kDcLength);
    s.dd = Cut(dd, BcfStatement::kNameLength);
    return s;
}

bool WritableRecord(const BcfStatement& r) {
    if (r.dn.empty() || r.dl.empty()) return false;
    for (const std::string* v : {&r.dn, &r.dl, &r.ac, &r.dc, &r.dd})
        if (!SafeValue(*v)) return false;
    // Before it: the line end of the statement ahead and the blank line; after its ';' its
    // own line end, which a following statement reads as its leading white space.
    return StatementText(r, true).size() <= kStatementBuffer;
}

std::optional<std::vector<std::uint8_t>> CopyStatements(std::span<const std::uint8_t> old,
                                                        std::span<const BcfStatement> records) {
    enum class State { kBefore, kInStatement, kInQuotes, kAfter } state = State::kBefore;
    merok::ByteReader in(old);
    merok::ByteWriter out;
    std::vector<std::uint8_t> buffer;
    std::size_t plain = 0;
    while (!in.at_end()) {
        std::uint8_t b = in.u8();
        if (!plain && b == kCtrlZ) break;
        if (buffer.size() == kStatementBuffer) return std::nullopt;
        buffer.push_back(b);
        if (plain) {
            --plain;
            continue;
        }
        plain = PlainAfter(b);
        switch (state) {
            case State::kBefore:
            case State::kAfter:
                if (!WhiteSpace(b) && b != ';') state = State::kInStatement;
                break;
            case State::kInQuotes:
                if (b == '"') state = State::kInStatement;
                break;
            case State::kInStatement:
                if (b == '"') {
                    state = State::kInQuotes;
                } else if (b == ';') {
                    bool matched = false;
                    for (const BcfStatement& r : records)
                        matched = matched || StatementMatches(buffer, r);
                    if (!matched) out.bytes(buffer);
                    buffer.clear();
                    state = State::kAfter;
                }
                break;
        }
    }
    // White space after the last statement is dropped; an unfinished statement is an error.
    if (state == State::kInStatement || state == State::kInQuotes) return std::nullopt;
    return out.take();
}

bool StatementMatches(std::span<const std::uint8_t> s, const BcfStatement& record) {
    std::optional<std::string> dn, dl;
    bool in_quotes = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint8_t b = s[i];
        if (std::size_t n = PlainAfter(b)) {
            i += n;
            continue;
        }
        if (b == '"') {
            in_quotes = !in_quotes;
            continue;
        }
        if (in_quotes) continue;
        if (b == ';') break;
        if (b != 'D' || i + 1 >= s.size()) continue;
        std::uint8_t x = s[i + 1];
        std::size_t j = i + 2;
        while (j < s.size() && s[j] == ' ') ++j;
        if (j >= s.size() || s[j] != '=') continue;
        ++j;
        while (j < s.size() && s[j] == ' ') ++j;
        std::size_t close = 0;
        if (j >= s.size() || s[j] != '"' || !FieldValue(s, j, close)) continue;
        if (x == 'B') return false;
        std::string value(s.begin() + static_cast<long>(j) + 1,
                          s.begin() + static_cast<long>(close));
        if (x == 'L' && !dl) dl = value;
        if (x == 'N' && !dn) dn = value;
        i = close;
    }
    return dn && dl && *dn == record.dn && *dl == record.dl;
}

std::string StatementText(const BcfStatement& r, bool after_old_file) {
    std::string text = after_old_file ? "\r\n\r\n" : "";
    text += "DN=\"" + r.dn + "\" DL=\"" + r.dl + "\"";
    if (!r.dd.empty()) text += "\r\nDD=\"" + r.dd + "\"";
    if (!r.ac.empty()) text += " AC=" + r.ac;
    if (!r.dc.empty()) text += "\r\nDC=\"" + r.dc + "\"";
    return text + ";\r\n";
}

}  // namespace merok::bcfedit
