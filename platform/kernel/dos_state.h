// State shared by the parts of the DOS file layer: the drive map, the open handles and the
// helpers that resolve names. Everything here is used with State::mu held.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "merok/handle_table.h"
#include "platform/kernel/dos_file.h"

namespace merok::kernel::dos::detail {

struct LockedRange {
    std::uint32_t offset;
    std::uint32_t length;
};

struct OpenFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    OpenMode mode;
    std::vector<LockedRange> locks;
};

struct Drive {
    bool mapped = false;
    std::filesystem::path root;    // canonical host directory
    std::vector<std::string> cwd;  // current directory below the root, CP1252 names
};

// What case-blind resolution learned of the directories of one job (see NameCacheScope).
// A directory has a record once it was found to be one. The record holds the names found as
// asked and, once a name was missed there, a hash of the case-folded form of every entry: a
// name whose hash is not among them has no entry of any case, and one whose hash is among
// them is looked up on the host. So a hash never gives a wrong answer, only a longer way.
struct NameCache {
    // A set of 32-bit hashes, open addressing (never full: a miss ends at an empty slot).
    class HashSet {
    public:
        void Clear();
        void Insert(std::uint32_t h);
        bool Contains(std::uint32_t h) const;

    private:
        std::vector<std::uint32_t> slots_;  // 0: empty
        std::size_t count_ = 0;
    };
    struct Directory {
        std::unordered_map<std::string, std::string> found;  // host name asked -> as on disk
        bool listed = false;
        HashSet folds;  // listed: hashes of every entry, case folded
    };
    int scopes = 0;
    std::unordered_map<std::string, Directory> directories;  // by host path

    bool active() const { return scopes > 0; }
    // A file or a directory created in dir (a host path) by this layer.
    void Added(const std::filesystem::path& dir, const std::string& host_name);
    void AddedDirectory(const std::filesystem::path& dir, const std::string& host_name);
    // The entries of dir changed in a way not followed here: its record and, since the change
    // may have been a directory's, every record below it are dropped.
    void Forget(const std::filesystem::path& dir);
};

struct State {
    std::mutex mu;
    NameCache names;
    std::array<Drive, 27> drives;  // 1 = A .. 26 = Z
    int default_drive = 3;
    merok::HandleTable<OpenFile> files{5};  // DOS keeps 0..4 for the standard devices
    State();
};

State& state();

// The layer's state with its lock held for the scope.
struct Locked {
    State& st = state();
    std::lock_guard<std::mutex> lock{st.mu};
};

inline bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits "X:rest"; drive 0 when the text names none. False for a malformed drive prefix.
bool SplitDrive(std::string_view path, int& drive, std::string_view& rest);

// Resolves a DOS path; with a null path text the drive's current directory.
std::uint16_t ResolveLocked(State& st, std::string_view path, HostPath& out);

// DOS attributes of an existing host entry; name is its CP1252 name.
std::uint8_t AttributesOf(const std::filesystem::path& host, const struct stat& st,
                          std::string_view name);
// Stores the attributes that the host's mode cannot hold (hidden, system, archive, and
// read-only of directories).
bool StoreExtraAttributes(const std::filesystem::path& host, std::uint8_t attr);

// True when some handle has the file open.
bool IsOpen(State& st, dev_t dev, ino_t ino);
// True when the file is read-only for DOS (regular file without the owner's write bit).
bool IsReadOnly(const struct stat& st);

}  // namespace merok::kernel::dos::detail
