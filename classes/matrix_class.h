// The Matrix class's methods: each works on the matrix of the reference's cell (the matrix
// module's handle, cells.h) and answers the matrix module's 16-bit status unchanged (0 success),
// unless its line says otherwise. Rows and columns count from 1. No method raises a script
// error; only the queries report (through the language module, with Retry).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/outside/qrlmat/qrlmat.h"
#include "zsi_native.h"

namespace merok::adt {

// Reads a cell as the wanted type into buffer (size bytes). For the text types (2, 8, 9) the
// size the cell's text form needs is worked out first (length + 1 for texts, 25 for a double,
// 12 for a long, 9 for a date or time, 17 for a date-time, 1 else); when buffer is smaller, the
// read goes into own (that size + 1) and buffer is pointed at it. A buffer too small for the
// value counts as success. *length receives the value's length.
std::uint16_t ReadMatrixCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                             void*& buffer, std::int32_t size, std::uint16_t wanted,
                             std::int32_t* length, std::vector<char>& own);

}  // namespace merok::adt

extern "C" {

// #1000-#1003 Rows and columns added (position 0: at the end) and deleted.
std::uint16_t MATRIXADTADDROW(std::uint32_t reference, std::int32_t position, std::int32_t count);
std::uint16_t MATRIXADTADDCOLUMN(std::uint32_t reference, std::int32_t position,
                                 std::int32_t count);
std::uint16_t MATRIXADTDELETEROW(std::uint32_t reference, std::int32_t row);
std::uint16_t MATRIXADTDELETECOLUMN(std::uint32_t reference, std::int32_t column);
// #1004, #1005 The row and column counts; 0 when the size cannot be read.
std::int32_t MATRIXADTNUMROWS(std::uint32_t reference);
std::int32_t MATRIXADTNUMCOLUMNS(std::uint32_t reference);
// #1006-#1011 Marks.
std::uint16_t MATRIXADTMARKROW(std::uint32_t reference, std::int32_t row);
std::uint16_t MATRIXADTMARKCOLUMN(std::uint32_t reference, std::int32_t column);
std::uint16_t MATRIXADTUNMARKROW(std::uint32_t reference, std::int32_t row);
std::uint16_t MATRIXADTUNMARKCOLUMN(std::uint32_t reference, std::int32_t column);
std::uint16_t MATRIXADTDELETEMARKEDROWS(std::uint32_t reference);
std::uint16_t MATRIXADTDELETEMARKEDCOLUMNS(std::uint32_t reference);
// #1012-#1015 The first marked (unmarked) row or column after start; *found 0 on failure.
std::uint16_t MATRIXADTLOCATEMARKEDROW(std::uint32_t reference, std::int32_t start,
                                       std::int32_t* found);
std::uint16_t MATRIXADTLOCATEMARKEDCOLUMN(std::uint32_t reference, std::int32_t start,
                                          std::int32_t* found);
std::uint16_t MATRIXADTLOCATEUNMARKEDROW(std::uint32_t reference, std::int32_t start,
                                         std::int32_t* found);
std::uint16_t MATRIXADTLOCATEUNMARKEDCOLUMN(std::uint32_t reference, std::int32_t start,
                                            std::int32_t* found);
// #1016, #1017 *info -1 when the information word is not 0, else 0; unchanged on failure.
std::uint16_t MATRIXADTGETROWINFO(std::uint32_t reference, std::int32_t row, std::int16_t* info);
std::uint16_t MATRIXADTGETCOLUMNINFO(std::uint32_t reference, std::int32_t column,
                                     std::int16_t* info);
// #1018-#1025 Rearranging.
std::uint16_t MATRIXADTMOVEROW(std::uint32_t reference, std::int32_t from, std::int32_t to);
std::uint16_t MATRIXADTMOVECOLUMN(std::uint32_t reference, std::int32_t from, std::int32_t to);
std::uint16_t MATRIXADTSWAPROWS(std::uint32_t reference, std::int32_t from, std::int32_t to);
std::uint16_t MATRIXADTSWAPCOLUMNS(std::uint32_t reference, std::int32_t from, std::int32_t to);
std::uint16_t MATRIXADTSWAPCELLS(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                 std::int32_t other_row, std::int32_t other_column);
std::uint16_t MATRIXADTCOPYROW(std::uint32_t reference, std::int32_t from, std::int32_t to);
std::uint16_t MATRIXADTCOPYCOLUMN(std::uint32_t reference, std::int32_t from, std::int32_t to);
std::uint16_t MATRIXADTCOPYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                std::int32_t to_row, std::int32_t to_column);
// #1026-#1032 Cells emptied and set (a null text stores the empty text).
std::uint16_t MATRIXADTINITCELL(std::uint32_t reference, std::int32_t row, std::int32_t column);
std::uint16_t MATRIXADTSETCELLSTRING(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, const char* text);
std::uint16_t MATRIXADTSETCELLLONG(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                   std::int32_t value);
std::uint16_t MATRIXADTSETCELLDOUBLE(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, double value);
std::uint16_t MATRIXADTSETCELLDATE(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                   double value);
std::uint16_t MATRIXADTSETCELLTIME(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                   double value);
std::uint16_t MATRIXADTSETCELLDATETIME(std::uint32_t reference, std::int32_t row,
                                       std::int32_t column, double value);
