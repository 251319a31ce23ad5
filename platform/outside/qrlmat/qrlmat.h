// The outside matrix module QRLMAT: two-dimensional tables of typed cells, in which the data
// object, the Matrix class, the report library and the query engine exchange requests, results,
// criteria and connection definitions.
//
// Rows and columns count from 1 and are 32-bit. Every call answers a 16-bit status: 0, or one
// of the MatrixStatus codes below; no call writes past a buffer whose size it is given.
//
// Cells. Each cell has its own type (MatrixCellType); a new or emptied cell is type 1 with
// length -1. A length handed to MatrixSetCell below 0 empties the cell. Texts (types 2, 8 and
// 9) keep the bytes they were given (8 and 9 may hold zero bytes) and their length; numbers
// are a 32-bit long (type 4, length 4) or a double (type 3, length 8); dates, times and
// date-times (types 5, 6, 7, length 8) are doubles counting days from 30 December 1899, the
// time of day as the fraction.
//
// Reading with conversion (MatrixGetCell): any cell can be asked for as any type 2 to 9.
//   - As text (2, 8, 9): texts as stored; a long in decimal; a double in the shortest form that
//     reads back to the same value (at most 24 characters); a date "YYYYMMDD", a time
//     "HH:MM:SS", a date-time "YYYYMMDDTHHMMSS" (ISO 8601, rounded to the second; at most 8, 8
//     and 15 characters). The buffer needs length + 1 bytes (a terminating zero is written).
//   - As a long (4 bytes), a double or a date kind (8 bytes): a text is read as a number, else
//     as a date or time ("YYYY-MM-DD", "YYYYMMDD", either followed by " " or "T" and
//     "HH:MM[:SS]" or "HHMMSS", or a time alone); numbers and dates convert by value (a double
//     to a long is rounded and must lie in the 32-bit range); asked as a date a value keeps
//     its day, asked as a time its time of day.
//   - An empty cell answers 0 with length -1 (as text, the buffer receives the empty text).
//   - A value that does not convert answers kMatrixNoConversion.
//   - When the buffer is too small the answer is kMatrixBufferTooSmall (5806) and *length is
//     the length the value needs (a text receives as much as fits, terminated); the caller
//     may grow its buffer to length + 1 bytes and ask again.
//
// Storage: each column keeps one contiguous array of cell types, one of cell values and one
// arena for the texts of its cells, so a result of a million rows costs a few allocations per
// column, not one per cell. The texts of overwritten, emptied or deleted cells are cleared at
// once (connection matrices hold credentials). A matrix holds at most kMatrixMaxCells cells.
//
// Marks and information words: every row and column has a mark. The information word of a row
// or column (MatrixGetRowInfo, MatrixGetColumnInfo) has bit 0 set when it is marked and bit 1
// when one of its cells is not empty.
//
// The module is one shared object, "libqrlmat.so", whose ordinal table (the ordinal after
// each call below) the module loader reads; callers bind the calls by name and ordinal
// (platform/outside/bind_export.h). Calls may come from any thread; each call is atomic.
#pragma once

#include <cstdint>

