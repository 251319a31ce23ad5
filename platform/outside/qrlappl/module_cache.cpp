// The compiled-module cache file: read whole and checked (its digest, then every count and
// length), written through a temporary file renamed over it.
#include "platform/outside/qrlappl/module_cache.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "merok/bytes.h"
#include "merok/handle_table.h"
#include "zsi.h"

namespace merok::qrlappl {

namespace {

// Four characters without a terminating zero, so `sizeof kMagic` is exactly the 4 bytes written
// and compared.
constexpr char kMagic[4] = {'J', 'Z', 'S', 'C'};
// Raise this when the layout in EncodeModuleCache changes: DecodeModuleCache refuses other
// numbers, so older files are rebuilt instead of misread.
constexpr std::uint16_t kFormat = 1;
// 16 MiB for the whole file, digest included; the reader and the writer apply the same limit, so
// nothing is written that would be refused later.
constexpr std::size_t kMaxFile = 16u * 1024 * 1024;
constexpr std::size_t kMaxName = 31;
constexpr std::uint16_t kMaxModules = 4096;

// "/home/u/app.jor" gives "app.jor"; a path without a slash is returned whole.
std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}


// The file's bytes when it is a regular file of this user that nobody else may write; empty
// otherwise. A cache that others can change could make a run execute their code.
std::vector<std::uint8_t> ReadOwnFile(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link in the last path component, and O_NONBLOCK keeps the open
    // from hanging on a FIFO before the file type is known.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file examined is the one read even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) <= kMaxFile) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
            // An error or an early end leaves `at` short of the size, which the check below turns
            // into an empty result.
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // A file that changed size while read is not taken.
        char more;
        if (at != bytes.size() || ::read(fd, &more, 1) != 0) bytes.clear();
    }
    ::close(fd);
    return bytes;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// A module's record stream on its way through ZSISAVE or ZSILOAD, which reach it by a 32-bit
// stream value: its handle in the table below.
struct ModuleStream {
    // `bytes` collects the records when saving; `in` walks through them when loading.
    std::vector<std::uint8_t> bytes;
    ByteReader in;
    // Handed to the interpreter in both directions and overwritten by the next record; its size is
    // also the largest record data accepted.
    std::array<std::uint8_t, 4096> buffer{};
};

HandleTable<ModuleStream>& Streams() {
    static HandleTable<ModuleStream> streams;
    return streams;
}

// The callback for both directions: non-null out pointers mean loading, otherwise saving. When
// saving, type 0 only hands out the buffer to be filled, and a call with a real type appends what
// the buffer then holds. Type 5 with length 3 adds 2 + 2 + 3 = 7 bytes. Null tells the interpreter
// that there is no such stream, no further record or one that is too long.
void* StreamRecord(std::uint32_t stream, std::uint16_t type, std::uint16_t length, std::uint16_t* out_type,
                   std::uint16_t* out_length) {
    ModuleStream* s = Streams().Get(stream);
    if (!s) return nullptr;
    if (out_type && out_length) {  // loading: the next record
        try {
            *out_type = s->in.u16();
            *out_length = s->in.u16();
            if (*out_length > s->buffer.size()) return nullptr;
            const auto data = s->in.bytes(*out_length);
            std::copy(data.begin(), data.end(), s->buffer.begin());
            return s->buffer.data();
        } catch (const ByteRangeError&) {
            // Reached at the end of the stream as well as on a truncated record; the exception
            // must not travel through the interpreter's frames.
            return nullptr;
        }
    }
    if (type != 0) {
        if (length > s->buffer.size()) return nullptr;
        ByteWriter head;
        head.u16(type).u16(length);
        s->bytes.insert(s->bytes.end(), head.data().begin(), head.data().end());
        s->bytes.insert(s->bytes.end(), s->buffer.begin(), s->buffer.begin() + length);
    }
    return s->buffer.data();
}

}  // namespace

