#include "unarj/decoder.h"

#include "unarj/archive_reader.h"

#include <algorithm>
#include <array>

namespace merok::unarj {
namespace {

constexpr int kThreshold = 3;  // shortest match
constexpr int kCBits = 9;      // bits of the literal-and-length count
constexpr int kPBits = 5;      // bits of the position count
constexpr int kTBits = 5;      // bits of the code-length count
constexpr int kMaxCodeLength = 16;

[[noreturn]] void bad_table(Workspace& ws) {
    raise(ws, UNARJ_ERR_BAD_TABLE);
}

class Decoder {
public:
    explicit Decoder(Workspace& ws) : ws_(ws), t_(ws.tables), left_(ws.header.compressed) {}

    std::uint32_t run();

private:
    // Bit input: the member's compressed bytes, then zeros. The next 16 bits are always
    // valid; the buffer holds up to 64 bits taken from the archive's input buffer, but a
    // refill of that buffer (a read of the archive) happens only when those 16 bits need it,
    // so the archive is read when and as far as a byte-by-byte reader reads it.
    unsigned bits16() const { return static_cast<unsigned>(acc_ >> 48); }
    void fill_bits(int n) {
        acc_ <<= n;
        acc_bits_ -= n;
        if (acc_bits_ < 32) refill();
    }
    void refill();
    unsigned get_bits(int n);

    void read_pt_len(int nn, int nbit, int special);
    void read_c_len();
    void make_table(int nchar, const std::uint8_t* bitlen, int tablebits, std::uint16_t* table,
                    std::size_t table_size);
    unsigned walk_tree(unsigned node, int nchar, int tablebits);
    unsigned decode_c();
    unsigned decode_p();
    void flush(std::size_t n);

    Workspace& ws_;
    DecoderTables& t_;
    std::uint32_t left_;     // compressed bytes not yet taken
    std::uint64_t acc_ = 0;  // the next bits from bit 63 down
    int acc_bits_ = 0;       // bits of acc_ taken from the input (all 64 once it holds only zeros)
    unsigned blocksize_ = 0;
    std::uint32_t produced_ = 0;
};

void Decoder::refill() {
    ArchiveInput& in = ws_.in;
    // Whole words while the input buffer and the member have them.
    while (acc_bits_ <= 32 && left_ >= 4 && in.fill - in.index >= 4) {
        const std::uint8_t* p = in.buffer.data() + in.index;
        const std::uint64_t word = (std::uint64_t{p[0]} << 24) | (std::uint64_t{p[1]} << 16) |
                                   (std::uint64_t{p[2]} << 8) | p[3];
        acc_ |= word << (32 - acc_bits_);
        acc_bits_ += 32;
        in.index += 4;
        left_ -= 4;
    }
    while (acc_bits_ <= 56) {
        if (left_ == 0) {
            acc_bits_ = 64;  // zeros from here on
            return;
        }
        std::uint8_t byte;
        if (in.index < in.fill)
            byte = in.buffer[in.index++];
        else if (acc_bits_ >= 16)
            return;  // the archive is read only when the next 16 bits need it
        else
            byte = read_byte(ws_);
        --left_;
        acc_ |= std::uint64_t{byte} << (56 - acc_bits_);
        acc_bits_ += 8;
    }
}

unsigned Decoder::get_bits(int n) {
    if (n == 0) return 0;
    unsigned x = bits16() >> (16 - n);
    fill_bits(n);
    return x;
}

// Builds a lookup table of tablebits with a tree for the longer codes; the lengths must
// describe a complete code.
void Decoder::make_table(int nchar, const std::uint8_t* bitlen, int tablebits, std::uint16_t* table,
                         std::size_t table_size) {
    std::array<unsigned, 17> count{}, weight{};
    std::array<unsigned, 18> start{};
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > kMaxCodeLength) bad_table(ws_);
        ++count[bitlen[i]];
    }
    start[1] = 0;
    for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[17] != (1u << 16)) bad_table(ws_);

    int jutbits = 16 - tablebits;
    int i = 1;
    for (; i <= tablebits; ++i) {
        start[i] >>= jutbits;
        weight[i] = 1u << (tablebits - i);
    }
    for (; i <= 16; ++i) weight[i] = 1u << (16 - i);

    unsigned fill_from = start[tablebits + 1] >> jutbits;
    std::fill(table + std::min<std::size_t>(fill_from, table_size), table + table_size,
              std::uint16_t{0});

    unsigned avail = static_cast<unsigned>(nchar);
    unsigned mask = 1u << (15 - tablebits);
    for (int ch = 0; ch < nchar; ++ch) {
        int len = bitlen[ch];
        if (len == 0) continue;
        unsigned k = start[len];
        unsigned nextcode = k + weight[len];
        if (len <= tablebits) {
            for (unsigned j = k; j < nextcode; ++j) table[j] = static_cast<std::uint16_t>(ch);
        } else {
            std::uint16_t* p = &table[k >> jutbits];
            for (int n = len - tablebits; n != 0; --n) {
                if (*p == 0) {
                    if (avail >= t_.left.size()) bad_table(ws_);
                    t_.right[avail] = t_.left[avail] = 0;
                    *p = static_cast<std::uint16_t>(avail++);
                }
                p = (k & mask) ? &t_.right[*p] : &t_.left[*p];
                k <<= 1;
            }
            *p = static_cast<std::uint16_t>(ch);
        }
        start[len] = nextcode;
    }
}

