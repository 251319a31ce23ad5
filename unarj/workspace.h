// The workspace of the extraction server: the control block, the run's state, every
// buffer and decoding table. Nothing of a run lives anywhere else, so workspaces are
// independent of each other.
#pragma once

#include "arjx.h"
#include "unarj/host_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace merok::unarj {

constexpr std::size_t kWindowSize = 26624;       // output window, the format's dictionary size
// Stored members are written in pieces of at least 256 KiB: the chunks gather in a buffer of
// eleven windows, written whenever the next chunk would not fit.
constexpr std::size_t kGatherSize = 11 * kWindowSize;
// The chunks of one gathering start in that buffer at the offset within a memory page that
// their archive position has within a file page: the kernel then copies whole pages onto whole
// pages. Copies whose destination lies a few bytes after the source within a page run at a
// third to a half of the speed on some processors (their loads wait for the stores before
// them); where the target's offset would lie so close after the buffer's, the chunks start
// kGatherNear bytes further on, which keeps both copies out of that band.
constexpr std::size_t kGatherPage = 4096;
constexpr std::size_t kGatherNear = 64;
constexpr std::size_t kInputBufferSize = 16384;  // archive read buffer
constexpr std::size_t kHeaderMax = 2600;         // largest basic header accepted
constexpr std::size_t kMemberNameMax = 512;      // bytes taken of a stored name
constexpr std::uint32_t kSearchLimit = 25000;  // last position where the main header is looked for

// Decoder sizes of compression methods 1 to 3.
constexpr int kNC = 510;  // literals and lengths: 256 + 256 - 2
constexpr int kNP = 17;   // position codes
constexpr int kNT = 19;   // code-length codes
constexpr int kNPT = 19;  // larger of kNP and kNT
constexpr int kCTableBits = 12;
constexpr int kPTableBits = 8;

// A run's error: unwinds to the entry point, which answers its code. Never leaves the library.
struct UnarjError {
    std::int16_t code;
};

enum class Mode : std::uint8_t { none = 0, exec = 5, tarnel = 6, dig = 7 };

// The current local header, as read.
struct LocalHeader {
    std::uint8_t firstsize = 30;
    std::uint8_t number = 0;
    std::uint8_t x_number = 0;
    std::uint8_t host_os = 0;
    std::uint8_t flags = 0;
    std::uint8_t method = 0;
    std::uint8_t file_type = 0;
    std::uint32_t time_stamp = 0;
    std::uint32_t compressed = 0;
    std::uint32_t original = 0;
    std::uint32_t crc = 0;
    std::uint16_t entry_pos = 0;
    std::uint16_t mode = 0;
    std::uint16_t host_data = 0;
    std::uint16_t size = 0;  // basic header size
    std::string name;        // processed name: the one matched and written under
};

// Buffered reading of the archive. The file's position is always start + fill: the position
// is tracked here, never asked of the file.
struct ArchiveInput {
    HostFile file;
    std::array<std::uint8_t, kInputBufferSize> buffer{};
    std::size_t index = 0;    // next unread byte
    std::size_t fill = 0;     // bytes in the buffer
    std::uint32_t start = 0;  // archive position of the buffer's first byte
    std::uint32_t size = 0;   // archive size
};

// Huffman tables of the decoder.
struct DecoderTables {
    std::array<std::uint16_t, 1 << kCTableBits> c_table{};
    std::array<std::uint16_t, 1 << kPTableBits> pt_table{};
    std::array<std::uint16_t, 2 * kNC - 1> left{};
    std::array<std::uint16_t, 2 * kNC - 1> right{};
    std::array<std::uint8_t, kNC> c_len{};
    std::array<std::uint8_t, kNPT + 1> pt_len{};
};

struct Workspace {
    Unarj_Control control{};  // first: the control block the callers see

    // The running call.
    Mode mode = Mode::none;
    bool active = false;
    bool files_closed_after_error = false;
    bool fini_requested = false;  // UNARJ_FINI came during the run: freed at its end
    std::uint32_t bad_count = 0;
    ArjListType** list = nullptr;  // mode 7: the caller's entries
    std::uint16_t list_count = 0;
    // Mode 7: (hash of the folded source, entry position), sorted; made at the run's start.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> source_index;
    const char* const* names = nullptr;  // modes 5 and 6: the target-name list
    std::uint16_t name_count = 0;

    std::string archive_name;
    std::string base_directory;
    std::string target_name;
    std::uint32_t header_position = 0;  // archive position of the main header

    ArchiveInput in;
    HostFile target;
    // The member being written: its target stays only once the member is complete.
    bool member_open = false;
    bool target_kept = false;       // appended to a file that was there before
    std::uint32_t target_base = 0;  // that file's size before the member
    std::uint32_t crc = 0;  // running CRC of the written data (complemented after each update)
    LocalHeader header;
    std::array<std::uint8_t, kHeaderMax> header_buffer{};
    std::array<std::uint8_t, kWindowSize> window{};
    DecoderTables tables;
    // A stored member's chunks not yet written (made for the first stored member): gathered
    // bytes from gather_from on.
    std::vector<std::uint8_t> gather;
    std::uint8_t* gather_from = nullptr;
    std::size_t gathered = 0;
};

// Ends the run with code: closes both files the first time (a failing close turns the
// code into 9 or 10) and stores the code in a current entry whose result code is set.
[[noreturn]] void Raise(Workspace& ws, std::int16_t code);

// Mode 7: the entry of the member being extracted, or null.
ArjListType* CurrentEntry(Workspace& ws);

// Progress: records the count in the current entry, calls the ticks callback and,
// in mode 7, ends the run with 23 when the entry asks for cancel.
void ReportProgress(Workspace& ws, std::uint32_t produced);

}  // namespace merok::unarj