extern "C" {

// A matrix; 0 is none.
enum class MatrixHandle : std::uint32_t {};

// Cell types.
inline constexpr std::uint16_t kMatrixEmpty = 1;
inline constexpr std::uint16_t kMatrixString = 2;
inline constexpr std::uint16_t kMatrixDouble = 3;
inline constexpr std::uint16_t kMatrixLong = 4;
inline constexpr std::uint16_t kMatrixDate = 5;
inline constexpr std::uint16_t kMatrixTime = 6;
inline constexpr std::uint16_t kMatrixDateTime = 7;
inline constexpr std::uint16_t kMatrixBytes = 8;     // read like a string
inline constexpr std::uint16_t kMatrixRichText = 9;  // read like a string

// Statuses.
inline constexpr std::uint16_t kMatrixOk = 0;
inline constexpr std::uint16_t kMatrixBadHandle = 5801;  // no such matrix
inline constexpr std::uint16_t kMatrixBadRow = 5802;     // a row or row position outside it
inline constexpr std::uint16_t kMatrixBadColumn = 5803;  // a column or column position outside it
// A cell type outside 1 to 9, or a wanted type outside 0 to 9.
inline constexpr std::uint16_t kMatrixBadType = 5804;
inline constexpr std::uint16_t kMatrixNoMemory = 5805;  // no memory, or beyond kMatrixMaxCells
inline constexpr std::uint16_t kMatrixBufferTooSmall = 5806;  // see MatrixGetCell
// The cell's value has no form of the wanted type.
inline constexpr std::uint16_t kMatrixNoConversion = 5807;
// No row or column of that kind after the start.
inline constexpr std::uint16_t kMatrixNotFound = 5808;
// A missing pointer, a negative count, a length that does not fit the type.
inline constexpr std::uint16_t kMatrixBadArgument = 5809;

inline constexpr std::uint32_t kMatrixMaxCells = 128u << 20;

// An empty matrix (0 rows, 0 columns). kind: the caller's, kept and answered by MatrixGetSize.
// rows, columns: the room to keep ready (hints; 0 or negative for none). reserved1 and
// reserved2: -1. *out receives the handle (0 on failure). [120]
std::uint16_t MatrixCreate(std::uint16_t kind, std::int32_t rows, std::int32_t columns,
                           std::int32_t reserved1, std::int32_t reserved2, MatrixHandle* out);
// Releases the matrix; the handle is not valid afterwards. 0 for handle 0. [21]
std::uint16_t MatrixDestroy(MatrixHandle matrix);
// Empties the matrix to 0 rows and 0 columns; the handle stays valid. [51]
std::uint16_t MatrixExpunge(MatrixHandle matrix);
// Gives the spare room of the matrix back (kept room and the space of cleared texts), as
// before handing a filled matrix on. [52]
std::uint16_t MatrixDetach(MatrixHandle matrix);
// The matrix's kind and its row and column counts; each out may be null. [26]
std::uint16_t MatrixGetSize(MatrixHandle matrix, std::uint16_t* kind, std::int32_t* rows,
                            std::int32_t* columns);

// Adds count empty rows (columns) so that the first new one is at position (1 to count + 1);
// 0 adds them at the end. count 0 does nothing. [122] [124]
std::uint16_t MatrixAddRows(MatrixHandle matrix, std::int32_t position, std::int32_t count);
std::uint16_t MatrixAddColumns(MatrixHandle matrix, std::int32_t position, std::int32_t count);
// Removes one row (column); those after it move up. [23] [25]
std::uint16_t MatrixDeleteRow(MatrixHandle matrix, std::int32_t row);
std::uint16_t MatrixDeleteColumn(MatrixHandle matrix, std::int32_t column);

// Marks. Locate finds the first row (column) after start (0: from the first) that is marked
// (unmarked): *found receives it, or 0 with kMatrixNotFound. [30]-[39]
std::uint16_t MatrixMarkRow(MatrixHandle matrix, std::int32_t row);
std::uint16_t MatrixMarkColumn(MatrixHandle matrix, std::int32_t column);
std::uint16_t MatrixUnmarkRow(MatrixHandle matrix, std::int32_t row);
std::uint16_t MatrixUnmarkColumn(MatrixHandle matrix, std::int32_t column);
std::uint16_t MatrixDeleteMarkedRows(MatrixHandle matrix);
std::uint16_t MatrixDeleteMarkedColumns(MatrixHandle matrix);
std::uint16_t MatrixLocateMarkedRow(MatrixHandle matrix, std::int32_t start, std::int32_t* found);
std::uint16_t MatrixLocateMarkedColumn(MatrixHandle matrix, std::int32_t start,
                                       std::int32_t* found);
std::uint16_t MatrixLocateUnmarkedRow(MatrixHandle matrix, std::int32_t start, std::int32_t* found);
std::uint16_t MatrixLocateUnmarkedColumn(MatrixHandle matrix, std::int32_t start,
                                         std::int32_t* found);
// The information word (see above); *info is left as it is on failure. [40] [41]
std::uint16_t MatrixGetRowInfo(MatrixHandle matrix, std::int32_t row, std::uint16_t* info);
std::uint16_t MatrixGetColumnInfo(MatrixHandle matrix, std::int32_t column, std::uint16_t* info);

// Rearranging. Move takes row (column) from out and puts it at position to, those between
// shifting by one; Swap exchanges two; Copy makes to a copy of from (cells, not the mark).
// [42]-[49]
std::uint16_t MatrixMoveRow(MatrixHandle matrix, std::int32_t from, std::int32_t to);
std::uint16_t MatrixMoveColumn(MatrixHandle matrix, std::int32_t from, std::int32_t to);
std::uint16_t MatrixSwapRows(MatrixHandle matrix, std::int32_t a, std::int32_t b);
std::uint16_t MatrixSwapColumns(MatrixHandle matrix, std::int32_t a, std::int32_t b);
std::uint16_t MatrixSwapCells(MatrixHandle matrix, std::int32_t row_a, std::int32_t column_a,
                              std::int32_t row_b, std::int32_t column_b);
std::uint16_t MatrixCopyRow(MatrixHandle matrix, std::int32_t from, std::int32_t to);
std::uint16_t MatrixCopyColumn(MatrixHandle matrix, std::int32_t from, std::int32_t to);
std::uint16_t MatrixCopyCell(MatrixHandle matrix, std::int32_t from_row, std::int32_t from_column,
                             std::int32_t to_row, std::int32_t to_column);

// Cells.
// The cell's type and length (-1 for an empty cell). [28]
std::uint16_t MatrixGetCellInfo(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                                std::uint16_t* type, std::int32_t* length);
// Empties the cell. [50]
std::uint16_t MatrixInitCell(MatrixHandle matrix, std::int32_t row, std::int32_t column);
// Stores a value of the type. Texts: length bytes of value, or with length 0 the terminated
// text (null: the empty text). Long: length 4 (or 0); double and date kinds: length 8 (or 0).
// Type 1 or a length below 0 empties the cell. [127]
std::uint16_t MatrixSetCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                            std::uint16_t type, const void* value, std::int32_t length);
// As MatrixSetCell, adding the rows and columns up to (row, column) first when the matrix is
// smaller, as when a stored matrix is read back. [128]
std::uint16_t MatrixStoreCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                              std::uint16_t type, const void* value, std::int32_t length);
// Reads the cell as the wanted type (0 or 1: its own) into buffer, which holds size bytes;
// *length (may be null) receives the value's length (see above). [129]
std::uint16_t MatrixGetCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                            void* buffer, std::int32_t size, std::uint16_t wanted,
                            std::int32_t* length);
