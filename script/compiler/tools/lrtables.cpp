// lrtables: packs the LALR automaton that bison computed from grammar.y into the table
// form of lr_tables.h and writes it as a C++ source.
//
//   lrtables <grammar.y> <bison --xml report> <bison parser .c> <output .cpp>
//
// From the XML report it takes the rules, the states with their items, shifts, gotos and
// reductions; from the generated parser the code block of each rule (the production
// metadata: node(KIND) act(N) param(X) free); from grammar.y the "@states" block that
// names the special states by their items.
//
// Productions are bison's rules less one (bison's rule 0, $accept, is dropped; our
// production 0 is the start rule). States that only reduce by one production are left
// out: a shift into one becomes "shift and reduce", a goto into one "reduce again". The
// state reached by shifting the end of the text is the accept state, numbered last.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/compiler/lr_tables.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"

namespace {

using namespace merok::script;

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        std::size_t semi = s.find(';', i);
        if (semi == std::string::npos) Fail("bad entity in " + s);
        std::string e = s.substr(i + 1, semi - i - 1);
        if (e == "quot")
            out += '"';
        else if (e == "lt")
            out += '<';
        else if (e == "gt")
            out += '>';
        else if (e == "amp")
            out += '&';
        else if (e == "apos")
            out += '\'';
        else
            Fail("unknown entity &" + e + ";");
        i = semi;
    }
    return out;
}

std::string Attr(const std::string& line, const std::string& name) {
    std::string key = " " + name + "=\"";
    std::size_t p = line.find(key);
    if (p == std::string::npos) return {};
    p += key.size();
    std::size_t q = line.find('"', p);
    return Unescape(line.substr(p, q - p));
}

std::string Inner(const std::string& line, const std::string& tag) {
    std::size_t p = line.find("<" + tag + ">");
    std::size_t q = line.find("</" + tag + ">");
    if (p == std::string::npos || q == std::string::npos) return {};
    p += tag.size() + 2;
    return Unescape(line.substr(p, q - p));
}

struct Rule {
    std::string lhs;
    std::vector<std::string> rhs;
    std::string code;
};

struct Item {
    int rule, dot;
};

struct State {
    std::vector<Item> items;
    std::map<std::string, int> shifts;      // terminal -> state
    std::map<std::string, int> gotos;       // nonterminal -> state
    std::map<std::string, int> reductions;  // terminal or $default -> rule (-1 accept)
    std::set<std::string> errors;
};

struct Automaton {
    std::vector<Rule> rules;
    std::vector<State> states;
    std::set<std::string> terminals;
};

Automaton ReadXml(const std::string& text) {
    Automaton a;
    std::istringstream in(text);
    std::string line;
    Rule* rule = nullptr;
    State* state = nullptr;
    while (std::getline(in, line)) {
        if (line.find("<rule ") != std::string::npos) {
            int n = std::stoi(Attr(line, "number"));
            if (n != static_cast<int>(a.rules.size())) Fail("rules out of order");
            a.rules.emplace_back();
            rule = &a.rules.back();
        } else if (rule && line.find("<lhs>") != std::string::npos) {
            rule->lhs = Inner(line, "lhs");
        } else if (rule && line.find("<symbol>") != std::string::npos) {
            rule->rhs.push_back(Inner(line, "symbol"));
        } else if (line.find("</rules>") != std::string::npos) {
            rule = nullptr;
        } else if (line.find("<terminal ") != std::string::npos) {
            a.terminals.insert(Attr(line, "name"));
        } else if (line.find("<state ") != std::string::npos) {
            int n = std::stoi(Attr(line, "number"));
            if (n != static_cast<int>(a.states.size())) Fail("states out of order");
            a.states.emplace_back();
            state = &a.states.back();
        } else if (state && line.find("<item ") != std::string::npos) {
            state->items.push_back(
                {std::stoi(Attr(line, "rule-number")), std::stoi(Attr(line, "dot"))});
        } else if (state && line.find("<transition ") != std::string::npos) {
            std::string type = Attr(line, "type");
            int to = std::stoi(Attr(line, "state"));
            (type == "shift" ? state->shifts : state->gotos)[Attr(line, "symbol")] = to;
        } else if (state && line.find("<reduction ") != std::string::npos) {
            if (Attr(line, "enabled") != "true") continue;
            std::string r = Attr(line, "rule");
            state->reductions[Attr(line, "symbol")] = r == "accept" ? -1 : std::stoi(r);
        } else if (state && line.find("<error ") != std::string::npos) {
            state->errors.insert(Attr(line, "symbol"));
        }
    }
    return a;
}

