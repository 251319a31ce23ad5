#include "script/core/like_pattern.h"

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"

#include <vector>

namespace merok::script {

namespace {

std::uint8_t Fold(std::uint8_t c, bool case_blind) {
    return case_blind && c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

struct Item {
    std::uint8_t lo, hi;
    bool range;
};

// One pattern element that consumes exactly one text character, or a star.
struct Element {
    enum Kind { Star, Any, Digit, Char, List } kind = Char;
    std::uint8_t ch = 0;
    bool negated = false;
    bool unterminated = false;
    std::vector<Item> items;
};

// Items are tried in order and the first that holds the character ends the scan, so a
// downward range is only an error when the scan reaches it.
bool ListHolds(const Element& e, std::uint8_t c) {
    bool held = false;
    for (const Item& it : e.items) {
        if (it.range) {
            if (it.hi < it.lo) RaiseRunError(kErrIllegalLikePattern);
            held = c >= it.lo && c <= it.hi;
        } else {
            held = c == it.lo;
        }
        if (held) break;
    }
    if (e.unterminated) RaiseRunError(kErrIllegalLikePattern);
    return held != e.negated;
}

bool Holds(const Element& e, std::uint8_t c) {
    switch (e.kind) {
        case Element::Any:
            return true;
        case Element::Digit:
            return c >= '0' && c <= '9';
        case Element::Char:
            return c == e.ch;
        case Element::List:
            return ListHolds(e, c);
        case Element::Star:
            break;
    }
    return false;
}

// The empty list [] consumes nothing and always succeeds, so it is dropped. It still counts
// at the very end of a pattern: a `*` only tries a rest that is not yet exhausted against
// at least one character, so a pattern ending in stars and empty lists after its last
// consuming element needs the text used up before them.
std::vector<Element> Compile(std::string_view pattern, bool case_blind) {
    std::vector<Element> out;
    bool ends_with_empty_list = false;
    const std::size_t n = pattern.size();
    auto at = [&](std::size_t i) {
        return Fold(static_cast<std::uint8_t>(pattern[i]), case_blind);
    };
    for (std::size_t i = 0; i < n;) {
        const std::uint8_t c = at(i++);
        ends_with_empty_list = false;
        Element e;
        e.kind = Element::Char;
        if (c == '*')
            e.kind = Element::Star;
        else if (c == '?')
            e.kind = Element::Any;
        else if (c == '#')
            e.kind = Element::Digit;
        else if (c != '[')
            e.ch = c;
        else {
            e.kind = Element::List;
            if (i < n && at(i) == '!') {
                e.negated = true;
                ++i;
            }
            if (i < n && at(i) == ']') {
                ++i;
                if (!e.negated) {  // []: nothing to consume
                    ends_with_empty_list = true;
                    continue;
                }
                e.kind = Element::Any;  // [!]: any one character
            } else {
                while (i < n && at(i) != ']') {
                    const std::uint8_t lo = at(i);
                    if (i + 2 < n && at(i + 1) == '-' && at(i + 2) != ']') {
                        e.items.push_back({lo, at(i + 2), true});
                        i += 3;
                    } else {
                        e.items.push_back({lo, lo, false});
                        i += 1;
                    }
                }
                if (i < n)
                    ++i;
                else
                    e.unterminated = true;
            }
        }
        out.push_back(std::move(e));
    }
    if (ends_with_empty_list)
        while (!out.empty() && out.back().kind == Element::Star) out.pop_back();
    return out;
}

bool SegmentAt(const std::vector<Element>& els, std::size_t from, std::size_t to,
               std::string_view text, std::size_t pos, bool case_blind) {
    for (std::size_t k = from; k < to; ++k)
        if (!Holds(els[k], Fold(static_cast<std::uint8_t>(text[pos + k - from]), case_blind)))
            return false;
    return true;
}

}  // namespace

int MatchLikePattern(std::string_view text, std::string_view pattern, bool case_blind) {
    const std::vector<Element> els = Compile(pattern, case_blind);
    const std::size_t n = text.size();
    // Segments are the runs between stars; each element consumes one character, so the
    // leftmost placement of every floating segment leaves the most room for the rest.
    std::size_t k = 0;
    while (k < els.size() && els[k].kind != Element::Star) ++k;
    if (k == els.size()) return n == k && SegmentAt(els, 0, k, text, 0, case_blind);
    if (k > n || !SegmentAt(els, 0, k, text, 0, case_blind)) return 0;
    std::size_t pos = k;
    std::size_t seg = k + 1;
    while (true) {
        std::size_t end = seg;
        while (end < els.size() && els[end].kind != Element::Star) ++end;
        const std::size_t len = end - seg;
        if (end == els.size()) {  // the last segment is anchored at the end of the text
            if (len > n - pos) return 0;
            return SegmentAt(els, seg, end, text, n - len, case_blind);
        }
        bool placed = false;
        for (std::size_t p = pos; p + len <= n; ++p)
            if (SegmentAt(els, seg, end, text, p, case_blind)) {
                pos = p + len;
                placed = true;
                break;
            }
        if (!placed) return 0;
        seg = end + 1;
    }
}

int MatchLikePattern(const StringPool& pool, std::uint8_t compare_mode, RunString text,
                     RunString pattern) {
    return MatchLikePattern(pool.View(text), pool.View(pattern), compare_mode == 1);
}

}  // namespace merok::script
