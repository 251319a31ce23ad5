#include "unarj/archive_reader.h"

#include "merok/bytes.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace merok::unarj {
namespace {

constexpr std::uint16_t kHeaderId = 0xEA60;
constexpr std::uint8_t kFlagGarbled = 0x01;
constexpr std::uint8_t kFlagVolume = 0x04;   // continues in the next volume
constexpr std::uint8_t kFlagExtFile = 0x08;  // starts in the previous volume
constexpr std::uint8_t kFlagPathSym = 0x10;  // "/" between the name's parts
constexpr std::size_t kFirstPartMin = 30;    // fixed fields of a basic header

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::uint32_t crc_of(const std::uint8_t* p, std::size_t n) {
    return libdeflate_crc32(0, p, n);
}

// Reads the next bufferful of the archive: the bytes read, 0 at its end (the buffer is then
// empty at the archive's end); a failing read is error 2.
std::size_t refill_input(Workspace& ws) {
    auto& in = ws.in;
    long got = in.file.read(in.buffer.data(), in.buffer.size());
    if (got < 0) raise(ws, UNARJ_ERR_READ);
    in.start += static_cast<std::uint32_t>(in.fill);
    in.index = 0;
    in.fill = static_cast<std::size_t>(got);
    return in.fill;
}

// Bytes read through the buffer; fewer at the archive's end.
std::size_t try_read(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    auto& in = ws.in;
    std::size_t done = 0;
    while (done < n) {
        if (in.index == in.fill && refill_input(ws) == 0) break;
        std::size_t take = std::min(n - done, in.fill - in.index);
        std::memcpy(dst + done, in.buffer.data() + in.index, take);
        in.index += take;
        done += take;
    }
    return done;
}

std::uint16_t read_u16(Workspace& ws) {
    std::uint8_t b[2];
    read_bytes(ws, b, 2);
    return merok::load_u16(b);
}

std::uint32_t read_u32(Workspace& ws) {
    std::uint8_t b[4];
    read_bytes(ws, b, 4);
    return merok::load_u32(b);
}

// Tries the candidate main header at the current position (its id already read).
bool header_checks_out(Workspace& ws) {
    std::uint8_t b[4];
    if (try_read(ws, b, 2) != 2) return false;
    std::uint16_t size = merok::load_u16(b);
    if (size > kHeaderMax) return false;
    if (try_read(ws, ws.header_buffer.data(), size) != size) return false;
    if (try_read(ws, b, 4) != 4) return false;
    return crc_of(ws.header_buffer.data(), size) == merok::load_u32(b);
}

void find_main_header(Workspace& ws) {
    std::uint32_t last = ws.in.size < 2 ? 0 : std::min<std::uint32_t>(ws.in.size - 2, kSearchLimit);
    std::uint32_t p = archive_tell(ws);
    std::uint8_t c;
    bool have = try_read(ws, &c, 1) == 1;
    while (have && p <= last) {
        if (c == 0x60) {
            std::uint8_t next;
            if (try_read(ws, &next, 1) != 1) break;
            if (next == 0xEA) {
                if (header_checks_out(ws)) {
                    archive_seek(ws, p);
                    ws.header_position = p;
                    return;
                }
                archive_seek(ws, p + 1);
                ++p;
                have = try_read(ws, &c, 1) == 1;
                continue;
            }
            ++p;
            c = next;
            continue;
        }
        ++p;
        have = try_read(ws, &c, 1) == 1;
    }
    raise(ws, UNARJ_ERR_NOT_ARCHIVE);
}

// Reads one header; false at the archive's end (a local header of size 0).
bool read_header(Workspace& ws, bool main) {
    if (read_u16(ws) != kHeaderId) raise(ws, main ? UNARJ_ERR_NOT_ARCHIVE : UNARJ_ERR_BAD_HEADER);
    std::uint16_t size = read_u16(ws);
    if (size == 0) {
        if (main) raise(ws, UNARJ_ERR_EMPTY_MAIN_HEADER);
        return false;
    }
    if (size > kHeaderMax) raise(ws, UNARJ_ERR_BAD_HEADER);
    read_bytes(ws, ws.header_buffer.data(), size);
    if (crc_of(ws.header_buffer.data(), size) != read_u32(ws)) raise(ws, UNARJ_ERR_HEADER_CRC);
    if (size < kFirstPartMin) raise(ws, UNARJ_ERR_BAD_HEADER);

    LocalHeader& h = ws.header;
    merok::ByteReader r(ws.header_buffer.data(), size);
    h.size = size;
    h.firstsize = r.u8();
    h.number = r.u8();
    h.x_number = r.u8();
    h.host_os = r.u8();
    h.flags = r.u8();
    h.method = r.u8();
    h.file_type = r.u8();
    r.skip(1);
    h.time_stamp = r.u32();
    h.compressed = r.u32();
    h.original = r.u32();
    h.crc = r.u32();
    h.entry_pos = r.u16();
    h.mode = r.u16();
    h.host_data = r.u16();

    // The name and its NUL must lie inside the header.
    if (h.firstsize >= size) raise(ws, UNARJ_ERR_BAD_HEADER);
    const std::uint8_t* begin = ws.header_buffer.data() + h.firstsize;
    const std::uint8_t* end = ws.header_buffer.data() + size;
    const std::uint8_t* nul = std::find(begin, end, 0);
    if (nul == end) raise(ws, UNARJ_ERR_BAD_HEADER);
    h.name.assign(begin, begin + std::min<std::size_t>(static_cast<std::size_t>(nul - begin),
                                                       kMemberNameMax));
    for (char& ch : h.name) {
        if (h.host_os != 0) ch = static_cast<char>(static_cast<unsigned char>(ch) & 0x7F);
        if ((h.flags & kFlagPathSym) && ch == '/') ch = '\\';
    }

    // Extended headers are passed over unread.
    for (std::uint16_t ext = read_u16(ws); ext != 0; ext = read_u16(ws))
        archive_seek(ws, std::uint64_t{archive_tell(ws)} + ext + 4);
    return true;
}

}  // namespace

