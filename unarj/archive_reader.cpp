#include "unarj/archive_reader.h"

#include "merok/bytes.h"
#include "unarj/crc32.h"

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

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::uint32_t CrcOf(const std::uint8_t* p, std::size_t n) {
    return Crc32(0, p, n);
}

// Reads the next bufferful of the archive: the bytes read, 0 at its end (the buffer is then
// empty at the archive's end); a failing read is error 2.
std::size_t RefillInput(Workspace& ws) {
    auto& in = ws.in;
    long got = in.file.Read(in.buffer.data(), in.buffer.size());
    if (got < 0) Raise(ws, UNARJ_ERR_READ);
    in.start += static_cast<std::uint32_t>(in.fill);
    in.index = 0;
    in.fill = static_cast<std::size_t>(got);
    return in.fill;
}

// Bytes read through the buffer; fewer at the archive's end.
std::size_t TryRead(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    auto& in = ws.in;
    std::size_t done = 0;
    while (done < n) {
        if (in.index == in.fill && RefillInput(ws) == 0) break;
        std::size_t take = std::min(n - done, in.fill - in.index);
        std::memcpy(dst + done, in.buffer.data() + in.index, take);
        in.index += take;
        done += take;
    }
    return done;
}

std::uint16_t ReadU16(Workspace& ws) {
    std::uint8_t b[2];
    ReadBytes(ws, b, 2);
    return merok::load_u16(b);
}

std::uint32_t ReadU32(Workspace& ws) {
    std::uint8_t b[4];
    ReadBytes(ws, b, 4);
    return merok::load_u32(b);
}

// Tries the candidate main header at the current position (its id already read).
bool HeaderChecksOut(Workspace& ws) {
    std::uint8_t b[4];
    if (TryRead(ws, b, 2) != 2) return false;
    std::uint16_t size = merok::load_u16(b);
    if (size > kHeaderMax) return false;
    if (TryRead(ws, ws.header_buffer.data(), size) != size) return false;
    if (TryRead(ws, b, 4) != 4) return false;
    return CrcOf(ws.header_buffer.data(), size) == merok::load_u32(b);
}

void FindMainHeader(Workspace& ws) {
    std::uint32_t last = ws.in.size < 2 ? 0 : std::min<std::uint32_t>(ws.in.size - 2, kSearchLimit);
    std::uint32_t p = ArchiveTell(ws);
    std::uint8_t c;
    bool have = TryRead(ws, &c, 1) == 1;
    while (have && p <= last) {
        if (c == 0x60) {
            std::uint8_t next;
            if (TryRead(ws, &next, 1) != 1) break;
            if (next == 0xEA) {
                if (HeaderChecksOut(ws)) {
                    ArchiveSeek(ws, p);
                    ws.header_position = p;
                    return;
                }
                ArchiveSeek(ws, p + 1);
                ++p;
                have = TryRead(ws, &c, 1) == 1;
                continue;
            }
            ++p;
            c = next;
            continue;
        }
        ++p;
        have = TryRead(ws, &c, 1) == 1;
    }
    Raise(ws, UNARJ_ERR_NOT_ARCHIVE);
}

// Reads one header; false at the archive's end (a local header of size 0).
bool ReadHeader(Workspace& ws, bool main) {
    if (ReadU16(ws) != kHeaderId) Raise(ws, main ? UNARJ_ERR_NOT_ARCHIVE : UNARJ_ERR_BAD_HEADER);
    std::uint16_t size = ReadU16(ws);
    if (size == 0) {
        if (main) Raise(ws, UNARJ_ERR_EMPTY_MAIN_HEADER);
        return false;
    }
    if (size > kHeaderMax) Raise(ws, UNARJ_ERR_BAD_HEADER);
    ReadBytes(ws, ws.header_buffer.data(), size);
    if (CrcOf(ws.header_buffer.data(), size) != ReadU32(ws)) Raise(ws, UNARJ_ERR_HEADER_CRC);
    if (size < kFirstPartMin) Raise(ws, UNARJ_ERR_BAD_HEADER);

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
    if (h.firstsize >= size) Raise(ws, UNARJ_ERR_BAD_HEADER);
    const std::uint8_t* begin = ws.header_buffer.data() + h.firstsize;
    const std::uint8_t* end = ws.header_buffer.data() + size;
    const std::uint8_t* nul = std::find(begin, end, 0);
    if (nul == end) Raise(ws, UNARJ_ERR_BAD_HEADER);
    h.name.assign(begin, begin + std::min<std::size_t>(static_cast<std::size_t>(nul - begin),
                                                       kMemberNameMax));
    for (char& ch : h.name) {
        if (h.host_os != 0) ch = static_cast<char>(static_cast<unsigned char>(ch) & 0x7F);
        if ((h.flags & kFlagPathSym) && ch == '/') ch = '\\';
    }

    // Extended headers are passed over unread.
    for (std::uint16_t ext = ReadU16(ws); ext != 0; ext = ReadU16(ws))
        ArchiveSeek(ws, std::uint64_t{ArchiveTell(ws)} + ext + 4);
    return true;
}

