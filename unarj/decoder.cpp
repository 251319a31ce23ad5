#include "unarj/decoder.h"

#include "unarj/archive_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace merok::unarj {
namespace {

constexpr int kThreshold = 3;  // shortest match
constexpr int kCBits = 9;      // bits of the literal-and-length count
constexpr int kPBits = 5;      // bits of the position count
constexpr int kTBits = 5;      // bits of the code-length count
constexpr int kMaxCodeLength = 16;

[[noreturn]] void BadTable(Workspace& ws) {
    Raise(ws, UNARJ_ERR_BAD_TABLE);
}

template <class Word>
void CopyWord(std::uint8_t* dst, const std::uint8_t* src) {
    Word w;
    std::memcpy(&w, src, sizeof w);
    std::memcpy(dst, &w, sizeof w);
}

// Sets n entries of a lookup table to v; a code's count of entries is a power of two, so from
// four on they are whole groups of four, set a word at a time.
void FillEntries(std::uint16_t* p, unsigned n, std::uint16_t v) {
    if (n < 4) {
        while (n-- > 0) *p++ = v;
        return;
    }
    const std::uint64_t four = std::uint64_t{v} * 0x0001000100010001u;
    for (; n >= 4; n -= 4, p += 4) std::memcpy(p, &four, sizeof four);
}

// CopyMatch, inline in the decoding loop.
inline void CopyInWindow(std::uint8_t* text, std::size_t r, std::size_t from, std::size_t n) {
    std::uint8_t* dst = text + r;
    const std::uint8_t* src = text + from;
    if (from == r) return;  // the byte a whole window back is the one in place
    if (from < r ? r - from < 8 : from - r < 8) {
        while (n-- > 0) *dst++ = *src++;
        return;
    }
    // At least 8 bytes apart: a short copy cannot overlap; both halves are read, then written.
    if (n < 8) {
        if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, src, 4);
            std::memcpy(&b, src + n - 4, 4);
            std::memcpy(dst, &a, 4);
            std::memcpy(dst + n - 4, &b, 4);
        } else if (n >= 2) {
            std::uint16_t a, b;
            std::memcpy(&a, src, 2);
            std::memcpy(&b, src + n - 2, 2);
            std::memcpy(dst, &a, 2);
            std::memcpy(dst + n - 2, &b, 2);
        } else if (n == 1) {
            *dst = *src;
        }
        return;
    }
    // Word by word forward: every word read was written already (or lies ahead of every byte
    // written); the last word may overlap the one before it.
    for (std::size_t k = 0; k + 8 < n; k += 8) CopyWord<std::uint64_t>(dst + k, src + k);
    CopyWord<std::uint64_t>(dst + n - 8, src + n - 8);
}

class Decoder {
public:
    explicit Decoder(Workspace& ws) : ws_(ws), t_(ws.tables), left_(ws.header.compressed) {}

    std::uint32_t Run();

private:
    // Bit input: the member's compressed bytes, then zeros. The next 16 bits are always
    // valid; the buffer holds up to 64 bits taken from the archive's input buffer, but a
    // refill of that buffer (a read of the archive) happens only when those 16 bits need it,
    // so the archive is read when and as far as a byte-by-byte reader reads it.
    unsigned Bits16() const { return static_cast<unsigned>(acc_ >> 48); }
    void FillBits(int n) {
        acc_ <<= n;
        acc_bits_ -= n;
        if (acc_bits_ >= 32) return;
        ArchiveInput& in = ws_.in;
        if (left_ >= 4 && in.fill - in.index >= 4) {
            acc_ |= std::uint64_t{LoadBe32(in.buffer.data() + in.index)} << (32 - acc_bits_);
            acc_bits_ += 32;
            in.index += 4;
            left_ -= 4;
            return;
        }
        Refill();
    }
    static std::uint32_t LoadBe32(const std::uint8_t* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | p[3];
    }
    void Refill();
    unsigned GetBits(int n);

    void ReadPtLen(int nn, int nbit, int special);
    void ReadCLen();
    void MakeTable(int nchar, const std::uint8_t* bitlen, int tablebits, std::uint16_t* table,
                   std::size_t table_size);
    unsigned WalkTree(unsigned node, int nchar, int tablebits);
    void ReadBlockTables();
    void Flush(std::uint32_t produced, std::size_t n);

    // The bit input as the decoding loop keeps it, in locals the compiler can hold in
    // registers (the window's byte stores could alias any member); given back to the members
    // around every call that reads or changes them.
    struct Hot {
        std::uint64_t acc;
        int bits;
        std::uint32_t left;
        std::size_t index;
        std::size_t fill;
    };
    Hot Take() const { return {acc_, acc_bits_, left_, ws_.in.index, ws_.in.fill}; }
    void Give(const Hot& h) {
        acc_ = h.acc;
        acc_bits_ = h.bits;
        left_ = h.left;
        ws_.in.index = h.index;
    }

