// Connections stored in the application file: one object of kind 5 per saved connection, its
// value of data kind 14 the definition's cells. Passwords are never written.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "dataobject/connection_registry.h"
#include "merok/bytes.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"

namespace merok::grid {
namespace {

// Saving and loading the registry's connections mirror each other. A save deletes the container's
// existing connection objects and writes new ones from the registry's list, cells passing through
// SaveEntry, ConnectionValue and WriteValue. A load collects the object names, then takes each
// value back through ReadValue and ReadConnectionValue into a new entry. Both first check the
// registry and copy the container's file name into it. The registered and keep marks join the two:
// a load sets both, and a save writes only entries that have both.
constexpr std::uint8_t kConnectionDataKind = 14;
constexpr std::uint16_t kConnectionVersion = 1;
constexpr std::uint32_t kDefinitionRows = 4, kDefinitionColumns = 6;
// A value holds at most 24 cells of 65535 bytes and their lengths.
constexpr std::size_t kMaxValueBytes = 10 + 24 * (2 + 65535);

// The registry's field holds 256 bytes, so a path of 300 bytes keeps its first 255 and a closing
// NUL.
void CopyFileName(ConnectionRegistry* r, ContainerHandle container) {
    std::vector<char> path(4096, '\0');
    CONTAINERGETFILENAME(container, path.data());
    path.back() = '\0';
    const std::size_t n = std::min<std::size_t>(std::strlen(path.data()), 255);
    std::memcpy(r->file_name, path.data(), n);
    r->file_name[n] = '\0';
}

std::vector<std::uint8_t> ReadValue(ContainerDataHandle value) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    // The limit is tested before each read, so the result can pass it by part of a chunk;
    // ReadConnectionValue then turns such a value down for its surplus bytes. A value of exactly
    // 8192 bytes takes a third read, which gives 0 and ends the loop.
    while (bytes.size() <= kMaxValueBytes) {
        const std::int16_t n = CONTAINERREAD(value, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (static_cast<std::size_t>(n) < sizeof chunk) break;
    }
    return bytes;
}

// The byte count is passed as a u16, so the value goes out in pieces: 70000 bytes are written as
// 32768, 32768 and 4464. A piece written short fails the whole value.
bool WriteValue(ContainerDataHandle value, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size() - at, 32768));
        if (CONTAINERWRITE(value, bytes.data() + at, n) != n) return false;
        at += n;
    }
    return true;
}

std::int16_t SaveEntry(ContainerHandle container, ConnectionEntry* e) {
    std::int32_t rows = 0, columns = 0;
    if (const std::uint16_t status = MatrixGetSize(e->definition, nullptr, &rows, &columns))
        return static_cast<std::int16_t>(status);
    std::vector<std::string> cells;
    for (std::int32_t row = 1; row <= rows; ++row)
        for (std::int32_t column = 1; column <= columns; ++column) {
            std::string text;
            // The name comes from the entry itself, not from the definition's first cell. The
            // password branch leaves text empty but still pushes a cell, because the stored form
            // has no positions and a skipped cell would shift all later ones.
            if (row == 1 && column == 1) {
                text = e->name ? e->name : "";
            } else if (row >= 2 && column == 5) {
                // password cells stay empty in the file
            } else if (const std::uint16_t status = MatrixText(e->definition, row, column, text)) {
                return static_cast<std::int16_t>(status);
            }
            cells.push_back(std::move(text));
        }
    std::vector<std::uint8_t> bytes;
    try {
        // Packing comes before the object is created, so a cell that does not fit its length field
        // leaves no half-made object behind.
        bytes = ConnectionValue(cells, std::uint32_t(rows), std::uint32_t(columns));
    } catch (const ByteRangeError&) {
        return -1;
    }
    ContainerObjectHandle object = CONTAINEROBJECTNEW(container, kObjectConnection, e->name);
    if (!object) return -1;
    ContainerDataHandle value = CONTAINERDATANEW(object, kConnectionDataKind, 0);
    if (!value) {
        CONTAINEROBJECTCLOSE(object);
        return -1;
    }
    // The outcome is kept until both handles are closed, the value before the object that holds
    // it.
    const bool written = WriteValue(value, bytes);
    CONTAINERDATACLOSE(value);
    CONTAINEROBJECTCLOSE(object);
    return written ? 0 : -1;
}

}  // namespace

std::vector<std::uint8_t> ConnectionValue(const std::vector<std::string>& cells,
                                          std::uint32_t rows, std::uint32_t columns) {
    ByteWriter w;
    w.u16(kConnectionVersion).u32(rows).u32(columns);
    for (const std::string& cell : cells) w.pstr16(cell);
    return w.take();
}