std::string prepare_archive_name(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = ascii_upper(c);
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
        return s;
    }
    std::size_t part = s.find_last_of("\\:/");
    std::size_t from = part == std::string::npos ? 0 : part + 1;
    if (s.find('.', from) == std::string::npos) s += ".ARJ";
    return s;
}

bool member_supported(const LocalHeader& h) {
    return h.x_number <= 3 && !(h.flags & (kFlagGarbled | kFlagVolume | kFlagExtFile)) &&
           h.method <= 3 && h.file_type <= 1;
}

std::uint8_t read_byte(Workspace& ws) {
    auto& in = ws.in;
    if (in.index == in.fill && refill_input(ws) == 0) raise(ws, UNARJ_ERR_READ);
    return in.buffer[in.index++];
}

void read_bytes(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    if (try_read(ws, dst, n) != n) raise(ws, UNARJ_ERR_READ);
}

void read_direct(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    auto& in = ws.in;
    std::size_t done = std::min(n, in.fill - in.index);
    std::memcpy(dst, in.buffer.data() + in.index, done);
    in.index += done;
    if (done == n) return;
    // The buffer is used up: the rest comes straight from the file, the buffer stays empty.
    in.start += static_cast<std::uint32_t>(in.fill);
    in.index = in.fill = 0;
    long got = in.file.read(dst + done, n - done);
    if (got < 0 || static_cast<std::size_t>(got) != n - done) raise(ws, UNARJ_ERR_READ);
    in.start += static_cast<std::uint32_t>(got);
}

std::uint32_t archive_tell(Workspace& ws) {
    return ws.in.start + static_cast<std::uint32_t>(ws.in.index);
}

