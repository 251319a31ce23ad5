// The connection registry's records and the steps the data object's database services use:
// finding a registry and a connection, establishing and releasing levels, the live matrix.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/outside/qrlmat/qrlmat.h"
#include "platform/user/user_types.h"
#include "qrlgrid/connection_registry.h"
#include "qrlhost/heap.h"

struct ApplicationRecord;
struct UtilList;

struct ConnectionRegistry {
    char tag[8];
    HeapHandle heap;
    char* file_name;  // 256 bytes
    UtilList* entries;
    std::uint16_t name_counter;
    char tag_end[8];
};

struct ConnectionEntry {
    char tag[8];
    char* name;  // a heap string of the registry's heap
    std::uint16_t level_count;
    std::uint16_t connected_level;
    std::uint16_t fully_connected;
    std::int16_t reference_count;
    MatrixHandle definition;  // 4 x 6 strings
    MatrixHandle live;        // 4 x 5 strings, made at the first connect
    std::uint16_t copied;
    std::uint8_t registered;
    std::uint8_t keep;
    char tag_end[8];
};

namespace merok::grid {

// The locator internal callers use with an application record.
inline constexpr std::uint16_t kLocatorRecord = 0xFFFF;

// Flags as a text of digits, lowest bit first, ending after the highest set bit.
std::string FlagsText(std::uint16_t flags);
std::uint16_t FlagsValue(const std::string& text);

// The stored form of a connection object's value: version 1, the row and column counts, then
// every cell row by row as a u16 length and its bytes.
std::vector<std::uint8_t> ConnectionValue(const std::vector<std::string>& cells,
                                          std::uint32_t rows, std::uint32_t columns);
// The cells of a stored value read whole: nullopt when the version is not 1, the counts are
// not 4 x 6 or the bytes do not hold exactly the cells.
std::optional<std::vector<std::string>> ReadConnectionValue(std::span<const std::uint8_t> bytes);

// A new empty entry appended to the registry's list; null when memory runs out.
ConnectionEntry* CreateConnectionEntry(ConnectionRegistry* registry, const std::string& name);

std::int16_t FindRegistry(ConnectionRegistry** out, std::uint16_t locator,
                          ApplicationRecord* application);
std::int16_t CheckRegistry(const ConnectionRegistry* registry);
std::int16_t FindConnection(ConnectionRegistry* registry, const char* name, ConnectionEntry** out);
// Establishes levels up to target (-1, -2: level 3). message: 256 bytes.
std::int16_t EstablishConnection(ConnectionRegistry* registry, const char* name,
                                 std::uint16_t prompt, std::int16_t target,
                                 std::int16_t* cancelled, std::int16_t* reached, char* message);
// Releases levels first down to last (first >= last, both 1 to 3) that are connected.
std::int16_t ReleaseConnection(ConnectionRegistry* registry, ConnectionEntry* entry,
                               std::uint16_t first, std::uint16_t last, char* message);
// The entry's live matrix, made with its first row filled when it has none yet.
std::int16_t OpenLiveMatrix(ConnectionEntry* entry, MatrixHandle* out);

// The query engine session of the process.
std::uint32_t QueryHandle();
// Runs the request with the delay indication on; message (256 bytes) gets the engine's text.
std::uint16_t RunRequest(MatrixHandle connection, MatrixHandle request, MatrixHandle* result,
                         char* message);

// The text of a cell read as a string: 0, or the matrix module's status.
std::uint16_t MatrixText(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                         std::string& out);
std::uint16_t SetMatrixText(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                            const std::string& text);

// The ID and password dialog: asks for the level's ID and password, writing them into the live
// matrix. 1 OK, 2 cancelled, 5010 when the dialog cannot run.
std::int16_t AskIdAndPassword(ConnectionEntry* entry, std::uint16_t level, std::uint16_t flags,
                              const char* message);
merok::user::BOOL IdPasswordDialogProc(merok::user::HWND dialog, merok::user::UINT message,
                                       merok::user::WPARAM wparam, merok::user::LPARAM lparam);

}  // namespace merok::grid