// #1033 The cell as text into the script's string variable (the empty text when the read
// fails, with length 0).
std::uint16_t MATRIXADTGETCELLASSTRING(std::uint32_t reference, std::int32_t row,
                                       std::int32_t column, ZSISTRINGDESC* text,
                                       std::int32_t* length);
// #1034-#1038 The cell as a long (on failure 0, length 4) or a double or date kind (on
// failure 0.0, length 8).
std::uint16_t MATRIXADTGETCELLASLONG(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, std::int32_t* value,
                                     std::int32_t* length);
std::uint16_t MATRIXADTGETCELLASDOUBLE(std::uint32_t reference, std::int32_t row,
                                       std::int32_t column, double* value, std::int32_t* length);
std::uint16_t MATRIXADTGETCELLASDATE(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, double* value, std::int32_t* length);
std::uint16_t MATRIXADTGETCELLASTIME(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, double* value, std::int32_t* length);
std::uint16_t MATRIXADTGETCELLASDATETIME(std::uint32_t reference, std::int32_t row,
                                         std::int32_t column, double* value,
                                         std::int32_t* length);
// #1039 An empty matrix into *out (kind 0, as New makes it); #1040 destroys one.
std::uint16_t MATRIXADTCREATE(MatrixHandle* out);
std::uint16_t MATRIXADTDESTROY(MatrixHandle matrix);
// #1041, #1042
std::uint16_t MATRIXADTEXPUNGE(std::uint32_t reference);
std::uint16_t MATRIXADTDETACH(std::uint32_t reference);
// #1043 Runs the request matrix over the connection matrix (both given by their references'
// keys, GetADTaddr) on the query engine; the result becomes the object's matrix (an empty one
// when none comes back). A missing argument, or the object itself as one, is refused. Every
// failure is reported with the engine's message; Retry runs the request again.
std::uint16_t MATEXECQUERY(std::uint32_t reference, std::int32_t connection, std::int32_t request);
// #1045 Browses the connection: kind "SERVERS" or "DATABASES" (a level), "TABLES" or "MODELS",
// case-blind; -1 for an empty or unknown kind (the object's matrix emptied for an unknown one).
std::uint16_t MATEXECBROWSE(std::uint32_t reference, std::int32_t connection, const char* kind);
// #1047 Runs the vendor text over the connection; an empty text empties the object's matrix
// and answers -1.
std::uint16_t MATEXECSQL(std::uint32_t reference, std::int32_t connection, const char* text);
// #1044, #1046, #1048 Do nothing and answer 0.
std::uint16_t ANYMATEXECQUERY();
std::uint16_t ANYMATEXECBROWSE();
std::uint16_t ANYMATEXECSQL();
// #1049 Copies the cell (row, column) of this matrix to (to_row, to_column) of the other
// reference's matrix.
std::uint16_t MATRIXADTXFERCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                std::int32_t other, std::int32_t to_row, std::int32_t to_column);
}