// Copies one cell with its type from (row, column) of source to (to_row, to_column) of
// target; source and target may be the same matrix. [53]
std::uint16_t MatrixTransferCell(MatrixHandle source, std::int32_t row, std::int32_t column,
                                 MatrixHandle target, std::int32_t to_row, std::int32_t to_column);

// The date and time now (local time) as a date-time double. [150]
std::uint16_t MatrixCurrentDateTime(double* out);

// Writes into out the text value (length bytes; value_type 2) as the literal of a criterion
// of the kind (a MatrixCellType), so that no value can become criteria syntax:
//   - kinds 3 and 4: a text that reads as a number is written as that number, in its shortest
//     form, an exponent without "+" ("1e300");
//   - kinds 5, 6 and 7: a text that reads as a date or time is written quoted in ISO form,
//     'YYYY-MM-DD', 'HH:MM:SS' or 'YYYY-MM-DD HH:MM:SS';
//   - everything else is written as a quoted text: '...' with each ' doubled; operators,
//     wildcards and brackets inside the quotes are plain characters.
// out holds out_size bytes; 2 * length + 3 bytes, and at least 32, always suffice. A smaller block
// answers kMatrixBufferTooSmall with the empty text written (when out_size is at least 1). [151]
std::uint16_t MatrixFormatCriterion(const char* value, std::uint16_t length,
                                    std::uint16_t value_type, char* out, std::uint32_t out_size,
                                    std::uint16_t kind);

}  // extern "C"
