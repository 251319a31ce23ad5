// Request matrices written as rows of texts for the engine's tests, and a reply that keeps
// what a result matrix would hold.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/outside/qrlmq/engine.h"

namespace merok::qrlmq::testing {

// A request grid held in memory, addressed from 1 like a matrix. Rows may differ in length; a
// position outside them reads as an empty cell.
class TextGrid : public Grid {
public:
    TextGrid(std::vector<std::vector<Cell>> rows) : rows_(std::move(rows)) {}
    // Rows of texts; "" is an empty cell.
    static TextGrid Of(const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::vector<Cell>> cells;
        for (const auto& r : rows) {
            cells.emplace_back();
            // Numbers stay texts here, so "42" reaches the parser as text and any conversion is
            // the parser's work.
            for (const auto& t : r) cells.back().push_back(t.empty() ? Cell{} : Cell::Text(t));
        }
        return TextGrid(std::move(cells));
    }
    int Rows() const override { return static_cast<int>(rows_.size()); }
    // The widest row decides, and a grid without rows has 0 columns.
    int Columns() const override {
        std::size_t n = 0;
        for (const auto& r : rows_) n = std::max(n, r.size());
        return static_cast<int>(n);
    }
    Cell At(int r, int c) const override {
        if (r < 1 || r > Rows()) return {};
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        return c >= 1 && static_cast<std::size_t>(c) <= row.size()
                   ? row[static_cast<std::size_t>(c - 1)]
                   : Cell{};
    }
    // Grows the grid as needed: Set(3, 2, x) on an empty grid makes three rows, the first two
    // without cells and the third two cells wide. Both r and c must be at least 1.
    void Set(int r, int c, Cell cell) {
        rows_.resize(std::max<std::size_t>(rows_.size(), static_cast<std::size_t>(r)));
        auto& row = rows_[static_cast<std::size_t>(r - 1)];
        row.resize(std::max<std::size_t>(row.size(), static_cast<std::size_t>(c)));
        row[static_cast<std::size_t>(c - 1)] = std::move(cell);
    }

private:
    std::vector<std::vector<Cell>> rows_;
};

// Cells as texts: "-" empty, numbers as %.15g, dates as ISO texts.
inline std::string Show(const Cell& c) {
    char buf[40];
    switch (c.kind) {
        case Cell::Kind::kEmpty:
            return "-";
        case Cell::Kind::kText:
            return c.text;
        case Cell::Kind::kBytes:
            return "bytes:" + c.text;
        case Cell::Kind::kLong:
            // Whole numbers are held in a double; %.0f prints 1e15 with all its digits, where
            // %.15g would turn to an exponent.
            std::snprintf(buf, sizeof buf, "%.0f", c.number);
            return buf;
        case Cell::Kind::kDouble:
            std::snprintf(buf, sizeof buf, "%.15g", c.number);
            return buf;
        case Cell::Kind::kDate:
            // The second argument is the type code: 5 for a date, 6 for a time, 7 for both.
            return "date:" + DateText(c.number, 5);
        case Cell::Kind::kTime:
            return "time:" + DateText(c.number, 6);
        case Cell::Kind::kDateTime:
            return "datetime:" + DateText(c.number, 7);
    }
    return "?";
}

// Fields has to arrive before the first Row, because each value is converted by the type name of
// its field.
class TextReply : public Reply {
public:
    // The view is copied into a string, so the text remains readable after the call returns.
    void QueryText(std::string_view t) override { query = t; }
    void Note(std::string_view t) override { note = t; }
    void Fields(const std::vector<FieldInfo>& f) override { fields = f; }
    void Row(const RowView& row) override {
        std::string line;
        for (int i = 0; i < row.Count(); ++i) {
            if (i) line += "|";
            // A value with no field description falls back to type code 1.
            int type = i < static_cast<int>(fields.size())
                           ? TypeCodeOfName(fields[static_cast<std::size_t>(i)].type_name)
                           : 1;
            line += Show(ResultCell(row, i, type));
        }
        rows.push_back(line);
    }
    // Gives name and type pairs, such as "N:INTEGER|S:TEXT"; the separator is left out while h is
    // still empty.
    std::string Header() const {
        std::string h;
        for (const auto& f : fields) h += (h.empty() ? "" : "|") + f.name + ":" + f.type_name;
        return h;
    }

    std::string query, note;
    std::vector<FieldInfo> fields;
    std::vector<std::string> rows;
};

}  // namespace merok::qrlmq::testing
