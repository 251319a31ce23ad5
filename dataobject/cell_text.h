// A cell's value as text, as the cell-value exports and the painter read it.
#pragma once

#include <cstdint>
#include <string>

#include "qrlgrid/records.h"

namespace merok::grid {

// Where a cell is read from: the criteria matrix, the result matrix (five header rows before
// the data) or the update matrix of the row being edited.
enum : std::uint16_t { kCellQuery = 1, kCellResult = 2, kCellUpdate = 3 };

// The cell (row, column) of matrix m as text into out; formatted: with the column's format.
// 0, 1 for an empty cell (out empty), -1 when no format gives a text, or the matrix module's
// code; on failure out is empty.
std::int16_t MatrixCellText(MatrixHandle m, std::uint16_t source, std::int32_t row,
                            std::int32_t column, const DataColumn* c, bool formatted,
                            std::string& out);

// The text of the cell (row, column: 1-based) of the selected description, as
// DBGETCELLVALUE answers it: 0 or 1 (empty) on success, else the code.
std::int16_t CellText(ScreenObjectRecord* object, std::uint16_t selector, std::int32_t row,
                      std::int32_t column, bool formatted, std::string& out);

}  // namespace merok::grid
