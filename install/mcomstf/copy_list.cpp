/*
 * Keeps the list of files to copy as a doubly linked chain threaded through the entries
 * themselves, and answers questions about it: paths, copy status, cost and free space. The list,
 * its totals, the directory names and the cluster sizes live in the shared state behind Lib(), so
 * the functions here work on one list. The exported section functions look up a section and pass
 * its entries to AddToCopyList or RemoveFromCopyList, which keep the count, the section marks and
 * the running totals in step. ComputeCopyStatus then probes an existing destination once per entry
 * and keeps the result, which LCBGETCOPYLISTCOST turns into bytes per drive.
 */
#include "install/mcomstf/copy_list.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>

#include "install/mcomstf/inf_fields.h"
#include "install/mcomstf/library.h"
#include "install/mcomstf/text_format.h"
#include "mcomstf.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"
#include "platform/setup/setup_toolkit.h"

namespace merok::mcomstf {

namespace dos = merok::kernel::dos;
namespace setup = merok::setup;

namespace {

constexpr std::int16_t kVersionBuffer = 50, kDateBuffer = 50;
constexpr std::int16_t kNumberItem = 32;
// The first day a FAT date can hold, in the same ten-character form that DateOfFile returns,
// because OlderWrites compares the two as text.
constexpr const char* kUnwrittenDate = "1980-01-01";

// The drive's cluster size as the file system gives its allocation unit; 0 for a drive that
// is not mapped.
std::int32_t AskClusterSize(int drive) {
    if (!dos::IsDriveMapped(drive)) return 0;
    // Drive numbers start at 1 for A, so drive 3 gives "C:\".
    std::string root = {static_cast<char>('A' + drive - 1), ':', '\\'};
    dos::HostPath hp;
    struct statvfs vfs;
    if (dos::Resolve(root, hp) != dos::kOk || ::statvfs(hp.host.c_str(), &vfs) != 0) return 0;
    // Capping at 65536 keeps an unusually large allocation unit within the signed 32-bit result.
    return static_cast<std::int32_t>(std::min<unsigned long>(vfs.f_frsize, 0x10000));
}

// Asks the file system only while the slot holds kClusterSizeUnknown and then stores the answer.
// AddShare needs that stability: a share is taken out with the same rounding it was put in with.
std::int32_t ClusterSize(int drive) {
    if (drive < 1 || drive > kDriveCount) return 0;
    std::int32_t& size = Lib().cluster_sizes[static_cast<std::size_t>(drive - 1)];
    if (size == kClusterSizeUnknown) size = AskClusterSize(drive);
    return size;
}

// What an entry adds to the totals while it is in the list.
void AddShare(const FileDescriptionEntry& e, int sign) {
    // Entries without COPY are linked in the list but add neither time nor bytes. Copy flag, size,
    // time and dest_dir must therefore be the same when a share is subtracted as when it was
    // added.
    if (e.copy != 1) return;
    CopyList& list = Lib().copy_list;
    // Subtracting by adding 0u minus the time relies on unsigned wrap-around, which brings the
    // total back exactly.
    list.total_time += sign > 0 ? e.time_to_copy : 0u - e.time_to_copy;
    int drive = e.dest_dir ? DriveOf(*e.dest_dir) : 0;
    if (!drive) return;
    std::int32_t rounded = ClusterRound(drive, static_cast<std::int32_t>(e.size));
    std::int32_t& total = list.drive_totals[static_cast<std::size_t>(drive - 1)];
    // Summing as unsigned avoids signed overflow, which is undefined. Adding a share and later
    // taking it out restores the old total even if it wrapped in between.
    total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) +
                                      static_cast<std::uint32_t>(sign > 0 ? rounded : -rounded));
}

// AddShare reads the drive from dest_dir, so a share must be subtracted before this call clears
// the pointer.
void ReleaseDirectories(FileDescriptionEntry& e) {
    InfModel& model = Lib().model;
    model.source_dirs.Release(e.source_dir);
    model.dest_dirs.Release(e.dest_dir);
    e.source_dir = e.dest_dir = nullptr;
}