// Where the next gathering starts in the buffer, for a target written next at target_at: the
// archive position's offset within a page, or kGatherNear on from it where the target's offset
// would lie less than that after it.
std::uint8_t* GatherStart(Workspace& ws, std::uint32_t target_at) {
    std::uint8_t* const base = ws.gather.data();
    const std::uintptr_t position = ArchiveTell(ws);
    std::size_t skew = (position - reinterpret_cast<std::uintptr_t>(base)) % kGatherPage;
    const std::size_t apart = (target_at - position) % kGatherPage;
    if (apart > 0 && apart < kGatherNear) skew += kGatherNear;
    return base + skew;
}

}  // namespace

std::string PrepareArchiveName(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = AsciiUpper(c);
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
        return s;
    }
    std::size_t part = s.find_last_of("\\:/");
    std::size_t from = part == std::string::npos ? 0 : part + 1;
    if (s.find('.', from) == std::string::npos) s += ".ARJ";
    return s;
}

bool MemberSupported(const LocalHeader& h) {
    return h.x_number <= 3 && !(h.flags & (kFlagGarbled | kFlagVolume | kFlagExtFile)) &&
           h.method <= 3 && h.file_type <= 1;
}

std::uint8_t ReadByte(Workspace& ws) {
    auto& in = ws.in;
    if (in.index == in.fill && RefillInput(ws) == 0) Raise(ws, UNARJ_ERR_READ);
    return in.buffer[in.index++];
}

void ReadBytes(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    if (TryRead(ws, dst, n) != n) Raise(ws, UNARJ_ERR_READ);
}

std::size_t ReadDirectUpTo(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    auto& in = ws.in;
    std::size_t done = std::min(n, in.fill - in.index);
    std::memcpy(dst, in.buffer.data() + in.index, done);
    in.index += done;
    if (done == n) return n;
    // The buffer is used up: the rest comes straight from the file, the buffer stays empty.
    in.start += static_cast<std::uint32_t>(in.fill);
    in.index = in.fill = 0;
    long got = in.file.Read(dst + done, n - done);
    if (got <= 0) return done;
    in.start += static_cast<std::uint32_t>(got);
    return done + static_cast<std::size_t>(got);
}

void ReadDirect(Workspace& ws, std::uint8_t* dst, std::size_t n) {
    if (ReadDirectUpTo(ws, dst, n) != n) Raise(ws, UNARJ_ERR_READ);
}

std::uint32_t ArchiveTell(Workspace& ws) {
    return ws.in.start + static_cast<std::uint32_t>(ws.in.index);
}

void ArchiveSeek(Workspace& ws, std::uint64_t pos) {
    auto& in = ws.in;
    // Closed under the run (UNARJ_FINI from a callback): the run ends here.
    if (!in.file.IsOpen()) Raise(ws, UNARJ_ERR_SEEK_ARCHIVE);
    // A position inside the buffer moves its index; any other empties it and moves the file.
    if (pos >= in.start && pos <= in.start + in.fill) {
        in.index = static_cast<std::size_t>(pos - in.start);
        return;
    }
    in.index = in.fill = 0;
    in.start = static_cast<std::uint32_t>(pos);
    if (pos > 0xFFFFFFFFu || !in.file.Seek(static_cast<std::uint32_t>(pos)))
        Raise(ws, UNARJ_ERR_SEEK_ARCHIVE);
}

