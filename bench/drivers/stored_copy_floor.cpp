// stored_copy_floor: the ways a stored member's bytes can go from an archive to its target,
// each alone, to see what copying in the server's chunks costs against a plain copy. The
// archive's bytes are split into PIECES files (as the members of the benchmark's 100 MB
// archive, about 1 MB each); every way moves each piece in the server's chunks (the first one
// bringing the archive position to a multiple of the window size) unless it says otherwise,
// and every way that reads the data takes its CRC-32 as the server does.
//   stored_copy_floor WAY ARCHIVE DIRECTORY [PIECES [aligned]]
// With "aligned" every piece starts on a page boundary of the archive (a member's data does not).
// It prints the pieces' CRCs folded into one number (equal for every way that reads the data)
// and the peak memory, so that a way's result and its memory can be checked.
#include "unarj/workspace.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

using merok::unarj::kWindowSize;
constexpr off_t kPage = 4096;

enum class Way {
    kReadWrite,           // read into the window, CRC, write: the server's sequence
    kFadviseReadWrite,    // the same after POSIX_FADV_SEQUENTIAL on the archive
    kSizedReadWrite,      // the same into a target first extended to its size (ftruncate)
    kPrefilledReadWrite,  // the same after POSIX_FADV_WILLNEED on the extended target
    kReadCopyRange,       // pread into the window for the CRC, copy_file_range of the chunk
    kMapWrite,            // the chunk's pages mapped (MAP_POPULATE), CRC and write from the mapping
    kMapCopyRange,        // the same mapping for the CRC, copy_file_range for the data
    kMapWhole,            // the whole archive mapped once, CRC and write from it
    kCopyRange,           // copy_file_range per chunk, no CRC: the kernel's copy alone
    kMemberCopyRange,     // one copy_file_range per piece, pread of every chunk for the CRC
    kWrite,               // the window written per chunk, nothing read: the writes alone
    kRead,                // pread and CRC per chunk, nothing written: the reads alone
    kPlainCopy,           // one copy_file_range per piece, no CRC: what cp does
};

struct WayName {
    std::string_view name;
    Way way;
};