// Overwrites both pointers without releasing what they held, so an entry already in the list must
// go through ReleaseDirectories first. Either both names are held afterwards or neither is.
bool InternDirectories(FileDescriptionEntry& e, const char* source, const char* destination) {
    InfModel& model = Lib().model;
    e.source_dir = model.source_dirs.Intern(source);
    e.dest_dir = model.dest_dirs.Intern(destination);
    if (e.source_dir && e.dest_dir) return true;
    ReleaseDirectories(e);
    return false;
}

// Entries without COPY go to the head; COPY entries in front of the first COPY entry of an
// equal or greater disk, else at the end.
void Link(FileDescriptionEntry& e) {
    CopyList& list = Lib().copy_list;
    FileDescriptionEntry* before = list.head;
    FileDescriptionEntry* last = nullptr;
    // For an entry without COPY the search is skipped, so "before" stays the head and "last" stays
    // null. COPY entries thus keep ascending disk order: with disks 1, 2, 3 in the list, another
    // entry for disk 2 lands between 1 and the existing 2. Among equal disks the latest added
    // comes first.
    if (e.copy == 1) {
        for (; before; last = before, before = before->next_copy)
            if (before->copy == 1 && before->disk_id >= e.disk_id) break;
    }
    e.next_copy = before;
    // When the search ran off the end there is no successor to take prev_copy from, so "last"
    // supplies the tail. On an empty list both are null and the entry becomes the head.
    e.prev_copy = before ? before->prev_copy : last;
    if (e.prev_copy)
        e.prev_copy->next_copy = &e;
    else
        list.head = &e;
    if (before) before->prev_copy = &e;
}

// Touches the chain only; count, section marks, shares and directories are the caller's work. The
// links are cleared so that the entry keeps no pointer to its former neighbours.
void Unlink(FileDescriptionEntry& e) {
    CopyList& list = Lib().copy_list;
    if (e.prev_copy)
        e.prev_copy->next_copy = e.next_copy;
    else
        list.head = e.next_copy;
    if (e.next_copy) e.next_copy->prev_copy = e.prev_copy;
    e.next_copy = e.prev_copy = nullptr;
}

// Lower-cases the path; false (and no path) when it does not fit size - 1 bytes.
bool FinishPath(std::string& path, std::size_t size) {
    merok::kernel::AnsiLowerBuff(path.data(), path.size());
    if (path.size() + 1 <= size) return true;
    path.clear();
    return false;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view TrimBackslashes(std::string_view s, bool front, bool back) {
    while (front && !s.empty() && s.front() == '\\') s.remove_prefix(1);
    while (back && !s.empty() && s.back() == '\\') s.remove_suffix(1);
    return s;
}

// Entry's version above the existing file's, compared as a sequence, major number first.
bool NewerVersion(const FileDescriptionEntry& e, const char* existing) {
    for (std::int16_t n = 1; n <= 4; ++n) {
        auto have = static_cast<std::uint32_t>(setup::LGETVERSIONNTHFIELD(existing, n));
        std::uint32_t want = e.version[static_cast<std::size_t>(n - 1)];
        if (want != have) return want > have;
    }
    return false;
}

// Keeps the first ten characters, the year-month-day part, and gives an empty string when no date
// can be had.
std::string DateOfFile(const std::string& path) {
    char date[kDateBuffer] = {};
    if (setup::CBGETDATEOFFILE(path.c_str(), date, kDateBuffer) <= 0) return {};
    return std::string(date).substr(0, 10);
}

// Three tests in order: with a reserved value of 2 or more in magnitude only the date counts, and
// it must equal kUnwrittenDate. Otherwise a version found in the file decides alone, and dates are
// compared only when the file has none.
bool OlderWrites(const FileDescriptionEntry& e, const std::string& path) {
    if (std::abs(e.reserved) >= 2) return DateOfFile(path) == kUnwrittenDate;
    char version[kVersionBuffer] = {};
    if (setup::CBGETVERSIONOFFILE(path.c_str(), version, kVersionBuffer) > 0)
        return NewerVersion(e, version);
    // Text comparison orders dates correctly as long as both are zero-padded year-month-day. An
    // entry without a date overwrites, and a dated entry also beats a file whose date came back
    // empty.
    return e.date.empty() || e.date > DateOfFile(path);
}

}  // namespace

