/*
 * Loads a message file into memory, looks up texts by number, and builds the same format from a
 * map of texts. The loader reads the whole file and passes it to the parser, which checks the
 * header and copies each table; lookups then use only those copies. A file cut short is reported
 * while parsing, whereas a bad offset inside a table shows up only as an empty text at lookup.
 */
#include "unarj/inflate/message_file.h"

#include "merok/bytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>

namespace merok::inflate {
namespace {

constexpr std::uint16_t kMagic = 0xAD9C;
constexpr std::size_t kTableMax = 32767;

}  // namespace

MessageLoad MessageFile::Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return MessageLoad::missing;
    try {
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                        std::istreambuf_iterator<char>());
        if (f.bad()) return MessageLoad::unreadable;
        return Parse(bytes);
    } catch (const std::bad_alloc&) {
        return MessageLoad::no_memory;
    }
}

MessageLoad MessageFile::Parse(const std::vector<std::uint8_t>& bytes) {
    tables_.clear();
    try {
        merok::ByteReader r(bytes.data(), bytes.size());
        std::uint16_t magic = r.u16(), version1 = r.u16(), version2 = r.u16();
        if (magic != kMagic || version1 != 1) return MessageLoad::invalid;
        if (version2 != 1) return MessageLoad::incompatible;
        std::uint16_t n = r.u16();
        if (n == 0) return MessageLoad::empty;
        std::vector<std::uint16_t> sizes(n);
        for (auto& s : sizes) s = r.u16();
        for (auto s : sizes) {
            if (s > kTableMax) return MessageLoad::invalid;
            auto b = r.bytes(s);
            tables_.emplace_back(b.begin(), b.end());
        }
        return MessageLoad::ok;
    } catch (const merok::ByteRangeError&) {
        // A file that ends too early keeps none of the tables read so far.
        tables_.clear();
        return MessageLoad::unreadable;
    } catch (const std::bad_alloc&) {
        tables_.clear();
        return MessageLoad::no_memory;
    }
}

std::string_view MessageFile::Get(std::uint16_t m) const {
    // Message 1050 is 0x041A: table 4, slot 26, whose offset sits at bytes 52 and 53, so the table
    // needs at least 54 bytes.
    std::size_t t = m >> 8, i = m & 0xFFu;
    if (t >= tables_.size()) return {};
    const auto& table = tables_[t];
    if (2 * i + 2 > table.size()) return {};
    std::size_t off = merok::load_u16(table.data() + 2 * i);
    if (off >= table.size()) return {};
    // The search stops at the table's end, so a text without a terminator gives an empty view. A
    // returned view points into tables_ and does not outlive the next Parse.
    auto end = std::find(table.begin() + static_cast<std::ptrdiff_t>(off), table.end(), 0);
    if (end == table.end()) return {};
    return {reinterpret_cast<const char*>(table.data()) + off,
            static_cast<std::size_t>(end - table.begin()) - off};
}

std::vector<std::uint8_t> BuildMessageFile(const std::map<std::uint16_t, std::string>& texts) {
    // A highest number of 1050 gives 4 + 1 = 5 tables. An empty map still gives one, because Parse
    // refuses a count of zero.
    std::size_t count = texts.empty() ? 1 : (texts.rbegin()->first >> 8) + 1;
    std::vector<std::vector<std::uint8_t>> tables(count);
    for (std::size_t t = 0; t < count; ++t) {
        auto lo = texts.lower_bound(static_cast<std::uint16_t>(t << 8));
        auto hi = texts.upper_bound(static_cast<std::uint16_t>((t << 8) | 0xFF));
        // The table stays zero bytes long, and Get finds no offset in it.
        if (lo == hi) continue;
        std::size_t slots = (std::prev(hi)->first & 0xFFu) + 1;
        merok::ByteWriter offsets, strings;
        // With 1050 alone in table 4, 27 slots take 54 bytes, the shared empty text sits at 54 and
        // the message at 55.
        std::size_t base = 2 * slots;
        std::size_t empty_at = base;
        strings.u8(0);  // the text of every slot without a message
        std::map<std::size_t, std::size_t> at;
        for (auto it = lo; it != hi; ++it) {
            at[it->first & 0xFFu] = base + strings.size();
            strings.cstr(it->second);
        }
        for (std::size_t i = 0; i < slots; ++i) {
            auto f = at.find(i);
            offsets.u16(static_cast<std::uint16_t>(f == at.end() ? empty_at : f->second));
        }
        tables[t] = offsets.take();
        auto s = strings.take();
        tables[t].insert(tables[t].end(), s.begin(), s.end());
    }
    merok::ByteWriter w;
    w.u16(kMagic).u16(1).u16(1).u16(static_cast<std::uint16_t>(count));
    for (const auto& t : tables) w.u16(static_cast<std::uint16_t>(t.size()));
    for (const auto& t : tables) w.bytes(t);
    return w.take();
}

}  // namespace merok::inflate