std::optional<std::vector<std::string>> ReadConnectionValue(std::span<const std::uint8_t> bytes) {
    try {
        ByteReader r(bytes);
        if (r.u16() != kConnectionVersion) return std::nullopt;
        const std::uint32_t rows = r.u32(), columns = r.u32();
        // The counts are checked before they drive the loop, so damaged counts cannot ask for a
        // huge number of cells. The smallest accepted value has 24 empty cells: 10 + 24 * 2 = 58
        // bytes.
        if (rows != kDefinitionRows || columns != kDefinitionColumns) return std::nullopt;
        std::vector<std::string> cells;
        for (std::uint32_t i = 0; i < rows * columns; ++i) cells.push_back(r.pstr16());
        if (!r.at_end()) return std::nullopt;
        return cells;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

std::int16_t DBREGSAVE(ConnectionRegistry* r, ContainerRecord* container) {
    if (const std::int16_t status = CheckRegistry(r)) return status;
    if (!container) return kRegMissingArgument;
    CopyFileName(r, container);
    char name[64];
    // Each pass enumerates from the start, since the object just found is deleted and cannot serve
    // as the position to go on from. A failed delete must return, or the same object would be
    // found again without end.
    while (CONTAINERENUMOBJECTS(container, nullptr, kObjectConnection, name)) {
        ContainerObjectHandle object = CONTAINEROBJECTOPEN(container, kObjectConnection, name);
        if (!object || !CONTAINEROBJECTDELETE(object)) return -1;
    }
    for (UtilListNode* n = r->entries->first; n; n = n->next) {
        auto* e = static_cast<ConnectionEntry*>(n->element);
        // Entries without both marks are passed over, and as the old objects are already deleted,
        // they are absent from the file afterwards.
        if (e->registered != 1 || e->keep != 1) continue;
        if (const std::int16_t status = SaveEntry(container, e)) return status;
    }
    return 0;
}

std::int16_t DBREGLOAD(ConnectionRegistry* r, ContainerRecord* container) {
    if (const std::int16_t status = CheckRegistry(r)) return status;
    if (!container) return kRegMissingArgument;
    CopyFileName(r, container);
    char name[64];
    std::vector<std::string> names;
    // Names are gathered before any object is opened, so the enumeration is finished when the
    // entries are built. Here the last object found is the position for the next call.
    for (CMObject o = CONTAINERENUMOBJECTS(container, nullptr, kObjectConnection, name); o;
         o = CONTAINERENUMOBJECTS(container, o, kObjectConnection, name))
        names.emplace_back(name);
    for (const std::string& object_name : names) {
        ContainerObjectHandle object =
            CONTAINEROBJECTOPEN(container, kObjectConnection, object_name.c_str());
        if (!object) continue;
        ContainerDataHandle value = CONTAINERDATAOPEN(object, kConnectionDataKind, 0);
        std::vector<std::uint8_t> bytes;
        if (value) {
            bytes = ReadValue(value);
            CONTAINERDATACLOSE(value);
        }
        CONTAINEROBJECTCLOSE(object);
        // An entry of the name is registered even when its value cannot be read.
        ConnectionEntry* e = CreateConnectionEntry(r, object_name);
        std::int16_t status = 0;
        if (!e) return -1;
        if (auto cells = ReadConnectionValue(bytes)) {
            // Cells are stored row by row and the matrix counts from 1: index 10 gives row 10 / 6
            // + 1 = 2 and column 10 % 6 + 1 = 5. The 6 must stay equal to kDefinitionColumns.
            for (std::uint32_t i = 0; i < cells->size() && status == 0; ++i)
                status = static_cast<std::int16_t>(
                    SetMatrixText(e->definition, std::int32_t(i / 6 + 1), std::int32_t(i % 6 + 1),
                                  (*cells)[i]));
            if (status != 0) return status;
            // A name stored in the first cell replaces the object's name on the entry; an empty
            // one leaves the name given at creation.
            if (!(*cells)[0].empty() && UtilStringAssign(&e->name, (*cells)[0].c_str()) != 0)
                return -1;
        }
        // Both marks are set so that the next save writes this entry again. The level count is 3
        // whatever the cells hold, and the entry starts as not fully connected.
        e->registered = 1;
        e->keep = 1;
        e->level_count = 3;
        e->fully_connected = 0;
    }
    return 0;
}

}  // extern "C"