// Looks at the first character only and gives 1 for A to 26 for Z in either case. 0 means no
// drive, and callers must check for it before using drive - 1 as an index.
int DriveOf(std::string_view path) {
    if (path.empty()) return 0;
    auto c = static_cast<unsigned char>(
        merok::kernel::AnsiUpperChar(static_cast<std::uint8_t>(path.front())));
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

std::int32_t ClusterRound(int drive, std::int32_t bytes) {
    if (bytes == 0) return 0;
    std::int64_t k = ClusterSize(drive);
    // With no known cluster size the byte count is used unrounded.
    if (k == 0) return bytes;
    // Rounds the magnitude and puts the sign back, in 64 bits so that negating the lowest 32-bit
    // value cannot overflow. With 4096-byte clusters 5000 becomes 8192, -5000 becomes -8192, and
    // 8192 stays.
    std::int64_t n = bytes < 0 ? -static_cast<std::int64_t>(bytes) : bytes;
    // Up to a multiple: an exact multiple stays as it is.
    std::int64_t rounded = (n + k - 1) / k * k;
    rounded = std::min<std::int64_t>(rounded, 0x7FFFFFFF);
    return static_cast<std::int32_t>(bytes < 0 ? -rounded : rounded);
}

// Adds an entry or, if it is already listed, gives it new directories without moving it in the
// chain. Null or invalid directories are refused before anything changes, so a listed entry then
// keeps its old place and directories.
bool AddToCopyList(FileDescriptionEntry& e, const char* source, const char* destination) {
    if (!source || !destination || !setup::FVALIDFATDIR(source) ||
        !setup::FVALIDFATDIR(destination))
        return false;
    // The cached status was worked out for the old destination and must be computed again for the
    // new one.
    e.status_computed = 0;
    e.copy_status = 0;
    CopyList& list = Lib().copy_list;
    if (e.in_copy_list) {
        // The old share has to come off while dest_dir still names the old drive; the new one is
        // added after interning, when dest_dir names the new drive.
        AddShare(e, -1);
        ReleaseDirectories(e);
        if (!InternDirectories(e, source, destination)) {
            // Taken out: its share is already gone.
            e.in_copy_list = 0;
            --list.count;
            // The section stays selected as long as one of its entries is listed. Testing the
            // count first keeps it from dropping below zero.
            if (e.section && e.section->copy_list_count && --e.section->copy_list_count == 0)
                e.section->selected = 0;
            Unlink(e);
            return false;
        }
        AddShare(e, 1);
        return true;
    }
    // The count stops at 65535 entries. It is tested before interning, so a full list takes no
    // directory references.
    if (list.count == 0xFFFF || !InternDirectories(e, source, destination)) return false;
    Link(e);
    ++list.count;
    e.in_copy_list = 1;
    if (e.section) {
        e.section->selected = 1;
        ++e.section->copy_list_count;
    }
    AddShare(e, 1);
    return true;
}

// Does nothing for an entry that is not listed, so removing twice is harmless to the count and
// totals.
void RemoveFromCopyList(FileDescriptionEntry& e) {
    CopyList& list = Lib().copy_list;
    if (!list.head || !e.in_copy_list) return;
    --list.count;
    e.in_copy_list = 0;
    if (e.section && e.section->copy_list_count && --e.section->copy_list_count == 0)
        e.section->selected = 0;
    // Must come before ReleaseDirectories, which clears the dest_dir that gives the share its
    // drive.
    AddShare(e, -1);
    ReleaseDirectories(e);
    Unlink(e);
}

void ResetCopyList() {
    Library& lib = Lib();
    CopyList& list = lib.copy_list;
    for (FileDescriptionEntry* e = list.head; e;) {
        // The successor is read first because the entry's links are cleared below.
        FileDescriptionEntry* next = e->next_copy;
        e->in_copy_list = 0;
        e->status_computed = 0;
        e->copy_status = 0;
        ReleaseDirectories(*e);
        e->next_copy = e->prev_copy = nullptr;
        e = next;
    }
    list.head = nullptr;
    list.count = 0;
    // Totals are zeroed as a whole, so no entry's share is subtracted in the loop above.
    list.total_time = 0;
    list.drive_totals.fill(0);
    for (auto& s : lib.model.sections) {
        s->selected = 0;
        s->copy_list_count = 0;
    }
}

bool DestinationPath(const FileDescriptionEntry& e, std::string& path, std::size_t size) {
    std::string_view name = e.file_name;
    // ROOT wins over RENAME, and RENAME over APPEND. With ROOT the subdirectory part is dropped,
    // so "sub\a.dll" lands as "a.dll" directly in the destination directory.
    if (e.root == 1) {
        std::size_t slash = name.rfind('\\');
        if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    } else if (!e.rename.empty()) {
        name = e.rename;
    } else if (!e.append.empty()) {
        name = e.append;
    }
    // The entry's own destination takes precedence over the directory given when it was added to
    // the list.
    std::string dir = !e.destination.empty() ? e.destination
                      : e.dest_dir           ? *e.dest_dir
                                             : std::string();
    path = dir;
    if (path.empty() || path.back() != '\\') path += '\\';
    path += TrimBackslashes(name, true, false);
    return FinishPath(path, size);
}

bool SourcePath(const FileDescriptionEntry& e, bool tag_file, std::string& path, std::size_t size) {
    const SourceMediaEntry* media = Lib().model.FindMedia(e.disk_id);
    std::string_view dir = e.source_dir ? std::string_view(*e.source_dir) : std::string_view();
    std::string_view media_path = media ? std::string_view(media->path) : std::string_view();
    std::string_view name =
        tag_file ? (media ? std::string_view(media->tag_file) : "") : std::string_view(e.file_name);
    // Each part is stripped of its outer backslashes and joined with exactly one. Directory "A:\",
    // media path "\disk1\" and file "X.DLL" give "a:\disk1\x.dll". An empty media path adds no
    // separator of its own.
    path = std::string(TrimBackslashes(dir, false, true)) + '\\';
    media_path = TrimBackslashes(media_path, true, true);
    if (!media_path.empty()) path += std::string(media_path) + '\\';
    path += TrimBackslashes(name, true, false);
    return FinishPath(path, size);
}

// The result is kept until AddToCopyList or ResetCopyList clears status_computed, so later changes
// to the file on disk do not show in it.
std::uint16_t ComputeCopyStatus(FileDescriptionEntry& e) {
    if (e.status_computed) return e.copy_status;
    std::uint16_t status = 0;
    auto bit = [&](bool on, std::uint16_t b) {
        if (on) status |= b;
    };
    bit(e.vital == 1, kStatusVital);
    bit(e.copy == 1, kStatusCopy);
    bit(e.root == 1, kStatusRoot);
    bit(e.decompress == 1, kStatusDecompress);
    bit(e.set_timestamp == 1, kStatusSetTimeStamp);
    bit(e.read_only == 1, kStatusReadOnly);
    // A single space, not an empty string, stands for no backup; LCBGETCOPYLISTCOST tests for the
    // same value.
    bit(e.backup != " ", kStatusBackup);
    bit(e.remove == 1, kStatusRemove);
    bit(!e.append.empty(), kStatusAppend);
    std::string path;
    DestinationPath(e, path);
    if (!setup::FDOESFILEEXIST(path.c_str(), 0)) {
        // The write bit says only that the destination permits writing. It is set even for entries
        // without COPY, so a caller must check the copy flag too.
        status |= kStatusWrite;
    } else {
        status |= kStatusExists;
        bool write = false;
        switch (e.overwrite) {
            case kOverwriteAlways:
                write = true;
                break;
            case kOverwriteUnprotected:
                write = setup::FISFILEWRITABLE(path.c_str()) != 0;
                if (!write) status |= kStatusNotWritable;
                break;
            case kOverwriteOlder:
                write = OlderWrites(e, path);
                if (!write) status |= kStatusNotOlder;
                break;
            default:
                break;
        }
        if (write) status |= kStatusWrite;
    }
    e.copy_status = status;
    e.status_computed = 1;
    return status;
}

std::string FirstListItem(const char* symbol) {
    if (!symbol || !*symbol) return {};
    std::string item(kScratchSize, '\0');
    if (setup::CBGETLISTITEM(symbol, 1, item.data(), static_cast<std::int16_t>(kScratchSize)) <= 0)
        return {};
    // Cuts the buffer at its first NUL so that the string's length is that of the text.
    item.resize(item.find('\0'));
    return item;
}

// List position is drive number: item 3 is the extra bytes for C. Items that are missing count as
// 0.
std::array<std::int32_t, kDriveCount> ExtraSpace(const char* symbol) {
    std::array<std::int32_t, kDriveCount> extra{};
    if (!symbol || !*symbol) return extra;
    for (int d = 1; d <= kDriveCount; ++d) {
        char item[kNumberItem] = {};
        if (setup::CBGETLISTITEM(symbol, static_cast<std::int16_t>(d), item, kNumberItem) > 0)
            extra[static_cast<std::size_t>(d - 1)] =
                static_cast<std::int32_t>(std::strtol(item, nullptr, 10));
    }
    return extra;
}

// Writes one item per drive, zeros included, so that an item's position gives its drive, as in
// ExtraSpace. The result is the sum of the positive shortfalls, capped at the largest 32-bit
// value.
std::int32_t WriteCosts(const std::array<std::int32_t, kDriveCount>& cost,
                        const std::array<std::int32_t, kDriveCount>& required,
                        const char* cost_symbol, const char* shortfall_symbol) {
    bool has_cost = cost_symbol && *cost_symbol,
         has_shortfall = shortfall_symbol && *shortfall_symbol;
    if (has_cost) setup::FREMOVESYMBOL(cost_symbol);
    if (has_shortfall) setup::FREMOVESYMBOL(shortfall_symbol);
    std::int64_t total = 0;
    for (int d = 1; d <= kDriveCount; ++d) {
        std::size_t i = static_cast<std::size_t>(d - 1);
        // Free space is asked only for drives that need some. Needing 5000000 with 3000000 free
        // gives 2000000, which joins the total; needing 1000000 gives -2000000, which is listed
        // but does not offset another drive's shortfall.
        std::int64_t shortfall =
            required[i] > 0
                ? std::int64_t{required[i]} - setup::LCBFREEDRIVE(static_cast<std::int16_t>(d))
                : 0;
        if (shortfall > 0) total += shortfall;
        if (has_cost) setup::FADDLISTITEM(cost_symbol, FormatText("%ld", {cost[i]}).c_str());
        if (has_shortfall)
            setup::FADDLISTITEM(shortfall_symbol,
                                FormatText("%ld", {static_cast<std::int32_t>(shortfall)}).c_str());
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, 0x7FFFFFFF));
}

}  // namespace merok::mcomstf

