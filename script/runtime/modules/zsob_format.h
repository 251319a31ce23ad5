// Compiled module files: the record stream that stores a module image (header, name pool,
// symbol and code blocks in chunks, end record) and its reading back with every size and
// offset checked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "merok/bytes.h"
#include "script/core/module_image.h"

namespace merok::script {

inline constexpr std::uint8_t kZsobVersion = 2;
inline constexpr std::uint8_t kZsobRevision = 34;
inline constexpr std::uint16_t kZsobHeaderSize = 280;
inline constexpr std::uint16_t kZsobChunkBytes = 4090;
inline constexpr std::uint16_t kZsobRecordMax = 4092;
inline constexpr std::uint8_t kZsobFlagAlways = 0x01;
inline constexpr std::uint8_t kZsobFlagVisible = 0x02;

enum ZsobRecordType : std::uint16_t {
    kZsobHeader = 1,
    kZsobEnd = 2,
    kZsobNameChunk = 3,
    kZsobCodeChunk = 4,
    kZsobSymbolChunk = 5,
    kZsobTypeLimit = 32,  // types from here on are refused
};

struct ZsobHeader {
    std::uint8_t version = kZsobVersion;
    std::uint8_t revision = kZsobRevision;
    std::uint8_t flags = kZsobFlagAlways;
    std::uint16_t name_offset = 0;
    std::uint16_t symbol_count = 0;
    std::uint16_t code_used = 0;
    std::uint16_t data_used = 0;
    std::uint16_t symbols_used = 0;
    std::uint16_t names_used = 0;
    std::uint16_t initialize = 0;
    std::uint16_t terminate = 0;
    std::uint16_t use_list = 0;
    std::uint16_t library_list = 0;
    std::uint16_t constant_chain = 0;
    std::array<std::uint16_t, kNamePoolBuckets> heads{};
    std::array<std::array<std::uint8_t, kSymbolTableSize>, kModuleSymbolTables> tables{};
    std::uint32_t text_compare_mode = 0;
};

struct ZsobRecord {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> data;
};

ZsobHeader HeaderOfModule(const ScriptModule& m, bool visible);
std::vector<std::uint8_t> EncodeZsobHeader(const ZsobHeader& h);
// Raises run-time error 36 (not a module file) or 37 (a revision this reader does not know).
ZsobHeader DecodeZsobHeader(std::span<const std::uint8_t> data);

// Hands each record of the stream to `put` in order: header, name pool, symbols, code, end.
void WriteZsobRecords(const ScriptModule& m, bool visible,
                      const std::function<void(const ZsobRecord&)>& put);

// A module image read back: the header and the three stored blocks at their used sizes.
struct ZsobImage {
    ZsobHeader header;
    std::vector<std::uint8_t> names, symbols, code;
};
// Reads records from `next` (which answers false when the stream fails: error 38) up to the
// end record and checks them; a bad stream raises 36 or 37.
ZsobImage ReadZsobRecords(const std::function<bool(ZsobRecord&)>& next);

// Record stream in one byte sequence, each record as u16 type, u16 length, data.
std::vector<std::uint8_t> EncodeZsobStream(const ScriptModule& m, bool visible);
// Reads the next record of such a sequence; false when fewer bytes remain than the record
// claims. A type of 32 or more, or a length beyond 4092, raises 36.
bool NextZsobRecord(merok::ByteReader& in, ZsobRecord& out);
}  // namespace merok::script