constexpr WayName kWays[] = {
    {"read-write", Way::kReadWrite},
    {"fadvise-read-write", Way::kFadviseReadWrite},
    {"sized-read-write", Way::kSizedReadWrite},
    {"prefilled-read-write", Way::kPrefilledReadWrite},
    {"read-copy-range", Way::kReadCopyRange},
    {"map-write", Way::kMapWrite},
    {"map-copy-range", Way::kMapCopyRange},
    {"map-whole", Way::kMapWhole},
    {"copy-range", Way::kCopyRange},
    {"member-copy-range", Way::kMemberCopyRange},
    {"write", Way::kWrite},
    {"read", Way::kRead},
    {"plain-copy", Way::kPlainCopy},
};

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::write(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool CopyRange(int from, off_t pos, int to, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::copy_file_range(from, &pos, to, nullptr, n, 0);
        if (got <= 0) return false;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadAt(int fd, std::uint8_t* p, std::size_t n, off_t pos) {
    return ::pread(fd, p, n, pos) == static_cast<ssize_t>(n);
}

class Copier {
public:
    Copier(Way way, int archive, off_t size) : way_(way), archive_(archive), size_(size) {}
    ~Copier() {
        if (map_) ::munmap(map_, map_length_);
    }

    bool Start() {
        if (way_ == Way::kFadviseReadWrite) ::posix_fadvise(archive_, 0, 0, POSIX_FADV_SEQUENTIAL);
        if (way_ == Way::kMapWhole) {
            void* m = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_SHARED,
                             archive_, 0);
            if (m == MAP_FAILED) return false;
            map_ = static_cast<std::uint8_t*>(m);
            map_length_ = static_cast<std::size_t>(size_);
            ::madvise(map_, map_length_, MADV_SEQUENTIAL);
        }
        return ::lseek(archive_, 0, SEEK_SET) == 0;
    }

    // Moves the piece [pos, pos + length) into target; crc is its CRC-32 where the way reads it.
    bool Piece(off_t pos, off_t length, int target, std::uint32_t& crc) {
        crc = 0;
        if (way_ == Way::kPlainCopy)
            return CopyRange(archive_, pos, target, static_cast<std::size_t>(length));
        if (way_ == Way::kSizedReadWrite || way_ == Way::kPrefilledReadWrite) {
            if (::ftruncate(target, length) != 0) return false;
            if (way_ == Way::kPrefilledReadWrite)
                ::posix_fadvise(target, 0, length, POSIX_FADV_WILLNEED);
        }
        if (way_ == Way::kMemberCopyRange &&
            !CopyRange(archive_, pos, target, static_cast<std::size_t>(length)))
            return false;
        std::size_t chunk = kWindowSize - static_cast<std::size_t>(pos % kWindowSize);
        while (length > 0) {
            chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(length));
            if (!Chunk(pos, chunk, target, crc)) return false;
            pos += static_cast<off_t>(chunk);
            length -= static_cast<off_t>(chunk);
            chunk = kWindowSize;
        }
        return true;
    }

private:
    bool Chunk(off_t pos, std::size_t n, int target, std::uint32_t& crc) {
        switch (way_) {
            case Way::kReadWrite:
            case Way::kFadviseReadWrite:
            case Way::kSizedReadWrite:
            case Way::kPrefilledReadWrite:
                // The archive is read in order, as the server reads it.
                if (::read(archive_, window_, n) != static_cast<ssize_t>(n)) return false;
                crc = libdeflate_crc32(crc, window_, n);
                return WriteAll(target, window_, n);
            case Way::kReadCopyRange:
                if (!ReadAt(archive_, window_, n, pos)) return false;
                crc = libdeflate_crc32(crc, window_, n);
                return CopyRange(archive_, pos, target, n);
            case Way::kMapWrite:
            case Way::kMapCopyRange: {
                const std::uint8_t* p = MapChunk(pos, n);
                if (!p) return false;
                crc = libdeflate_crc32(crc, p, n);
                return way_ == Way::kMapWrite ? WriteAll(target, p, n)
                                              : CopyRange(archive_, pos, target, n);
            }
            case Way::kMapWhole: {
                crc = libdeflate_crc32(crc, map_ + pos, n);
                if (!WriteAll(target, map_ + pos, n)) return false;
                // Pages behind the copy are given back, so that the mapping does not grow
                // to the whole archive.
                off_t done = (pos + static_cast<off_t>(n)) & ~(kPage - 1);
                if (done - dropped_ >= 16 * kPage) {
                    ::madvise(map_ + dropped_, static_cast<std::size_t>(done - dropped_),
                              MADV_DONTNEED);
                    dropped_ = done;
                }
                return true;
            }
            case Way::kCopyRange:
                return CopyRange(archive_, pos, target, n);
            case Way::kMemberCopyRange:
            case Way::kRead:
                if (!ReadAt(archive_, window_, n, pos)) return false;
                crc = libdeflate_crc32(crc, window_, n);
                return true;
            case Way::kWrite:
                return WriteAll(target, window_, n);
            case Way::kPlainCopy:
                break;
        }
        return false;
    }

    // Maps the pages of [pos, pos + n) in place of the previous chunk's.
    const std::uint8_t* MapChunk(off_t pos, std::size_t n) {
        off_t base = pos & ~(kPage - 1);
        std::size_t length = static_cast<std::size_t>(pos - base) + n;
        int flags = MAP_SHARED | MAP_POPULATE | (map_ ? MAP_FIXED : 0);
        std::size_t span = std::max(length, map_length_);
        void* m = ::mmap(map_, span, PROT_READ, flags, archive_, base);
        if (m == MAP_FAILED) return nullptr;
        map_ = static_cast<std::uint8_t*>(m);
        map_length_ = span;
        return map_ + (pos - base);
    }

    Way way_;
    int archive_;
    off_t size_;
    std::uint8_t window_[kWindowSize]{};
    std::uint8_t* map_ = nullptr;
    std::size_t map_length_ = 0;
    off_t dropped_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: stored_copy_floor WAY ARCHIVE DIRECTORY [PIECES [aligned]]\nways:",
                   stderr);
        for (const WayName& w : kWays) std::fprintf(stderr, " %s", std::string(w.name).c_str());
        std::fputc('\n', stderr);
        return 2;
    }
    const WayName* chosen = std::find_if(std::begin(kWays), std::end(kWays),
                                         [&](const WayName& w) { return w.name == argv[1]; });
    if (chosen == std::end(kWays)) {
        std::fprintf(stderr, "unknown way %s\n", argv[1]);
        return 2;
    }
    int pieces = argc > 4 ? std::atoi(argv[4]) : 100;
    int archive = ::open(argv[2], O_RDONLY);
    struct stat sb {};
    if (archive < 0 || ::fstat(archive, &sb) != 0 || pieces < 1 || sb.st_size < pieces) {
        std::fprintf(stderr, "cannot read %s in %d pieces\n", argv[2], pieces);
        return 1;
    }
    auto copier = std::make_unique<Copier>(chosen->way, archive, sb.st_size);
    if (!copier->Start()) return 1;
    off_t per_piece = sb.st_size / pieces;
    if (argc > 5 && std::string_view(argv[5]) == "aligned") per_piece &= ~(kPage - 1);
    std::uint32_t folded = 0;
    for (int i = 0; i < pieces; ++i) {
        std::string name = std::string(argv[3]) + "/PIECE" + std::to_string(i);
        int target = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        off_t pos = i * per_piece;
        off_t length = i + 1 == pieces ? sb.st_size - pos : per_piece;
        std::uint32_t crc = 0;
        if (target < 0 || !copier->Piece(pos, length, target, crc) || ::close(target) != 0) {
            std::fprintf(stderr, "%s: failed\n", name.c_str());
            return 1;
        }
        folded = folded * 31 + crc;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("crc=%08x maxrss_kb=%ld\n", static_cast<unsigned>(folded), usage.ru_maxrss);
    return 0;
}
