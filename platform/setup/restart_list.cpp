/*
 * Keeps an append-only list of file replacements that wait for the next start, then carries them
 * out. AppendRestartEntry adds one checked record at a time; ScheduleRestart notes the directory
 * in the profile file; RunScheduledRestart later reads that note and hands the directory to
 * ApplyRestartList. Names and destinations pass the same two checks when written and when read
 * back, so a list edited on disk gains no extra reach. What fails is written back to the list, and
 * the profile entry stays until a run ends with no failures.
 */
#include "platform/setup/restart_list.h"

#include <array>

#include "merok/bytes.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/profile.h"
#include "platform/setup/setup_toolkit.h"

namespace merok::setup {

namespace dos = merok::kernel::dos;

namespace {

constexpr char kMagic[] = "MRST";
constexpr std::uint16_t kVersion = 1;
// Four magic bytes plus the two-byte version. It must equal the length of Header(), because
// AppendRestartEntry compares exactly this many bytes with it and would refuse every existing list
// otherwise.
constexpr std::size_t kHeaderSize = 6;
constexpr const char* kProfileFile = "WIN.INI";
constexpr const char* kProfileSection = "Merok Setup";
constexpr const char* kProfileKey = "RestartDirectory";

// Closes the file on every return path. Zero means nothing was opened, so a failed Open that
// leaves it at zero closes nothing. Hand it on by reference: a copy would close the same handle a
// second time.
class Handle {
public:
    ~Handle() {
        if (h_) dos::Close(h_);
    }
    std::uint16_t* out() { return &h_; }
    std::uint16_t get() const { return h_; }

private:
    std::uint16_t h_ = 0;
};

// Joins without adding a separator, so dir must already end with a backslash: "D:\SETUP\" gives
// "D:\SETUP\_mssetup.lst".
std::string ListPath(std::string_view dir) {
    return std::string(dir) + kRestartListName;
}

// A name that stays inside the restart directory: relative, no drive, no "." or "..".
bool ContainedName(std::string_view name) {
    // The 0xFFFF limit lets Record store the length in 16 bits without loss. A colon is refused
    // anywhere, not only after a drive letter.
    if (name.empty() || name.size() > 0xFFFF || name.front() == '\\' || name.front() == '/' ||
        name.find(':') != std::string_view::npos)
        return false;
    for (;;) {
        std::size_t at = name.find_first_of("\\/");
        std::string_view part = name.substr(0, at);
        // "sub\a.dll" passes as "sub", then "a.dll". A doubled or trailing separator leaves an
        // empty part and is refused here.
        if (part.empty() || part == "." || part == "..") return false;
        if (at == std::string_view::npos) return true;
        name.remove_prefix(at + 1);
    }
}

bool FullPath(std::string_view path) {
    // The length test comes first because it protects the indexing. "C:\" alone has three
    // characters and fails, since a destination must name something below the root.
    return path.size() > 3 && path.size() <= 0xFFFF && path[1] == ':' && path[2] == '\\';
}

bool WriteAll(std::uint16_t h, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    // DOS can report success for a short write when the disk is full, so the count is compared
    // too.
    return dos::Write(h, bytes.data(), bytes.size(), done) == dos::kOk && done == bytes.size();
}

std::vector<std::uint8_t> Header() {
    merok::ByteWriter w;
    w.str(std::string_view(kMagic, 4)).u16(kVersion);
    return w.take();
}

// Callers check both texts first, which keeps the 16-bit casts exact. "A.DLL" with "C:\A.DLL"
// takes 2 + 5 + 2 + 8 = 17 bytes.
std::vector<std::uint8_t> Record(std::string_view name, std::string_view destination) {
    merok::ByteWriter w;
    w.u16(static_cast<std::uint16_t>(name.size())).str(name);
    w.u16(static_cast<std::uint16_t>(destination.size())).str(destination);
    return w.take();
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
    Handle h;
    dos::OpenMode mode;
    mode.share = dos::Share::kDenyWrite;
    if (dos::Open(path, mode, *h.out()) != dos::kOk) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 4096> block;
    for (;;) {
        std::size_t got = 0;
        if (dos::Read(h.get(), block.data(), block.size(), got) != dos::kOk) return std::nullopt;
        // A read of zero bytes is the end of the file. An empty file thus gives an empty vector,
        // while a failed open or read gives nullopt and drops what was gathered.
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
    }
}

bool SameContents(const std::string& a, const std::string& b) {
    auto x = ReadWhole(a), y = ReadWhole(b);
    // Two unreadable files do not count as equal; both reads must succeed.
    return x && y && *x == *y;
}

bool WriteList(std::string_view dir, const std::vector<RestartRecord>& records) {
    Handle h;
    dos::OpenMode mode;
    mode.access = dos::Access::kWrite;
    mode.share = dos::Share::kDenyAll;
    mode.create = true;
    if (dos::Open(ListPath(dir), mode, *h.out()) != dos::kOk) return false;
    if (!WriteAll(h.get(), Header())) return false;
    for (const RestartRecord& r : records)
        if (!WriteAll(h.get(), Record(r.name, r.destination))) return false;
    return true;
}

}  // namespace

RestartAppend AppendRestartEntry(std::string_view restart_dir, std::string_view name,
                                 std::string_view destination) {
    if (!ContainedName(name) || !FullPath(destination)) return RestartAppend::kBadEntry;
    std::string path = ListPath(restart_dir);
    Handle h;
    dos::OpenMode mode;
    mode.access = dos::Access::kReadWrite;
    mode.share = dos::Share::kDenyAll;
    bool fresh = false;
    std::uint16_t err = dos::Open(path, mode, *h.out());
    if (err == dos::kFileNotFound) {
        // Creation is tried only after "not found", so an existing list is never opened with the
        // create flags and keeps its records.
        mode.create = true;
        mode.create_new = true;
        err = dos::Open(path, mode, *h.out());
        fresh = true;
    }
    if (err != dos::kOk) return RestartAppend::kOpenFailed;
    if (fresh) {
        if (!WriteAll(h.get(), Header())) return RestartAppend::kWriteFailed;
    } else {
        // Only a list of ours is added to.
        std::array<std::uint8_t, kHeaderSize> head{};
        std::size_t got = 0;
        // A short or different header is reported as kOpenFailed, before anything is written.
        if (dos::Read(h.get(), head.data(), head.size(), got) != dos::kOk || got != head.size() ||
            std::vector<std::uint8_t>(head.begin(), head.end()) != Header())
            return RestartAppend::kOpenFailed;
    }
    std::uint64_t pos = 0;
    // Origin 2 is the end of the file. After the header check the position is just 6, and writing
    // there would overwrite the first record.
    if (dos::Seek(h.get(), 0, 2, pos) != dos::kOk) return RestartAppend::kSeekFailed;
    return WriteAll(h.get(), Record(name, destination)) ? RestartAppend::kOk
                                                        : RestartAppend::kWriteFailed;
}

std::optional<std::vector<RestartRecord>> ReadRestartList(std::string_view restart_dir) {
    auto bytes = ReadWhole(ListPath(restart_dir));
    if (!bytes) return std::nullopt;
    try {
        merok::ByteReader r(*bytes);
        // A list with only a header is valid and gives an empty vector, which differs from
        // nullopt.
        if (r.str(4) != std::string_view(kMagic, 4) || r.u16() != kVersion) return std::nullopt;
        std::vector<RestartRecord> records;
        while (!r.at_end()) {
            RestartRecord rec;
            rec.name = r.pstr16();
            rec.destination = r.pstr16();
            // One bad record rejects the whole list, as does a record cut short, which raises
            // ByteRangeError. Nothing is then copied from a half-believed list.
            if (!ContainedName(rec.name) || !FullPath(rec.destination)) return std::nullopt;
            records.push_back(std::move(rec));
        }
        return records;
    } catch (const merok::ByteRangeError&) {
        return std::nullopt;
    }
}

RestartOutcome ApplyRestartList(std::string_view restart_dir) {
    RestartOutcome outcome;
    auto records = ReadRestartList(restart_dir);
    // Without a readable list the outcome has no failures, so RunScheduledRestart also clears the
    // schedule.
    if (!records) return outcome;
    for (RestartRecord& rec : *records) {
        std::string waiting = std::string(restart_dir) + rec.name;
        // The order matters: the waiting file is deleted only after the destination has been read
        // back and matches. If the deletion itself fails, the record counts as failed and is tried
        // again.
        bool ok = FCOPYONEFILE(waiting.c_str(), rec.destination.c_str(), 0, 0) &&
                  SameContents(waiting, rec.destination) && dos::DeleteFile(waiting) == dos::kOk;
        if (ok)
            ++outcome.applied;
        else
            outcome.failed.push_back(std::move(rec));
    }
    if (outcome.failed.empty())
        dos::DeleteFile(ListPath(restart_dir));
    else
        WriteList(restart_dir, outcome.failed);
    return outcome;
}

bool ScheduleRestart(std::string_view restart_dir) {
    // An empty directory would read back with length zero, which the readers below take as no
    // schedule.
    if (restart_dir.empty()) return false;
    return merok::kernel::WritePrivateProfileString(kProfileSection, kProfileKey,
                                                    std::string(restart_dir).c_str(), kProfileFile);
}

bool RestartScheduled() {
    char dir[256];
    return merok::kernel::GetPrivateProfileString(kProfileSection, kProfileKey, "", dir, sizeof dir,
                                                  kProfileFile) > 0;
}

std::optional<RestartOutcome> RunScheduledRestart() {
    char dir[256];
    if (merok::kernel::GetPrivateProfileString(kProfileSection, kProfileKey, "", dir, sizeof dir,
                                               kProfileFile) <= 0)
        return std::nullopt;
    RestartOutcome outcome = ApplyRestartList(dir);
    // The key is kept while records remain, so the next start tries them again. The null value
    // removes it, as in the Windows profile call.
    if (outcome.failed.empty())
        merok::kernel::WritePrivateProfileString(kProfileSection, kProfileKey, nullptr,
                                                 kProfileFile);
    return outcome;
}

}  // namespace merok::setup