void ReadArchive(Workspace& ws, const std::function<void(Workspace&)>& on_member) {
    if (!ws.in.file.OpenRead(ws.archive_name)) Raise(ws, UNARJ_ERR_OPEN_ARCHIVE);
    ws.in.index = ws.in.fill = 0;
    ws.in.start = 0;
    if (!ws.in.file.Size(ws.in.size)) Raise(ws, UNARJ_ERR_SEEK_ARCHIVE);
    ArchiveSeek(ws, 0);
    FindMainHeader(ws);
    ReadHeader(ws, true);
    while (ReadHeader(ws, false)) {
        std::uint64_t next = std::uint64_t{ArchiveTell(ws)} + ws.header.compressed;
        on_member(ws);
        ArchiveSeek(ws, next);
    }
}

std::uint32_t CopyStored(Workspace& ws) {
    std::uint32_t pos = ArchiveTell(ws);
    ReportProgress(ws, 0);
    std::uint32_t left = ws.header.compressed;
    std::uint32_t written = 0;
    constexpr std::size_t kGatherRoom = kGatherSize + kGatherPage + kGatherNear;
    if (ws.gather.size() != kGatherRoom) ws.gather.resize(kGatherRoom);
    ws.gathered = 0;
    // The first chunk brings the archive position to a multiple of the window size. The
    // chunks that fit the buffer are read at once and written at once; each is counted in
    // the CRC and reported as before, and one the archive holds only in part fails as before.
    std::size_t chunk = kWindowSize - pos % kWindowSize;
    while (left > 0) {
        std::size_t batch = 0;
        for (std::size_t c = chunk, rest = left; rest > 0; c = kWindowSize) {
            c = std::min(c, rest);
            if (batch + c > kGatherSize) break;
            batch += c;
            rest -= c;
        }
        ws.gather_from = GatherStart(ws, ws.target_base + written);
        const std::size_t got = ReadDirectUpTo(ws, ws.gather_from, batch);
        for (std::size_t at = 0; at < batch;) {
            chunk = std::min<std::size_t>(chunk, left);
            if (at + chunk > got) Raise(ws, UNARJ_ERR_READ);
            ws.crc = Crc32(ws.crc, ws.gather_from + at, chunk);
            at += chunk;
            ws.gathered = at;
            ReportProgress(ws, written + static_cast<std::uint32_t>(chunk));
            // A callback that closed the target (UNARJ_FINI) meets the failed write at once.
            if (!ws.target.IsOpen()) FlushGathered(ws);
            written += static_cast<std::uint32_t>(chunk);
            left -= static_cast<std::uint32_t>(chunk);
            chunk = kWindowSize;
        }
        FlushGathered(ws);
    }
    return written;
}

void FlushGathered(Workspace& ws) {
    const std::size_t n = ws.gathered;
    ws.gathered = 0;
    if (n > 0 && !ws.target.Write(ws.gather_from, n)) Raise(ws, UNARJ_ERR_WRITE);
}

void OpenTarget(Workspace& ws, bool append) {
    bool created = true;
    bool ok =
        append ? ws.target.OpenAppend(ws.target_name, created) : ws.target.Create(ws.target_name);
    if (!ok) Raise(ws, UNARJ_ERR_OPEN_TARGET);
    ws.target_kept = !created;
    ws.target_base = 0;
    if (ws.target_kept && !ws.target.Tell(ws.target_base)) Raise(ws, UNARJ_ERR_SEEK_TARGET);
    ws.member_open = true;
    ws.crc = 0;
}

void WriteTarget(Workspace& ws, const std::uint8_t* data, std::size_t n) {
    ws.crc = Crc32(ws.crc, data, n);
    if (!ws.target.Write(data, n)) Raise(ws, UNARJ_ERR_WRITE);
}

void StampTarget(Workspace& ws) {
    ws.target.SetTime(MemberDosTime(ws.header.time_stamp, ws.header.host_os));
}

void CloseTarget(Workspace& ws) {
    ws.member_open = false;
    if (!ws.target.Close()) Raise(ws, UNARJ_ERR_CLOSE_TARGET);
}

bool DiscardTarget(Workspace& ws) {
    ws.member_open = false;
    if (ws.target_kept) {
        // Closed under the run (UNARJ_FINI from a callback): opened again to cut it back.
        if (!ws.target.IsOpen()) ws.target.OpenReadWrite(ws.target_name);
        ws.target.Truncate(ws.target_base);
        return ws.target.Close();
    }
    bool closed = ws.target.Close();
    DeleteFile(ws.target_name);
    return closed;
}

}  // namespace merok::unarj
