// The outside query engine access QRLMQ: runs request matrices over a connection matrix on
// the databases of its models (docs/query-engine.md) and answers result matrices.
//
// Models (level 1 of a connection matrix): "LOCAL" an SQLite database file (level 3; a
// relative name is found in the application's directory and may not leave it), "POSTGRES"
// a PostgreSQL database (level 2 the host, host:port or socket directory; level 3 the
// database; the ID and password of level 3, else of level 2), "DRAVI" the platform's
// connection database read as an SQLite file, "CORVANE" the export of result matrices into
// delimited files (level 3 the directory).
//
// Results (kind 3): (1, 1) the statement run, with placeholders where values were bound;
// (2, 1) "LIMIT REACHED" when the row limit cut the result; row 3 the field names, row 4
// their type names, row 5 their sizes; data from row 6. A refused ESTABLISH answers one
// data row whose columns 4 and 5 hold "1" when the ID or the password is missing and "?"
// when they were refused.
//
// The module is one shared object, "libqrlmq.so", whose ordinal table (the ordinal after
// each call) the module loader reads. Statuses: 0, or 5700 to 5712 (below) with the engine's
// message; no message holds a password.
#pragma once

#include <cstdint>

#include "platform/outside/qrllang/lang_heap.h"
#include "platform/outside/qrlmat/qrlmat.h"

extern "C" {

inline constexpr std::uint16_t kQrlMqBadArgument = 5700;  // a bad handle, matrix or buffer
inline constexpr std::uint16_t kQrlMqUnknownRequest = 5701;
inline constexpr std::uint16_t kQrlMqSyntax = 5702;  // a cell the grammar refuses
inline constexpr std::uint16_t kQrlMqUnknownModel = 5703;
inline constexpr std::uint16_t kQrlMqConnect = 5704;        // the database cannot be reached
inline constexpr std::uint16_t kQrlMqCredentials = 5705;    // ID or password missing or refused
inline constexpr std::uint16_t kQrlMqDatabase = 5706;       // the database refused
inline constexpr std::uint16_t kQrlMqVendorRefused = 5707;  // not one (read-only) statement
inline constexpr std::uint16_t kQrlMqUnsupported = 5708;    // the model cannot do this
inline constexpr std::uint16_t kQrlMqRowGone = 5709;        // the row to change is gone
inline constexpr std::uint16_t kQrlMqRowAmbiguous = 5710;   // the old values match several rows
inline constexpr std::uint16_t kQrlMqMatrix = 5711;         // the matrix module refused
inline constexpr std::uint16_t kQrlMqFile = 5712;           // an export file cannot be written

// The message buffers the callers hand over hold this many bytes.
inline constexpr std::uint32_t kQrlMqMessageSize = 256;

// A new session; *handle receives it (0 on failure), *second 0 (either may be null). [1]
std::uint16_t QrlMqInit(std::uint32_t* handle, std::uint32_t* second);
// Ends the session and closes its connections; message (256 bytes, may be null) receives
// the empty text, or why the handle was refused. [2]
std::uint16_t QrlMqTerm(std::uint32_t handle, char* message);
// Runs the request over the connection. *result receives the result matrix (0 when none);
// message (256 bytes) the engine's message, empty on success. [3]
std::uint16_t QrlMqExecute(std::uint32_t handle, MatrixHandle connection, MatrixHandle request,
                           MatrixHandle* result, char* message);

// Reading a result's cells as texts (the connection refresh from the platform's database).
struct QrlMqReadRecord {
    MatrixHandle result;
    std::int32_t rows;  // data rows (matrix rows less the five of the header)
    std::int32_t columns;
};
// Fills the record for the result matrix. [15]
std::uint16_t QrlMqPrepareRead(QrlMqReadRecord* record, MatrixHandle result);
// The text of data row row (from 1) and column column as a new block of the heap (NUL
// terminated) in *out; an empty cell gives the empty text. [11]
std::uint16_t QrlMqReadCell(const QrlMqReadRecord* record, HeapHandle heap, std::int32_t row,
                            std::int32_t column, char** out);

// 0 when the name is acceptable as a column name, alias or identifier (a letter or "_",
// then letters, digits, "_", "$", "#"; at most 255; not a word of the grammar), else 1. [24]
std::int16_t QrlMqCheckName(std::uint32_t handle, const char* name);
// The ColumnDataType of the formula's value (2 text, 3 number, 4 integer, 1 unknown), or 11
// when it is not a formula or names the column given (may be null). buffer (256 bytes, may
// be null) receives why. The data object's state is not read. [25]
std::int16_t QrlMqCheckFormula(void* state, std::uint32_t handle, const char* formula,
                               const char* column, char* buffer);
// Nonzero when the name matches the pattern: "*" any run of characters, "?" one, other
// characters themselves, case-blind. [26]
std::int16_t QrlMqMatchName(const char* pattern, const char* name);

}  // extern "C"