void Decoder::read_pt_len(int nn, int nbit, int special) {
    int n = static_cast<int>(get_bits(nbit));
    if (n == 0) {
        unsigned c = get_bits(nbit);
        if (c >= static_cast<unsigned>(nn)) bad_table(ws_);
        std::fill(t_.pt_len.begin(), t_.pt_len.end(), std::uint8_t{0});
        t_.pt_table.fill(static_cast<std::uint16_t>(c));
        return;
    }
    if (n > nn) bad_table(ws_);
    int i = 0;
    while (i < n) {
        unsigned c = bits16() >> 13;
        if (c == 7) {
            for (unsigned mask = 1u << 12; mask & bits16(); mask >>= 1) ++c;
            if (c > kMaxCodeLength) bad_table(ws_);
        }
        fill_bits(c < 7 ? 3 : static_cast<int>(c) - 3);
        t_.pt_len[i++] = static_cast<std::uint8_t>(c);
        if (i == special) {
            int zeros = static_cast<int>(get_bits(2));
            if (i + zeros > nn) bad_table(ws_);
            while (zeros-- > 0) t_.pt_len[i++] = 0;
        }
    }
    while (i < nn) t_.pt_len[i++] = 0;
    make_table(nn, t_.pt_len.data(), kPTableBits, t_.pt_table.data(), t_.pt_table.size());
}

void Decoder::read_c_len() {
    int n = static_cast<int>(get_bits(kCBits));
    if (n == 0) {
        unsigned c = get_bits(kCBits);
        if (c >= static_cast<unsigned>(kNC)) bad_table(ws_);
        t_.c_len.fill(0);
        t_.c_table.fill(static_cast<std::uint16_t>(c));
        return;
    }
    if (n > kNC) bad_table(ws_);
    int i = 0;
    while (i < n) {
        unsigned c = t_.pt_table[bits16() >> 8];
        c = walk_tree(c, kNT, kPTableBits);
        fill_bits(t_.pt_len[c]);
        if (c <= 2) {
            int zeros = c == 0   ? 1
                        : c == 1 ? static_cast<int>(get_bits(4)) + 3
                                 : static_cast<int>(get_bits(kCBits)) + 20;
            if (i + zeros > kNC) bad_table(ws_);
            while (zeros-- > 0) t_.c_len[i++] = 0;
        } else {
            t_.c_len[i++] = static_cast<std::uint8_t>(c - 2);
        }
    }
    while (i < kNC) t_.c_len[i++] = 0;
    make_table(kNC, t_.c_len.data(), kCTableBits, t_.c_table.data(), t_.c_table.size());
}

// Follows the tree below a lookup-table entry, one bit of the buffer per level, past the
// bits the table already used.
unsigned Decoder::walk_tree(unsigned node, int nchar, int tablebits) {
    for (unsigned mask = 1u << (15 - tablebits); node >= static_cast<unsigned>(nchar); mask >>= 1) {
        if (mask == 0) bad_table(ws_);
        node = (bits16() & mask) ? t_.right[node] : t_.left[node];
    }
    return node;
}

unsigned Decoder::decode_c() {
    if (blocksize_ == 0) {
        blocksize_ = get_bits(16);
        read_pt_len(kNT, kTBits, 3);
        read_c_len();
        read_pt_len(kNP, kPBits, -1);
    }
    --blocksize_;
    unsigned j = t_.c_table[bits16() >> 4];
    j = walk_tree(j, kNC, kCTableBits);
    fill_bits(t_.c_len[j]);
    return j;
}

unsigned Decoder::decode_p() {
    unsigned j = t_.pt_table[bits16() >> 8];
    j = walk_tree(j, kNP, kPTableBits);
    fill_bits(t_.pt_len[j]);
    if (j != 0) {
        --j;
        j = (1u << j) + get_bits(static_cast<int>(j));
    }
    return j;
}

// Writes n bytes of the window, after reporting the count produced so far.
void Decoder::flush(std::size_t n) {
    report_progress(ws_, produced_);
    write_target(ws_, ws_.window.data(), n);
}

std::uint32_t Decoder::run() {
    report_progress(ws_, 0);
    refill();  // the first 16 bits
    const std::uint32_t original = ws_.header.original;
    auto& text = ws_.window;
    std::size_t r = 0;
    while (produced_ < original) {
        unsigned c = decode_c();
        if (c <= 0xFF) {
            text[r] = static_cast<std::uint8_t>(c);
            ++produced_;
            if (++r == kWindowSize) {
                flush(kWindowSize);
                r = 0;
            }
            continue;
        }
        // A match: never copy past the member's original size.
        std::uint32_t len = std::min<std::uint32_t>(c - (0x100 - kThreshold), original - produced_);
        // Distances beyond the window cannot come from a sound stream; they wrap inside it.
        std::size_t from = (r + kWindowSize - (decode_p() % kWindowSize) - 1) % kWindowSize;
        while (len-- > 0) {
            text[r] = text[from];
            ++produced_;
            if (++from == kWindowSize) from = 0;
            if (++r == kWindowSize) {
                flush(kWindowSize);
                r = 0;
            }
        }
    }
    if (r != 0) flush(r);
    return produced_;
}

}  // namespace

std::uint32_t decode_member(Workspace& ws) {
    return Decoder(ws).run();
}

}  // namespace merok::unarj