namespace mc = merok::mcomstf;

namespace {

mc::InfSection* FindSection(const char* name) {
    return name ? mc::Lib().model.FindSection(name) : nullptr;
}

// Without the cap a count such as 40000 would turn negative in 16 bits; here it becomes 32767.
std::int16_t Count16(std::uint32_t n) {
    return static_cast<std::int16_t>(std::min<std::uint32_t>(n, 0x7FFF));
}

}  // namespace

extern "C" {

// Returns the number of entries handled in the named section itself, not in its partners, or 0 on
// failure. Entries added before a failure stay in the list.
int16_t FADDSECTIONFILESTOCOPYLIST(const char* section_name, const char* source,
                                   const char* destination) {
    mc::InfSection* section = FindSection(section_name);
    if (!section) return 0;
    std::uint32_t added = 0;
    bool failed = false;
    for (mc::FileDescriptionEntry* e = section->first_entry; e; e = e->next_in_section) {
        if (!mc::AddToCopyList(*e, source, destination)) {
            failed = true;
            break;
        }
        ++added;
    }
    std::int16_t result = failed ? 0 : Count16(added);
    mc::CopyList& list = mc::Lib().copy_list;
    // Partners are added through this same function, and the flag keeps those nested calls from
    // walking the chain again. The walk ends at a null partner or on coming back to the starting
    // section, so a ring of partners is visited once.
    if (!list.adding_partners && section->partner) {
        list.adding_partners = true;
        for (mc::InfSection* p = section->partner; p && p != section; p = p->partner)
            if (!FADDSECTIONFILESTOCOPYLIST(p->name.c_str(), source, destination)) {
                result = 0;
                break;
            }
        list.adding_partners = false;
    }
    return result;
}

int16_t FREMOVESECTIONFILESFROMCOPYLIST(const char* section_name) {
    mc::InfSection* section = FindSection(section_name);
    if (!section) return 0;
    std::uint32_t counted = 0;
    for (mc::FileDescriptionEntry* e = section->first_entry; e; e = e->next_in_section) {
        mc::RemoveFromCopyList(*e);
        // Counts every entry of the section, whether or not it was in the list.
        ++counted;
    }
    std::int16_t result = Count16(counted);
    mc::CopyList& list = mc::Lib().copy_list;
    // A flag separate from the one for adding guards the same kind of partner walk here.
    if (!list.removing_partners && section->partner) {
        list.removing_partners = true;
        for (mc::InfSection* p = section->partner; p && p != section; p = p->partner)
            if (!FREMOVESECTIONFILESFROMCOPYLIST(p->name.c_str())) {
                result = 0;
                break;
            }
        list.removing_partners = false;
    }
    return result;
}

// Takes the first entry whose key matches without regard to case. Entries without a key are passed
// over, so an empty key matches nothing, and partners are not followed.
int16_t FADDSECTIONKEYFILETOCOPYLIST(const char* section_name, const char* key, const char* source,
                                     const char* destination) {
    mc::InfSection* section = FindSection(section_name);
    if (!section || !key) return 0;
    for (mc::FileDescriptionEntry* e = section->first_entry; e; e = e->next_in_section)
        if (!e->key.empty() && merok::kernel::AnsiEqualNoCase(e->key, key))
            return mc::AddToCopyList(*e, source, destination) ? 1 : 0;
    return 0;
}

int16_t FREMOVESECTIONKEYFILEFROMCOPYLIST(const char* section_name, const char* key) {
    mc::InfSection* section = FindSection(section_name);
    if (!section || !key) return 0;
    for (mc::FileDescriptionEntry* e = section->first_entry; e; e = e->next_in_section)
        if (!e->key.empty() && merok::kernel::AnsiEqualNoCase(e->key, key)) {
            mc::RemoveFromCopyList(*e);
            return 1;
        }
    return 0;
}

int16_t RESETCOPYLIST(void) {
    mc::ResetCopyList();
    return 0;
}

// Writes the list in chain order. The first failed write ends the output, and what was written
// until then remains in the file.
int16_t FDUMPCOPYLISTTOFILE(const char* path) {
    if (!path || !*path) return 0;
    namespace dos = merok::kernel::dos;
    dos::OpenMode mode;
    mode.access = dos::Access::kWrite;
    mode.share = dos::Share::kDenyWrite;
    mode.create = true;
    std::uint16_t handle = 0;
    if (dos::Open(path, mode, handle) != dos::kOk) return 0;
    // A short write counts as a failure even when the call itself reports success.
    auto put = [&](const std::string& text) {
        std::size_t done = 0;
        return dos::Write(handle, text.data(), text.size(), done) == dos::kOk &&
               done == text.size();
    };
    bool ok = put("*** COPY LIST ***\r\n");
    std::int32_t number = 0;
    for (mc::FileDescriptionEntry* e = mc::Lib().copy_list.head; e && ok; e = e->next_copy) {
        std::string_view src = e->source_dir ? std::string_view(*e->source_dir) : "";
        std::string_view dst = e->dest_dir ? std::string_view(*e->dest_dir) : "";
        std::string_view section = e->section ? std::string_view(e->section->name) : "";
        ok = put(mc::FormatText(
            "\r\n=============================%05d\r\n\r\nszSrcDir = %s\r\nszDstDir = %s\r\n"
            "Section  = %s\r\n\r\nDID    = %d\r\nszFile = %s\r\n\r\n  Flag          Value\r\n"
            "----------------------------------\r\n",
            {++number, src, dst, section, static_cast<std::int32_t>(e->disk_id),
             std::string_view(e->file_name)},
            mc::kScratchSize - 1));
        for (std::int16_t pos = 0; pos < mc::kOptionCount && ok; ++pos) {
            // The same position selects both the field and its keyword, so the field numbers from
            // kFieldOptionBase must follow the order of FileOptions().
            std::string value =
                mc::FieldText(*e, static_cast<std::int16_t>(mc::kFieldOptionBase + pos));
            if (value.size() > 255) value.resize(255);
            ok = put(mc::FormatText(
                "  %-14s%s\r\n",
                {std::string_view(mc::FileOptions()[static_cast<std::size_t>(pos)].keyword),
                 std::string_view(value)},
                mc::kScratchSize - 1));
        }
    }
    if (ok) ok = put("\r\n*** END OF COPY LIST ***");
    // Closed even after a failed write, and a failing close also makes the result 0.
    if (dos::Close(handle) != dos::kOk) ok = false;
    return ok ? 1 : 0;
}

int32_t LCBGETCOPYLISTCOST(const char* extra_symbol, const char* cost_symbol,
                           const char* shortfall_symbol) {
    namespace setup = merok::setup;
    // The extra list is read before WriteCosts removes its symbols, so one symbol can serve as
    // both input and output.
    std::array<std::int32_t, mc::kDriveCount> cost = mc::ExtraSpace(extra_symbol);
    for (mc::FileDescriptionEntry* e = mc::Lib().copy_list.head; e; e = e->next_copy) {
        std::uint16_t status = mc::ComputeCopyStatus(*e);
        std::string path;
        mc::DestinationPath(*e, path);
        int drive = mc::DriveOf(path);
        // Also skips an entry whose path was too long, since DestinationPath leaves that path
        // empty.
        if (!drive) continue;
        std::int32_t delta = 0;
        auto existing = [&] {
            return mc::ClusterRound(drive, setup::LCBGETSIZEOFFILE(path.c_str()));
        };
        std::int32_t rounded = mc::ClusterRound(drive, static_cast<std::int32_t>(e->size));
        if (status & mc::kStatusExists) {
            if (e->copy == 1 && (status & mc::kStatusWrite)) {
                delta = rounded;
                // A replaced file gives its clusters back unless a backup or APPEND is set. With
                // 4096-byte clusters a 5000-byte file over a 3000-byte one costs 8192 - 4096 =
                // 4096, or the full 8192 with a backup.
                if (e->backup == " " && e->append.empty()) delta -= existing();
            } else if (e->remove == 1) {
                delta = -existing();
            }
        } else if (e->copy == 1) {
            delta = rounded;
        }
        std::int32_t& c = cost[static_cast<std::size_t>(drive - 1)];
        c = static_cast<std::int32_t>(static_cast<std::uint32_t>(c) +
                                      static_cast<std::uint32_t>(delta));
    }
    // The same array serves as the cost to list and as the space required, so a drive whose net
    // change is zero or negative has no shortfall.
    return mc::WriteCosts(cost, cost, cost_symbol, shortfall_symbol);
}

// Reads the running total kept by AddShare: rounded sizes of the COPY entries, with nothing
// deducted for files they replace and no extra space, unlike LCBGETCOPYLISTCOST. A drive number
// out of range gives -1.
int32_t LCBSPACEREQUIRED(int16_t drive) {
    if (drive < 1 || drive > mc::kDriveCount) return -1;
    return mc::Lib().copy_list.drive_totals[static_cast<std::size_t>(drive - 1)];
}

}  // extern "C"