Digest CompilerDigest(std::uint32_t session, std::initializer_list<const void*> code) {
    // The session's empty immediate module, saved: its header carries the format's version.
    const ZSIMODULE empty = ZSIMODULEFIND(session, "Default");
    const std::vector<std::uint8_t> stream = empty ? SaveModuleStream(session, empty) : std::vector<std::uint8_t>{};
    std::string identities;
    for (const void* address : code) {
        Dl_info info{};
        struct stat st {};
        if (!address || !::dladdr(address, &info) || !info.dli_fname || ::stat(info.dli_fname, &st) != 0) {
            // A placeholder keeps one line per address, so an unresolved address still counts in
            // the digest and the later ones keep their positions.
            identities += "-\n";
            continue;
        }
        // Device, inode, size and modification time to the nanosecond: a library replaced by
        // another of equal size still gives a different line.
        identities += std::string(info.dli_fname) + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) +
                      " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return DigestOf({"interpreter", std::to_string(ZSIVERSION(session)),
                     std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()), identities});
}

std::vector<std::uint8_t> SaveModuleStream(std::uint32_t session, std::uint32_t module) {
    const std::uint32_t handle = Streams().Add(std::make_unique<ModuleStream>());
    const ZSISTATUS status = ZSISAVE(session, module, &StreamRecord, handle);
    // Removed whatever the status, so the table keeps no stream after a failed save; the records
    // gathered until then are dropped with it.
    std::unique_ptr<ModuleStream> s = Streams().Remove(handle);
    return status == ZSI_S_OK ? std::move(s->bytes) : std::vector<std::uint8_t>{};
}

std::uint16_t LoadModuleStream(std::uint32_t session, const std::vector<std::uint8_t>& stream,
                               std::uint32_t* module) {
    auto s = std::make_unique<ModuleStream>();
    s->in = ByteReader(stream);
    const std::uint32_t handle = Streams().Add(std::move(s));
    const ZSISTATUS status = ZSILOAD(session, &StreamRecord, handle, 0, 0, module);
    Streams().Remove(handle);
    return status;
}

Digest Sha256Of(std::span<const std::uint8_t> bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), bytes.data());
    Digest d;
    sha256_digest(&ctx, d.size(), d.data());
    return d;
}

Digest DigestOf(std::initializer_list<std::string_view> parts) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    for (std::string_view part : parts) {
        // The length goes in as 64 bits before the part: {"ab", "c"} hashes 2, ab, 1, c while
        // {"a", "bc"} hashes 1, a, 2, bc.
        ByteWriter length;
        length.u64(part.size());
        const std::vector<std::uint8_t> bytes = length.take();
        sha256_update(&ctx, bytes.size(), bytes.data());
        sha256_update(&ctx, part.size(), reinterpret_cast<const std::uint8_t*>(part.data()));
    }
    Digest d;
    sha256_digest(&ctx, d.size(), d.data());
    return d;
}

std::string ModuleCachePath(const std::string& application_path) {
    return application_path + ".zsc";
}