// The code block of each rule, from the "case N:" arms of bison's parser.
void ReadRuleCode(const std::string& whole, Automaton& a) {
    std::size_t b = whole.find("switch (yyn)");
    std::size_t e = whole.find("default: break;", b);
    if (b == std::string::npos || e == std::string::npos) Fail("no reduction switch in the parser");
    const std::string text = whole.substr(b, e - b);
    std::regex arm(
        R"(\n\s*case (\d+): /\*[^\n]*\*/\n#line[^\n]*\n([^\n]*(?:\n(?!#line)[^\n]*)*)\n#line)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), arm);
         it != std::sregex_iterator(); ++it) {
        int n = std::stoi((*it)[1]) - 1;  // bison's reduction switch counts rules from 1
        if (n <= 0 || n >= static_cast<int>(a.rules.size())) Fail("code for unknown rule");
        a.rules[n].code = (*it)[2];
    }
}

int TokenNumber(const std::string& alias) {
    if (alias.size() < 2 || alias.front() != '"' || alias.back() != '"') return -1;
    std::string name = alias.substr(1, alias.size() - 2);
    for (int t = 0; t < kTokenCount; ++t)
        if (name == kTokenNames[t]) return t;
    return -1;
}

int NodeKindNumber(const std::string& name) {
    for (int k = 0; k < kNodeKindCount; ++k)
        if (name == kNodeKindNames[k]) return k;
    return -1;
}

struct Meta {
    std::uint8_t flags = 0;
    int kind = 0;
    int param = 0;
};

Meta ParseMeta(const std::string& code, int rule) {
    Meta m;
    std::regex word(R"((node|act|param)\(([^)]*)\)|\bfree\b)");
    std::string where = " (rule " + std::to_string(rule) + ")";
    bool hasKind = false;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), word);
         it != std::sregex_iterator(); ++it) {
        std::string what = (*it)[1], arg = (*it)[2];
        if ((*it)[0] == "free") {
            m.flags |= kProdFreeTree;
            continue;
        }
        if (what == "node") {
            int k = NodeKindNumber(arg);
            if (k < 0) Fail("unknown node kind " + arg + where);
            if (hasKind && m.kind != k) Fail("two numbers" + where);
            m.kind = k;
            hasKind = true;
            m.flags |= kProdNode;
            if (k <= 65) m.flags |= kProdAction;
        } else if (what == "act") {
            int n = std::stoi(arg);
            if (n < 0 || n > 88) Fail("bad action" + where);
            if (hasKind && m.kind != n) Fail("a node of another kind with an action" + where);
            m.kind = n;
            hasKind = true;
            m.flags |= kProdAction;
        } else {
            if (!arg.empty() &&
                (std::isdigit(static_cast<unsigned char>(arg[0])) || arg[0] == '-')) {
                m.param = std::stoi(arg);
            } else if (int t = TokenNumber("\"" + arg + "\""); t >= 0) {
                m.param = t;
            } else if (int k = NodeKindNumber(arg); k >= 0) {
                m.param = k;
            } else {
                Fail("unknown parameter " + arg + where);
            }
        }
    }
    if ((m.flags & kProdFreeTree) && !(m.flags & kProdAction))
        Fail("free without an action" + where);
    return m;
}

// "@states" block: NAME condition [| condition ...], a condition being pairs of
// lhs X / before X / after X (on one item) or shifts X (on the state).
struct Condition {
    std::vector<std::pair<std::string, std::string>> tests;
};

