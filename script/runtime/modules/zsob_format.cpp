// Compiled module files: writing and reading the record stream.
#include "script/runtime/modules/zsob_format.h"

#include <algorithm>

#include "script/core/script_error.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

namespace {

// Opens the header record. The encoder writes these four bytes and the decoder compares them, so
// changing them makes existing files unreadable.
constexpr std::uint8_t kMagic[4] = {'Z', 'S', 'O', 'B'};

// Reports a damaged structure. A wrong version and a stream that stops early raise statuses of
// their own.
[[noreturn]] void BadFormat() {
    RaiseRunError(ZSI_S_FILEFORMAT);
}

// A stored offset is 0 (none) or lies inside the block of `size` bytes.
void CheckOffset(std::uint16_t off, std::uint16_t size) {
    // An offset equal to the size is already outside: with size 100, 99 passes and 100 fails. With
    // size 0 only the offset 0 passes.
    if (off != 0 && off >= size) BadFormat();
}

}  // namespace

// The version and revision are not set here and keep the defaults of ZsobHeader.
ZsobHeader HeaderOfModule(const ScriptModule& m, bool visible) {
    ZsobHeader h;
    h.flags = static_cast<std::uint8_t>(kZsobFlagAlways | (visible ? kZsobFlagVisible : 0));
    h.name_offset = m.name_offset;
    h.symbol_count = m.symbol_count;
    h.code_used = m.code.used;
    h.data_used = m.data.used;
    h.symbols_used = m.symbols.used;
    h.names_used = m.names.used;
    h.initialize = m.initialize;
    h.terminate = m.terminate;
    h.use_list = m.use_list;
    h.library_list = m.library_list;
    h.constant_chain = m.constant_chain;
    h.heads = m.names.heads;
    h.tables = m.tables;
    h.text_compare_mode = m.text_compare_mode;
    return h;
}

// The order and width of the fields must mirror DecodeZsobHeader exactly, including the unused
// zero byte before the flags.
std::vector<std::uint8_t> EncodeZsobHeader(const ZsobHeader& h) {
    ByteWriter w;
    w.bytes(kMagic).u8(h.version).u8(h.revision).u8(0).u8(h.flags);
    w.u16(h.name_offset).u16(h.symbol_count).u16(h.code_used).u16(h.data_used).u16(h.symbols_used);
    w.u16(h.names_used).u16(h.initialize).u16(h.terminate).u16(h.use_list).u16(h.library_list);
    w.u16(h.constant_chain);
    for (std::uint16_t head : h.heads) w.u16(head);
    for (const auto& table : h.tables) w.bytes(table);
    w.u32(h.text_compare_mode);
    return w.take();
}

ZsobHeader DecodeZsobHeader(std::span<const std::uint8_t> data) {
    if (data.size() < kZsobHeaderSize) BadFormat();
    ByteReader r(data.first(kZsobHeaderSize));
    auto magic = r.bytes(4);
    if (!std::equal(magic.begin(), magic.end(), kMagic)) BadFormat();
    ZsobHeader h;
    h.version = r.u8();
    h.revision = r.u8();
    // Any revision of an older version is accepted, but the current version needs the exact
    // revision. If the current one were 3.2, then 2.9 would pass while 3.1, 3.3 and 4.0 would
    // fail.
    if (h.version > kZsobVersion || (h.version == kZsobVersion && h.revision != kZsobRevision))
        RaiseRunError(ZSI_S_FILEREVISION);
    // Steps over the unused byte, whatever its value, to keep the following fields in place.
    r.u8();
    h.flags = r.u8();
    h.name_offset = r.u16();
    h.symbol_count = r.u16();
    h.code_used = r.u16();
    h.data_used = r.u16();
    h.symbols_used = r.u16();
    h.names_used = r.u16();
    h.initialize = r.u16();
    h.terminate = r.u16();
    h.use_list = r.u16();
    h.library_list = r.u16();
    h.constant_chain = r.u16();  // rebuilt by nothing that loads; kept for the record only
    for (auto& head : h.heads) head = r.u16();
    for (auto& table : h.tables) {
        auto b = r.bytes(kSymbolTableSize);
        std::copy(b.begin(), b.end(), table.begin());
    }
    h.text_compare_mode = r.u32();
    // Everything the loaded module follows must point into its blocks.
    if (h.names_used == 0 || h.name_offset == 0 || h.name_offset >= h.names_used) BadFormat();
    // kNoName marks an empty head and is exempt from the range check.
    for (std::uint16_t head : h.heads)
        if (head != kNoName) CheckOffset(head, h.names_used);
    for (std::uint16_t off : {h.initialize, h.terminate, h.use_list, h.library_list})
        CheckOffset(off, h.symbols_used);
    // Bytes 2 and 3 of a table, low byte first, hold the offset of its first symbol, where a walk
    // of the declarations starts.
    for (const auto& table : h.tables)
        CheckOffset(static_cast<std::uint16_t>(table[2] | (table[3] << 8)), h.symbols_used);
    if (h.text_compare_mode > 1) BadFormat();
    return h;
}