bool ModuleCacheAllowed(const std::string& application_path, bool locked) {
    // AT_EACCESS asks for the effective user, the same identity ReadOwnFile compares the cache's
    // owner with. A missing application file gives false too.
    return !locked && ::faccessat(AT_FDCWD, application_path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<std::vector<CachedModule>> DecodeModuleCache(std::span<const std::uint8_t> bytes,
                                                          const std::string& application_name,
                                                          const Digest& compiler) {
    if (bytes.size() < Digest{}.size() || bytes.size() > kMaxFile) return std::nullopt;
    // The last 32 bytes are the digest of all before them: in a file of 132 bytes the body is the
    // first 100. An empty input has already been refused, so the subtraction cannot wrap.
    const std::size_t body = bytes.size() - Digest{}.size();
    Digest stored;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(body), bytes.end(), stored.begin());
    if (Sha256Of(bytes.first(body)) != stored) return std::nullopt;
    std::vector<CachedModule> modules;
    try {
        ByteReader in(bytes.first(body));
        if (in.str(sizeof kMagic) != std::string(kMagic, sizeof kMagic) || in.u16() != kFormat) return std::nullopt;
        if (in.pstr16() != application_name) return std::nullopt;
        Digest compiler_read;
        const auto c = in.bytes(compiler_read.size());
        std::copy(c.begin(), c.end(), compiler_read.begin());
        if (compiler_read != compiler) return std::nullopt;
        const std::uint16_t count = in.u16();
        if (count > kMaxModules) return std::nullopt;
        for (std::uint16_t i = 0; i < count; ++i) {
            CachedModule m;
            m.name = in.pstr16();
            if (m.name.empty() || m.name.size() > kMaxName) return std::nullopt;
            const auto k = in.bytes(m.key.size());
            std::copy(k.begin(), k.end(), m.key.begin());
            // The length comes from the file; one that runs past the body ends in ByteRangeError
            // and refuses the whole cache, including the modules already read.
            const auto stream = in.bytes(in.u32());
            m.stream.assign(stream.begin(), stream.end());
            modules.push_back(std::move(m));
        }
        if (!in.at_end()) return std::nullopt;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
    return modules;
}

// Must write the fields in the order DecodeModuleCache reads them. A valid result is never empty,
// so empty can stand for failure.
std::vector<std::uint8_t> EncodeModuleCache(const std::string& application_name, const Digest& compiler,
                                            const std::vector<CachedModule>& modules) {
    if (modules.size() > kMaxModules) return {};
    ByteWriter out;
    out.str(std::string_view(kMagic, sizeof kMagic)).u16(kFormat);
    out.pstr16(application_name);
    out.bytes(compiler);
    out.u16(static_cast<std::uint16_t>(modules.size()));
    for (const CachedModule& m : modules) {
        if (m.name.empty() || m.name.size() > kMaxName) return {};
        out.pstr16(m.name).bytes(m.key);
        // A stream too long for 32 bits would also exceed kMaxFile, so the check after the loop
        // refuses it before a shortened length can get out.
        out.u32(static_cast<std::uint32_t>(m.stream.size())).bytes(m.stream);
    }
    std::vector<std::uint8_t> bytes = out.take();
    if (bytes.size() + Digest{}.size() > kMaxFile) return {};
    const Digest digest = Sha256Of(bytes);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    return bytes;
}

ModuleCache::ModuleCache(const std::string& application_path, bool allowed, const Digest& compiler)
    : path_(ModuleCachePath(application_path)),
      application_name_(BaseName(application_path)),
      allowed_(allowed),
      compiler_(compiler) {
    if (!allowed_) return;
    // An unreadable file comes back empty, which is shorter than a digest, so it is refused like a
    // damaged one and `read_` stays empty.
    if (auto modules = DecodeModuleCache(ReadOwnFile(path_), application_name_, compiler_))
        read_ = std::move(*modules);
}

const std::vector<std::uint8_t>* ModuleCache::Find(const std::string& name, const Digest& key) const {
    // Both must match: a module whose source changed has another key and is not found. The pointer
    // leads into `read_`, which is filled only by the constructor, so Keep and Save leave it
    // valid.
    for (const CachedModule& e : read_)
        if (e.name == name && e.key == key) return &e.stream;
    return nullptr;
}

// Call it for every module still in use, found ones included: Save writes only what was kept, so a
// module left out here disappears from the file.
void ModuleCache::Keep(const std::string& name, const Digest& key, std::vector<std::uint8_t> stream,
                       bool fresh) {
    if (fresh) changed_ = true;
    kept_.push_back({name, key, std::move(stream)});
}

bool ModuleCache::Save() {
    if (!allowed_) return false;
    // Modules that are no longer in the application leave the cache too.
    if (!changed_ && kept_.size() == read_.size()) return false;
    const std::vector<std::uint8_t> bytes = EncodeModuleCache(application_name_, compiler_, kept_);
    if (bytes.empty()) return false;

    // Beside the cache, so that the rename stays within one file system and replaces the old file
    // in one step; a reader sees the old cache or the new one, never a part.
    std::string temporary = path_ + ".XXXXXX";
    // Fills in the X characters in place and creates the file with mode 0600, which passes the
    // permission check in ReadOwnFile.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Not synced: a cache cut short by a crash fails its digest and is written again.
    const bool written = WriteAll(fd, bytes);
    // Closed before the rename and its result checked, since some file systems report a failed
    // write only here.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace merok::qrlappl