std::map<int, std::vector<Condition>> ReadStateClasses(const std::string& grammar) {
    std::map<int, std::vector<Condition>> classes;
    std::size_t b = grammar.find("/*@states");
    std::size_t e = grammar.find("@*/", b);
    if (b == std::string::npos || e == std::string::npos) Fail("grammar has no @states block");
    std::istringstream in(grammar.substr(b + 9, e - b - 9));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string name;
        if (!(w >> name)) continue;
        int cls = -1;
        for (int c = 0; c < kStateClassCount; ++c)
            if (name == kStateClassNames[c]) cls = c;
        if (cls < 0) Fail("unknown state class " + name);
        Condition cond;
        std::string key, value;
        while (w >> key) {
            if (key == "|") {
                classes[cls].push_back(cond);
                cond = {};
                continue;
            }
            if (!(w >> value)) Fail("state class " + name + ": missing symbol");
            cond.tests.push_back({key, value});
        }
        classes[cls].push_back(cond);
    }
    return classes;
}

bool Matches(const Automaton& a, const State& s, const Condition& c) {
    std::vector<std::pair<std::string, std::string>> itemTests;
    for (auto& [k, v] : c.tests) {
        if (k == "shifts") {
            if (!s.shifts.count(v)) return false;
        } else if (k == "lhs" || k == "before" || k == "after") {
            itemTests.push_back({k, v});
        } else {
            Fail("unknown state test " + k);
        }
    }
    if (itemTests.empty()) return true;
    for (const Item& it : s.items) {
        const Rule& r = a.rules[it.rule];
        bool ok = true;
        for (auto& [k, v] : itemTests) {
            if (k == "lhs") ok = ok && r.lhs == v;
            if (k == "before")
                ok = ok && it.dot < static_cast<int>(r.rhs.size()) && r.rhs[it.dot] == v;
            if (k == "after") ok = ok && it.dot > 0 && r.rhs[it.dot - 1] == v;
        }
        if (ok) return true;
    }
    return false;
}

// First-fit packing of sparse rows into one array: answers each row's base. Equal rows share
// their entries; with distinctBases, different rows never start at the same place, so that
// an entry can name its row by the row's base.
template <class T>
std::vector<std::int32_t> PackRows(const std::vector<std::vector<std::pair<int, T>>>& rows,
                                   std::vector<T>& out, std::vector<bool>& used,
                                   bool distinctBases) {
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return rows[x].size() > rows[y].size(); });
    std::vector<std::int32_t> base(rows.size(), 0);
    std::map<std::vector<std::pair<int, T>>, std::int32_t> seen;
    std::set<std::int32_t> bases;
    for (int r : order) {
        if (rows[r].empty()) continue;
        if (auto f = seen.find(rows[r]); f != seen.end()) {
            base[r] = f->second;
            continue;
        }
        for (std::int32_t b = 0;; ++b) {
            bool fits = !distinctBases || !bases.count(b);
            for (auto& [col, v] : rows[r]) {
                std::size_t at = static_cast<std::size_t>(b + col);
                if (at < used.size() && used[at]) {
                    fits = false;
                    break;
                }
            }
            if (!fits) continue;
            for (auto& [col, v] : rows[r]) {
                std::size_t at = static_cast<std::size_t>(b + col);
                if (at >= out.size()) {
                    out.resize(at + 1, T{});
                    used.resize(at + 1, false);
                }
                out[at] = v;
                used[at] = true;
            }
            base[r] = b;
            seen[rows[r]] = b;
            bases.insert(b);
            break;
        }
    }
    return base;
}

template <class T>
void WriteArray(std::ostream& o, const char* type, const char* name, const std::vector<T>& v) {
    o << "const " << type << " " << name << "[] = {";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i % 16 == 0) o << "\n   ";
        o << " " << static_cast<long long>(v[i]) << ",";
    }
    if (v.empty()) o << " 0";
    o << "\n};\n";
}