// The header goes first because the reader sizes its blocks from it, and the end record last
// because the reader stops there. Of the data block only the size is stored, in the header.
void WriteZsobRecords(const ScriptModule& m, bool visible,
                      const std::function<void(const ZsobRecord&)>& put) {
    put({kZsobHeader, EncodeZsobHeader(HeaderOfModule(m, visible))});
    auto chunks = [&](std::uint16_t type, std::span<const std::uint8_t> block) {
        // Each chunk starts with its own offset in the block. With a chunk size of 1000, 2500
        // bytes would give offsets 0, 1000 and 2000, the last with 500 bytes. An empty block
        // writes no chunk.
        for (std::size_t off = 0; off < block.size(); off += kZsobChunkBytes) {
            std::size_t n = std::min<std::size_t>(kZsobChunkBytes, block.size() - off);
            ByteWriter w;
            w.u16(static_cast<std::uint16_t>(off)).bytes(block.subspan(off, n));
            put({type, w.take()});
        }
    };
    // The smaller of used size and real size is taken, so the view cannot reach past the block.
    chunks(kZsobNameChunk, std::span<const std::uint8_t>(m.names.block)
                               .first(std::min<std::size_t>(m.names.used, m.names.block.size())));
    chunks(kZsobSymbolChunk,
           m.symbols.bytes().first(std::min<std::size_t>(m.symbols.used, m.symbols.capacity())));
    chunks(kZsobCodeChunk,
           m.code.bytes().first(std::min<std::size_t>(m.code.used, m.code.capacity())));
    put({kZsobEnd, {}});
}

// Only an end record finishes the image; if `next` answers false before it, the read fails.
ZsobImage ReadZsobRecords(const std::function<bool(ZsobRecord&)>& next) {
    ZsobRecord rec;
    if (!next(rec)) RaiseRunError(ZSI_S_CLIENTIO);
    if (rec.type != kZsobHeader) BadFormat();
    ZsobImage image;
    image.header = DecodeZsobHeader(rec.data);
    // The blocks get their full size, filled with zeros, before any chunk arrives. Chunks may
    // therefore come in any order, a gap stays zero and an overlapping chunk overwrites the
    // earlier one.
    image.names.assign(image.header.names_used, 0);
    image.symbols.assign(image.header.symbols_used, 0);
    image.code.assign(image.header.code_used, 0);
    for (;;) {
        if (!next(rec)) RaiseRunError(ZSI_S_CLIENTIO);
        if (rec.type == kZsobEnd) break;
        std::vector<std::uint8_t>* block = rec.type == kZsobNameChunk     ? &image.names
                                           : rec.type == kZsobSymbolChunk ? &image.symbols
                                           : rec.type == kZsobCodeChunk   ? &image.code
                                                                          : nullptr;
        if (!block) continue;  // records of other types carry nothing a module needs
        if (rec.data.size() < 2) BadFormat();
        ByteReader r(rec.data);
        std::size_t off = r.u16();
        auto bytes = r.bytes(r.remaining());
        // The sum is a size_t, so offset 65000 plus 1000 bytes is 66000 and does not wrap past the
        // check.
        if (off + bytes.size() > block->size()) BadFormat();
        std::copy(bytes.begin(), bytes.end(), block->begin() + static_cast<std::ptrdiff_t>(off));
    }
    return image;
}

std::vector<std::uint8_t> EncodeZsobStream(const ScriptModule& m, bool visible) {
    ByteWriter w;
    WriteZsobRecords(m, visible, [&](const ZsobRecord& rec) {
        // A record is framed by its type and data length, 16 bits each, so the end record takes
        // just four bytes.
        w.u16(rec.type).u16(static_cast<std::uint16_t>(rec.data.size())).bytes(rec.data);
    });
    return w.take();
}

// False means the input ends before a full record, and `out` is then unchanged. If the body is
// short, the four framing bytes have already been consumed.
bool NextZsobRecord(ByteReader& in, ZsobRecord& out) {
    if (in.remaining() < 4) return false;
    std::uint16_t type = in.u16(), length = in.u16();
    // Tested before the length is compared with the remaining input, so a nonsensical frame counts
    // as a bad format and not as a short stream.
    if (type >= kZsobTypeLimit || length > kZsobRecordMax) BadFormat();
    if (in.remaining() < length) return false;
    auto data = in.bytes(length);
    out.type = type;
    out.data.assign(data.begin(), data.end());
    return true;
}

}  // namespace merok::script