    Workspace& ws_;
    DecoderTables& t_;
    std::uint32_t left_;     // compressed bytes not yet taken
    std::uint64_t acc_ = 0;  // the next bits from bit 63 down
    int acc_bits_ = 0;       // bits of acc_ taken from the input (all 64 once it holds only zeros)
    unsigned blocksize_ = 0;
};

void Decoder::Refill() {
    ArchiveInput& in = ws_.in;
    // Whole words while the input buffer and the member have them.
    while (acc_bits_ <= 32 && left_ >= 4 && in.fill - in.index >= 4) {
        acc_ |= std::uint64_t{LoadBe32(in.buffer.data() + in.index)} << (32 - acc_bits_);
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
            byte = ReadByte(ws_);
        --left_;
        acc_ |= std::uint64_t{byte} << (56 - acc_bits_);
        acc_bits_ += 8;
    }
}

unsigned Decoder::GetBits(int n) {
    if (n == 0) return 0;
    unsigned x = Bits16() >> (16 - n);
    FillBits(n);
    return x;
}

// Builds a lookup table of tablebits with a tree for the longer codes; the lengths must
// describe a complete code.
void Decoder::MakeTable(int nchar, const std::uint8_t* bitlen, int tablebits, std::uint16_t* table,
                        std::size_t table_size) {
    std::array<unsigned, 17> count{}, weight{};
    std::array<unsigned, 18> start{};
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > kMaxCodeLength) BadTable(ws_);
        ++count[bitlen[i]];
    }
    start[1] = 0;
    for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[17] != (1u << 16)) BadTable(ws_);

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
            FillEntries(table + k, weight[len], static_cast<std::uint16_t>(ch));
        } else {
            std::uint16_t* p = &table[k >> jutbits];
            for (int n = len - tablebits; n != 0; --n) {
                if (*p == 0) {
                    if (avail >= t_.left.size()) BadTable(ws_);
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

void Decoder::ReadPtLen(int nn, int nbit, int special) {
    int n = static_cast<int>(GetBits(nbit));
    if (n == 0) {
        unsigned c = GetBits(nbit);
        if (c >= static_cast<unsigned>(nn)) BadTable(ws_);
        std::fill(t_.pt_len.begin(), t_.pt_len.end(), std::uint8_t{0});
        t_.pt_table.fill(static_cast<std::uint16_t>(c));
        return;
    }
    if (n > nn) BadTable(ws_);
    int i = 0;
    while (i < n) {
        unsigned c = Bits16() >> 13;
        if (c == 7) {
            for (unsigned mask = 1u << 12; mask & Bits16(); mask >>= 1) ++c;
            if (c > kMaxCodeLength) BadTable(ws_);
        }
        FillBits(c < 7 ? 3 : static_cast<int>(c) - 3);
        t_.pt_len[i++] = static_cast<std::uint8_t>(c);
        if (i == special) {
            int zeros = static_cast<int>(GetBits(2));
            if (i + zeros > nn) BadTable(ws_);
            while (zeros-- > 0) t_.pt_len[i++] = 0;
        }
    }
    while (i < nn) t_.pt_len[i++] = 0;
    MakeTable(nn, t_.pt_len.data(), kPTableBits, t_.pt_table.data(), t_.pt_table.size());
}

void Decoder::ReadCLen() {
    int n = static_cast<int>(GetBits(kCBits));
    if (n == 0) {
        unsigned c = GetBits(kCBits);
        if (c >= static_cast<unsigned>(kNC)) BadTable(ws_);
        t_.c_len.fill(0);
        t_.c_table.fill(static_cast<std::uint16_t>(c));
        return;
    }
    if (n > kNC) BadTable(ws_);
    int i = 0;
    while (i < n) {
        unsigned c = t_.pt_table[Bits16() >> 8];
        c = WalkTree(c, kNT, kPTableBits);
        FillBits(t_.pt_len[c]);
        if (c <= 2) {
            int zeros = c == 0   ? 1
                        : c == 1 ? static_cast<int>(GetBits(4)) + 3
                                 : static_cast<int>(GetBits(kCBits)) + 20;
            if (i + zeros > kNC) BadTable(ws_);
            while (zeros-- > 0) t_.c_len[i++] = 0;
        } else {
            t_.c_len[i++] = static_cast<std::uint8_t>(c - 2);
        }
    }
    while (i < kNC) t_.c_len[i++] = 0;
    MakeTable(kNC, t_.c_len.data(), kCTableBits, t_.c_table.data(), t_.c_table.size());
}

// Follows the tree below a lookup-table entry, one bit of the buffer per level, past the
// bits the table already used.
unsigned Decoder::WalkTree(unsigned node, int nchar, int tablebits) {
    for (unsigned mask = 1u << (15 - tablebits); node >= static_cast<unsigned>(nchar); mask >>= 1) {
        if (mask == 0) BadTable(ws_);
        node = (Bits16() & mask) ? t_.right[node] : t_.left[node];
    }
    return node;
}

// A block's size and its three code tables.
void Decoder::ReadBlockTables() {
    blocksize_ = GetBits(16);
    ReadPtLen(kNT, kTBits, 3);
    ReadCLen();
    ReadPtLen(kNP, kPBits, -1);
}

// Writes n bytes of the window, after reporting the count produced so far.
void Decoder::Flush(std::uint32_t produced, std::size_t n) {
    ReportProgress(ws_, produced);
    WriteTarget(ws_, ws_.window.data(), n);
}

std::uint32_t Decoder::Run() {
    ReportProgress(ws_, 0);
    Refill();  // the first 16 bits
    const std::uint32_t original = ws_.header.original;
    // Window, input and tables all lie in the workspace: one base register reaches them.
    Workspace* const w = &ws_;
    std::uint8_t* const text = w->window.data();
    std::size_t r = 0;
    std::uint32_t produced = 0;
    while (produced < original) {
        if (blocksize_ == 0) ReadBlockTables();
        Hot h = Take();
        // As FillBits, on the locals.
        auto consume = [&](int n) {
            h.acc <<= n;
            h.bits -= n;
            if (h.bits >= 32) return;
            if (h.left >= 4 && h.fill - h.index >= 4) {
                h.acc |= std::uint64_t{LoadBe32(&w->in.buffer[h.index])} << (32 - h.bits);
                h.bits += 32;
                h.index += 4;
                h.left -= 4;
                return;
            }
            Give(h);
            Refill();
            h = Take();
        };
        // As WalkTree, on the locals.
        auto walk = [&](unsigned node, unsigned nchar, unsigned mask) {
            const unsigned next16 = static_cast<unsigned>(h.acc >> 48);
            for (; node >= nchar; mask >>= 1) {
                if (mask == 0) BadTable(ws_);
                node = (next16 & mask) ? w->tables.right[node] : w->tables.left[node];
            }
            return node;
        };
        auto window_full = [&] {
            Give(h);
            Flush(produced, kWindowSize);
            h = Take();
            r = 0;
        };
        // A block size of 0 stands for 65,536 x 65,536 symbols, as a 32-bit count down from 0.
        unsigned block = blocksize_;
        do {
            --block;
            unsigned c = w->tables.c_table[h.acc >> (64 - kCTableBits)];
            c = walk(c, kNC, 1u << (15 - kCTableBits));
            consume(w->tables.c_len[c]);
            if (c <= 0xFF) {
                text[r] = static_cast<std::uint8_t>(c);
                ++produced;
                if (++r == kWindowSize) window_full();
                continue;
            }
            // A match: never copy past the member's original size.
            std::uint32_t len =
                std::min<std::uint32_t>(c - (0x100 - kThreshold), original - produced);
            unsigned p = w->tables.pt_table[h.acc >> (64 - kPTableBits)];
            p = walk(p, kNP, 1u << (15 - kPTableBits));
            consume(w->tables.pt_len[p]);
            if (p != 0) {
                --p;
                const unsigned extra = p == 0 ? 0 : static_cast<unsigned>(h.acc >> (64 - p));
                consume(static_cast<int>(p));
                p = (1u << p) + extra;
            }
            // Distances beyond the window cannot come from a sound stream; they wrap inside it.
            const std::size_t distance = p % kWindowSize + 1;
            std::size_t from = r >= distance ? r - distance : r + kWindowSize - distance;
            while (len > 0) {
                const std::size_t n =
                    std::min<std::size_t>({len, kWindowSize - r, kWindowSize - from});
                CopyInWindow(text, r, from, n);
                r += n;
                from += n;
                len -= static_cast<std::uint32_t>(n);
                produced += static_cast<std::uint32_t>(n);
                if (from == kWindowSize) from = 0;
                if (r == kWindowSize) window_full();
            }
        } while (block != 0 && produced < original);
        blocksize_ = block;
        Give(h);
    }
    if (r != 0) Flush(produced, r);
    return produced;
}

}  // namespace

void CopyMatch(std::uint8_t* text, std::size_t r, std::size_t from, std::size_t n) {
    CopyInWindow(text, r, from, n);
}

std::uint32_t DecodeMember(Workspace& ws) {
    return Decoder(ws).Run();
}

}  // namespace merok::unarj