void archive_seek(Workspace& ws, std::uint64_t pos) {
    auto& in = ws.in;
    // Closed under the run (UNARJ_FINI from a callback): the run ends here.
    if (!in.file.is_open()) raise(ws, UNARJ_ERR_SEEK_ARCHIVE);
    // A position inside the buffer moves its index; any other empties it and moves the file.
    if (pos >= in.start && pos <= in.start + in.fill) {
        in.index = static_cast<std::size_t>(pos - in.start);
        return;
    }
    in.index = in.fill = 0;
    in.start = static_cast<std::uint32_t>(pos);
    if (pos > 0xFFFFFFFFu || !in.file.seek(static_cast<std::uint32_t>(pos)))
        raise(ws, UNARJ_ERR_SEEK_ARCHIVE);
}

void read_archive(Workspace& ws, const std::function<void(Workspace&)>& on_member) {
    if (!ws.in.file.open_read(ws.archive_name)) raise(ws, UNARJ_ERR_OPEN_ARCHIVE);
    ws.in.index = ws.in.fill = 0;
    ws.in.start = 0;
    if (!ws.in.file.size(ws.in.size)) raise(ws, UNARJ_ERR_SEEK_ARCHIVE);
    archive_seek(ws, 0);
    find_main_header(ws);
    read_header(ws, true);
    while (read_header(ws, false)) {
        std::uint64_t next = std::uint64_t{archive_tell(ws)} + ws.header.compressed;
        on_member(ws);
        archive_seek(ws, next);
    }
}

std::uint32_t copy_stored(Workspace& ws) {
    std::uint32_t pos = archive_tell(ws);
    report_progress(ws, 0);
    std::uint32_t left = ws.header.compressed;
    std::uint32_t written = 0;
    // The first chunk brings the archive position to a multiple of the window size.
    std::size_t chunk = kWindowSize - pos % kWindowSize;
    while (left > 0) {
        chunk = std::min<std::size_t>(chunk, left);
        read_direct(ws, ws.window.data(), chunk);
        report_progress(ws, written + static_cast<std::uint32_t>(chunk));
        write_target(ws, ws.window.data(), chunk);
        written += static_cast<std::uint32_t>(chunk);
        left -= static_cast<std::uint32_t>(chunk);
        chunk = kWindowSize;
    }
    return written;
}

void open_target(Workspace& ws, bool append) {
    bool created = true;
    bool ok =
        append ? ws.target.open_append(ws.target_name, created) : ws.target.create(ws.target_name);
    if (!ok) raise(ws, UNARJ_ERR_OPEN_TARGET);
    ws.target_kept = !created;
    ws.target_base = 0;
    if (ws.target_kept && !ws.target.tell(ws.target_base)) raise(ws, UNARJ_ERR_SEEK_TARGET);
    ws.member_open = true;
    ws.crc = 0;
}

void write_target(Workspace& ws, const std::uint8_t* data, std::size_t n) {
    ws.crc = libdeflate_crc32(ws.crc, data, n);
    if (!ws.target.write(data, n)) raise(ws, UNARJ_ERR_WRITE);
}

void stamp_target(Workspace& ws) {
    ws.target.set_time(member_dos_time(ws.header.time_stamp, ws.header.host_os));
}

void close_target(Workspace& ws) {
    ws.member_open = false;
    if (!ws.target.close()) raise(ws, UNARJ_ERR_CLOSE_TARGET);
}

bool discard_target(Workspace& ws) {
    ws.member_open = false;
    if (ws.target_kept) {
        // Closed under the run (UNARJ_FINI from a callback): opened again to cut it back.
        if (!ws.target.is_open()) ws.target.open_read_write(ws.target_name);
        ws.target.truncate(ws.target_base);
        return ws.target.close();
    }
    bool closed = ws.target.close();
    delete_file(ws.target_name);
    return closed;
}

}  // namespace merok::unarj
