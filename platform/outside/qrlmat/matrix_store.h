// The storage of a matrix: columns of cells, each column with one array of cell types, one of
// cell values and one arena for its texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace merok::qrlmat {

// A cell's value: a number, or where its text lies in the column's arena.
union CellSlot {
    double number;
    std::int32_t integer;
    struct {
        std::uint32_t offset;
        std::uint32_t length;
    } text;
};

// One cell taken out of a column, with its own copy of any text.
struct CellValue {
    std::uint8_t type = 1;
    CellSlot slot{};
    std::vector<char> text;
};

class Column {
public:
    Column() = default;
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;
    ~Column() { Clear(); }

    std::size_t Rows() const { return types_.size(); }
    std::uint8_t Type(std::size_t row) const { return types_[row]; }
    const CellSlot& Slot(std::size_t row) const { return slots_[row]; }
    std::string_view Text(std::size_t row) const;
    bool Marked() const { return marked_; }
    void SetMarked(bool marked) { marked_ = marked; }
    bool AnyValue() const;

    void Reserve(std::size_t rows);
    void InsertEmpty(std::size_t at, std::size_t count);
    void Erase(std::size_t at, std::size_t count);
    // Removes every row whose entry in marks is not 0.
    void EraseMarked(const std::vector<std::uint8_t>& marks);
    void Clear();
    // Drops the spare room and the space of cleared texts.
    void Compact();

    void SetEmpty(std::size_t row);
    void SetNumber(std::size_t row, std::uint8_t type, CellSlot slot);
    // False when the arena cannot hold the text.
    bool SetText(std::size_t row, std::uint8_t type, std::string_view text);

    CellValue Take(std::size_t row) const;
    bool Put(std::size_t row, const CellValue& value);
    void Rotate(std::size_t from, std::size_t to);
    void SwapCells(std::size_t a, std::size_t b);

private:
    bool IsText(std::size_t row) const;
    void Forget(std::size_t row);  // empties the cell, clearing its text in the arena
    void MaybeCompact();

    std::vector<std::uint8_t> types_;
    std::vector<CellSlot> slots_;
    std::vector<char> arena_;
    std::size_t dead_ = 0;  // arena bytes of cleared texts
    bool marked_ = false;
};

struct Matrix {
    std::uint16_t kind = 0;
    std::size_t rows = 0;
    std::vector<std::unique_ptr<Column>> columns;
    std::vector<std::uint8_t> row_marks;
    std::size_t room_rows = 0;  // rows to keep ready in every new column

    std::size_t Cells() const { return rows * columns.size(); }
};

}  // namespace merok::qrlmat
