// A matrix of string cells built row by row, for callers that hand the query engine requests
// and connections they write out whole: cell (r + 1, c + 1) holds rows[r][c]; an empty text
// leaves its cell empty. Null when the matrix module refuses (the partial matrix destroyed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlmat/qrlmat.h"

inline MatrixHandle MatrixOfTexts(std::uint16_t kind, const std::vector<std::vector<std::string>>& rows) {
    MatrixHandle m{};
    if (MatrixCreate(kind, 0, 0, -1, -1, &m) != kMatrixOk) return MatrixHandle{};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty() &&
                MatrixStoreCell(m, static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(c + 1),
                                kMatrixString, rows[r][c].c_str(), 0) != kMatrixOk) {
                MatrixDestroy(m);
                return MatrixHandle{};
            }
    return m;
}
