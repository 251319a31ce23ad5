// Little-endian byte reading and writing with bounds checks: the one way every
// stored or exchanged byte layout of the system is read and written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace merok {

// Thrown when a reader runs past its input or a writer past a fixed buffer.
struct ByteRangeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cursor over bytes the reader does not own: the span must outlive the reader, and copying a
// reader gives a second, independent position on the same bytes. Reads are checked by need()
// before the position moves, so a refused read leaves pos_ where it was; pstr16 is the exception,
// as its count is already consumed when the text turns out too short.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data), size) {}

    std::size_t size() const { return data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ == data_.size(); }

    // The size itself is a valid target and gives at_end(). Refusing more keeps pos_ <= size, on
    // which the subtractions in remaining() and need() depend.
    void seek(std::size_t pos) {
        if (pos > data_.size()) throw ByteRangeError("seek past end");
        pos_ = pos;
    }
    void skip(std::size_t n) {
        need(n);
        pos_ += n;
    }

    std::uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16() {
        // peek_le does no checking of its own, so need() has to come first.
        need(2);
        auto v = peek_le(2);
        pos_ += 2;
        return static_cast<std::uint16_t>(v);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        need(4);
        auto v = peek_le(4);
        pos_ += 4;
        return static_cast<std::uint32_t>(v);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() {
        need(8);
        auto v = peek_le(8);
        pos_ += 8;
        return v;
    }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() {
        auto b = u32();
        float f;
        // Copies the bit pattern, not the numeric value, so NaN payloads and signed zeros survive.
        std::memcpy(&f, &b, 4);
        return f;
    }
    double f64() {
        auto b = u64();
        double d;
        std::memcpy(&d, &b, 8);
        return d;
    }

    // The result is a view into the source, not a copy, and lives only as long as those bytes do.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        need(n);
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::string str(std::size_t n) {
        auto s = bytes(n);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    // A string of n bytes cut at its first NUL (fixed-width text fields).
    std::string fixed_str(std::size_t n) {
        std::string s = str(n);
        // The position has already moved by the full n, so the next field stays aligned: "AB" and
        // two NULs with n = 4 gives "AB" and advances 4. A field without a NUL is returned whole.
        if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
        return s;
    }
    // Bytes up to a NUL, which is consumed; a missing terminator is an error.
    std::string cstr() {
        for (std::size_t i = pos_; i < data_.size(); ++i)
            if (data_[i] == 0) {
                std::string s(reinterpret_cast<const char*>(data_.data() + pos_), i - pos_);
                // With "AB" and a NUL at position 0, i is 2: the text takes 2 bytes and the
                // position becomes 3.
                pos_ = i + 1;
                return s;
            }
        throw ByteRangeError("unterminated string");
    }
    // A u16 byte count, then the bytes.
    std::string pstr16() { return str(u16()); }

    // The sub-reader counts from 0 and cannot read beyond its n bytes; this reader skips all n at
    // once, however much the sub-reader consumes.
    ByteReader sub(std::size_t n) { return ByteReader(bytes(n)); }

private:
    void need(std::size_t n) const {
        // Compared by subtraction because pos_ + n could wrap for a huge n taken from the input
        // and pass the test.
        if (n > data_.size() - pos_) throw ByteRangeError("read past end");
    }
    std::uint64_t peek_le(int n) const {
        std::uint64_t v = 0;
        // Goes from the highest byte down: 34 12 gives 0x12, then 0x1234.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
        return v;
    }
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Appends to a buffer it owns, growing as needed; the append calls return the writer so that they
// can be chained. Only the patch calls alter earlier bytes.
class ByteWriter {
public:
    ByteWriter() = default;

    const std::vector<std::uint8_t>& data() const { return buf_; }
    // Moves the buffer out without copying, leaving the writer empty.
    std::vector<std::uint8_t> take() { return std::move(buf_); }
    std::size_t size() const { return buf_.size(); }

    ByteWriter& u8(std::uint8_t v) {
        buf_.push_back(v);
        return *this;
    }
    ByteWriter& i8(std::int8_t v) { return u8(static_cast<std::uint8_t>(v)); }
    ByteWriter& u16(std::uint16_t v) { return le(v, 2); }
    ByteWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    ByteWriter& u32(std::uint32_t v) { return le(v, 4); }
    ByteWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteWriter& u64(std::uint64_t v) { return le(v, 8); }
    ByteWriter& i64(std::int64_t v) { return u64(static_cast<std::uint64_t>(v)); }
    ByteWriter& f32(float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        return u32(b);
    }
    ByteWriter& f64(double d) {
        std::uint64_t b;
        std::memcpy(&b, &d, 8);
        return u64(b);
    }
    // The span must not point into this writer's own buffer, since the insertion may reallocate
    // it.
    ByteWriter& bytes(std::span<const std::uint8_t> s) {
        buf_.insert(buf_.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& str(std::string_view s) {
        buf_.insert(buf_.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& cstr(std::string_view s) {
        str(s);
        return u8(0);
    }
    // Text in a fixed-width field, NUL-padded; too long a text is an error, never cut silently.
    ByteWriter& fixed_str(std::string_view s, std::size_t n) {
        // Tested before anything is appended, so a refusal leaves the buffer unchanged. A text of
        // exactly n bytes fits and gets no NUL.
        if (s.size() > n) throw ByteRangeError("text too long for field");
        str(s);
        buf_.insert(buf_.end(), n - s.size(), 0);
        return *this;
    }
    ByteWriter& pstr16(std::string_view s) {
        // Without this test the cast would wrap the count: 65536 would be stored as 0, followed by
        // all the text.
        if (s.size() > 0xFFFF) throw ByteRangeError("text too long for u16 count");
        u16(static_cast<std::uint16_t>(s.size()));
        return str(s);
    }
    ByteWriter& zeros(std::size_t n) {
        buf_.insert(buf_.end(), n, 0);
        return *this;
    }

    // Overwrite bytes already written (sizes and offsets filled in afterwards).
    void patch_u16(std::size_t at, std::uint16_t v) { patch(at, v, 2); }
    // To fill in a size, note size(), write u32(0) as a placeholder, then patch at the noted
    // offset once the size is known.
    void patch_u32(std::size_t at, std::uint32_t v) { patch(at, v, 4); }

private:
    ByteWriter& le(std::uint64_t v, int n) {
        // Low byte first, the order peek_le expects: 0x1234 is appended as 34 12.
        for (int i = 0; i < n; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    void patch(std::size_t at, std::uint64_t v, int n) {
        if (at + static_cast<std::size_t>(n) > buf_.size()) throw ByteRangeError("patch past end");
        for (int i = 0; i < n; ++i)
            buf_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::vector<std::uint8_t> buf_;
};

// Little-endian access to bytes held in place (module blocks, records walked in place).
inline std::uint16_t load_u16(const std::uint8_t* p) {
    // No bounds check here or in the three functions below: the caller guarantees the 2 or 4
    // bytes. Working bytewise, they accept any alignment.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t load_u32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void store_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void store_u32(std::uint8_t* p, std::uint32_t v) {
    // 0x12345678 is stored as 78 56 34 12, which load_u32 turns back into the same value.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace merok