int Run(int argc, char** argv) {
    if (argc != 5) Fail("usage: lrtables <grammar.y> <report.xml> <parser.c> <out.cpp>");
    std::string grammar = ReadFile(argv[1]);
    Automaton a = ReadXml(ReadFile(argv[2]));
    ReadRuleCode(ReadFile(argv[3]), a);
    auto classDefs = ReadStateClasses(grammar);

    // Terminals.
    std::map<std::string, int> tok;
    for (const std::string& t : a.terminals)
        if (int n = TokenNumber(t); n >= 0) tok[t] = n;
    for (const State& s : a.states)
        for (auto& [sym, to] : s.shifts)
            if (!tok.count(sym) && sym != "$end") Fail("shift on unknown terminal " + sym);

    // Nonterminals, numbered in order of first appearance as a rule's left side.
    std::map<std::string, int> nonterm;
    for (std::size_t r = 1; r < a.rules.size(); ++r)
        if (!nonterm.count(a.rules[r].lhs))
            nonterm.emplace(a.rules[r].lhs, static_cast<int>(nonterm.size()));

    const int productions = static_cast<int>(a.rules.size()) - 1;
    auto prod = [](int rule) { return rule - 1; };

    // The accept state: the one reached by shifting "<eof>" after the start rule's body.
    const Rule& start = a.rules[1];
    int accept = -1;
    for (std::size_t s = 0; s < a.states.size(); ++s)
        for (const Item& it : a.states[s].items)
            if (it.rule == 1 && it.dot == static_cast<int>(start.rhs.size()))
                accept = static_cast<int>(s);
    if (accept < 0) Fail("no accept state");

    // States that only reduce by one production are not kept.
    auto reduceOnly = [&](int s) -> int {
        const State& st = a.states[s];
        if (s == accept || !st.shifts.empty() || !st.gotos.empty() || st.reductions.size() != 1 ||
            !st.errors.empty())
            return -1;
        auto f = st.reductions.find("$default");
        if (f == st.reductions.end() || f->second <= 0) return -1;
        return prod(f->second);
    };
    std::vector<int> newNumber(a.states.size(), -1);
    std::vector<int> kept;
    for (std::size_t s = 0; s < a.states.size(); ++s) {
        if (static_cast<int>(s) == accept || reduceOnly(static_cast<int>(s)) >= 0) continue;
        const State& st = a.states[s];
        // bison's own final states ($accept) are not needed either.
        bool final = false;
        for (const Item& it : st.items) final = final || it.rule == 0;
        if (final && s != 0) continue;
        newNumber[s] = static_cast<int>(kept.size());
        kept.push_back(static_cast<int>(s));
    }
    newNumber[accept] = static_cast<int>(kept.size());
    kept.push_back(accept);
    const int stateCount = static_cast<int>(kept.size());
    auto target = [&](int s) -> int {
        int p = reduceOnly(s);
        if (p >= 0) {
            if (p == 0) Fail("start production reduced by a goto");
            return -p;
        }
        if (newNumber[s] < 0) Fail("transition into a dropped state");
        return newNumber[s];
    };

    // Shift test and action table: one row of (token, action) per state, packed first-fit;
    // an entry is the state's when its check is the base of the state's row.
    std::vector<std::vector<std::pair<int, std::int16_t>>> actionRows(stateCount);
    for (int n = 0; n < stateCount; ++n) {
        const State& st = a.states[kept[n]];
        for (auto& [sym, to] : st.shifts) {
            if (sym == "$end") continue;
            int v = to == accept ? newNumber[accept] : target(to);
            actionRows[n].push_back({tok.at(sym), static_cast<std::int16_t>(v)});
        }
    }
    std::vector<std::int16_t> action;
    std::vector<bool> used;
    std::vector<std::int32_t> actionRow = PackRows(actionRows, action, used, true);
    // A state that shifts nothing gets a base that no row has.
    const std::int32_t emptyBase = *std::max_element(actionRow.begin(), actionRow.end()) + 1;
    for (int n = 0; n < stateCount; ++n)
        if (actionRows[n].empty()) actionRow[n] = emptyBase;
    // Every state's row is read over all tokens: the table reaches past the last base by a
    // whole row, and what no state owns has the check -1.
    const std::int32_t lastBase = *std::max_element(actionRow.begin(), actionRow.end());
    action.resize(static_cast<std::size_t>(lastBase) + kTokenCount, 0);
    std::vector<std::int16_t> actionCheck(action.size(), -1);
    if (lastBase > 32767) Fail("action table too large");
    for (int n = 0; n < stateCount; ++n)
        for (auto& [t, v] : actionRows[n]) {
            std::int16_t& check = actionCheck[static_cast<std::size_t>(actionRow[n] + t)];
            if (check != -1 && check != actionRow[n]) Fail("action entries overlap");
            check = static_cast<std::int16_t>(actionRow[n]);
        }

    // Reductions.
    std::vector<std::int16_t> defaultReduction(stateCount, 0);
    std::vector<std::vector<std::int16_t>> reduceRows;  // full rows over all tokens
    std::vector<int> rowOfState(stateCount, -1);
    for (int n = 0; n < stateCount; ++n) {
        const State& st = a.states[kept[n]];
        if (kept[n] == accept) continue;
        int def = 0;
        bool perToken = false;
        for (auto& [sym, r] : st.reductions) {
            if (sym == "$default")
                def = r > 0 ? prod(r) : 0;
            else
                perToken = true;
        }
        if (!perToken && st.errors.empty()) {
            if (def > 0) {
                defaultReduction[n] = static_cast<std::int16_t>(def);
                continue;
            }
            if (st.reductions.empty()) continue;  // no reduction: the shared empty row
        }
        std::vector<std::int16_t> row(kTokenCount, static_cast<std::int16_t>(def));
        for (auto& [sym, r] : st.reductions)
            if (sym != "$default") {
                if (!tok.count(sym)) continue;
                row[tok.at(sym)] = static_cast<std::int16_t>(prod(r));
            }
        for (const std::string& e : st.errors)
            if (tok.count(e)) row[tok.at(e)] = 0;
        reduceRows.push_back(row);
        rowOfState[n] = static_cast<int>(reduceRows.size()) - 1;
    }
    reduceRows.push_back(std::vector<std::int16_t>(kTokenCount, 0));  // the empty row
    const int emptyRow = static_cast<int>(reduceRows.size()) - 1;
    std::map<std::vector<std::int16_t>, int> rcolOf;
    std::vector<std::int16_t> reductionColumn(kTokenCount);
    for (int t = 0; t < kTokenCount; ++t) {
        std::vector<std::int16_t> col;
        for (auto& row : reduceRows) col.push_back(row[t]);
        auto f = rcolOf.find(col);
        if (f == rcolOf.end()) f = rcolOf.emplace(col, static_cast<int>(rcolOf.size())).first;
        reductionColumn[t] = static_cast<std::int16_t>(f->second);
    }
    const int rwidth = static_cast<int>(rcolOf.size());
    std::vector<std::int16_t> reduction;
    std::map<std::vector<std::int16_t>, int> rbase;
    std::vector<int> baseOfRow(reduceRows.size());
    for (std::size_t i = 0; i < reduceRows.size(); ++i) {
        std::vector<std::int16_t> packed(rwidth, 0);
        for (int t = 0; t < kTokenCount; ++t) packed[reductionColumn[t]] = reduceRows[i][t];
        auto f = rbase.find(packed);
        if (f == rbase.end()) {
            f = rbase.emplace(packed, static_cast<int>(reduction.size())).first;
            reduction.insert(reduction.end(), packed.begin(), packed.end());
        }
        baseOfRow[i] = f->second;
    }
    if (reduction.size() > 32767) Fail("secondary reduction table too large");
    for (int n = 0; n < stateCount; ++n) {
        if (defaultReduction[n] > 0) continue;
        int row = rowOfState[n] >= 0 ? rowOfState[n] : emptyRow;
        defaultReduction[n] = static_cast<std::int16_t>(-baseOfRow[row]);
    }

    // Gotos, with one column per left-hand side.
    std::vector<std::vector<std::pair<int, std::int16_t>>> gotoRows(stateCount);
    for (int n = 0; n < stateCount; ++n)
        for (auto& [sym, to] : a.states[kept[n]].gotos) {
            if (newNumber[to] < 0 && reduceOnly(to) < 0) continue;  // into bison's final state
            gotoRows[n].push_back({nonterm.at(sym), static_cast<std::int16_t>(target(to))});
        }
    std::vector<std::int16_t> gotoTable;
    std::vector<bool> gused;
    std::vector<std::int32_t> gotoRow = PackRows(gotoRows, gotoTable, gused, false);

    // Production metadata.
    std::vector<ProductionInfo> info(productions);
    for (int p = 0; p < productions; ++p) {
        const Rule& r = a.rules[p + 1];
        Meta m = ParseMeta(r.code, p + 1);
        info[p].rhsMinusOne = static_cast<std::int8_t>(static_cast<int>(r.rhs.size()) - 1);
        info[p].flags = m.flags;
        info[p].kind = static_cast<std::int16_t>(m.kind);
        info[p].gotoColumn = static_cast<std::int16_t>(nonterm.at(r.lhs));
        info[p].param = static_cast<std::int16_t>(m.param);
    }

    std::vector<std::int8_t> scannerAction(kTokenCount, -1);
    scannerAction[TokId] = 0;

    std::vector<std::uint32_t> stateClasses(stateCount, 0);
    for (int n = 0; n < stateCount; ++n)
        for (auto& [cls, conds] : classDefs)
            for (const Condition& c : conds)
                if (Matches(a, a.states[kept[n]], c)) stateClasses[n] |= 1u << cls;
    for (auto& [cls, conds] : classDefs) {
        bool any = false;
        for (int n = 0; n < stateCount; ++n) any = any || (stateClasses[n] >> cls & 1u);
        if (!any) Fail(std::string("state class ") + kStateClassNames[cls] + " names no state");
    }

    std::ofstream o(argv[4], std::ios::binary);
    o << "// Generated by tools/lrtables from grammar.y. Do not edit.\n"
         "#include \"script/compiler/lr_tables.h\"\n\nnamespace merok::script {\nnamespace {\n\n";
    WriteArray(o, "std::int32_t", "kActionRow", actionRow);
    WriteArray(o, "std::int16_t", "kActionCheck", actionCheck);
    WriteArray(o, "std::int16_t", "kAction", action);
    WriteArray(o, "std::int16_t", "kDefaultReduction", defaultReduction);
    WriteArray(o, "std::int16_t", "kReductionColumn", reductionColumn);
    WriteArray(o, "std::int16_t", "kReduction", reduction);
    WriteArray(o, "std::int32_t", "kGotoRow", gotoRow);
    WriteArray(o, "std::int16_t", "kGoto", gotoTable);
    o << "const ProductionInfo kProductions[] = {";
    for (int p = 0; p < productions; ++p) {
        if (p % 4 == 0) o << "\n   ";
        o << " {" << int{info[p].rhsMinusOne} << ", " << int{info[p].flags} << ", "
          << info[p].kind << ", " << info[p].gotoColumn << ", " << info[p].param << "},";
    }
    o << "\n};\n";
    WriteArray(o, "std::int8_t", "kScannerAction", scannerAction);
    WriteArray(o, "std::uint32_t", "kStateClasses", stateClasses);
    o << "\n}  // namespace\n\nconst LrTables kLrTables = {\n    " << productions << ", "
      << kTokenCount << ", " << stateCount << ", " << newNumber[accept]
      << ",\n    kActionRow, kActionCheck, kAction,\n"
         "    kDefaultReduction, kReductionColumn, kReduction,\n    kGotoRow, kGoto,\n"
         "    kProductions,\n    kScannerAction,\n    kStateClasses,\n};\n\n"
         "}  // namespace merok::script\n";
    if (!o) Fail(std::string("cannot write ") + argv[4]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "lrtables: " << e.what() << "\n";
        return 1;
    }
}
