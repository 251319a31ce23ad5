// Directory listings for list and combo boxes, over the DOS file layer.
#include "platform/user/list_dir.h"

#include "platform/kernel/dos_file.h"
#include "platform/user/controls.h"

namespace merok::user {
namespace {

namespace dos = kernel::dos;

// Builds a list of names in two passes over the DOS file layer: first the files and directories
// that match a pattern, then the mapped drives. When the first pass fails, the output is left
// empty and no drives are added.
constexpr int kDrives = 26;
constexpr UINT kKinds = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE;

}  // namespace

bool DirectoryNames(const char* given, UINT attributes, std::vector<std::string>& out) {
    out.clear();
    std::string pattern = given && *given ? given : "*.*";
    UINT kinds = attributes & kKinds;
    bool exclusive = attributes & DDL_EXCLUSIVE;
    // Asking for drives alone lists no files.
    bool files = !(exclusive && kinds == 0 && (attributes & DDL_DRIVES));
    if (files) {
        dos::FindState find;
        dos::FindEntry e;
        std::uint16_t r = find.First(pattern, static_cast<std::uint16_t>(kinds), e);
        // Any other failure just skips the loop below, and the drives are still added.
        if (r == dos::kPathNotFound || r == dos::kInvalidDrive || r == dos::kInvalidName)
            return false;
        for (; r == dos::kOk; r = find.Next(e)) {
            if (e.name == ".") continue;
            // With DDL_EXCLUSIVE an entry must carry at least one of the asked attribute bits.
            if (exclusive && !(e.attr & kinds)) continue;
            out.push_back((e.attr & dos::kAttrDirectory) ? "[" + e.name + "]" : e.name);
        }
    }
    if (attributes & DDL_DRIVES)
        for (int drive = 1; drive <= kDrives; ++drive)
            if (dos::IsDriveMapped(drive))
                out.push_back(std::string("[-") + static_cast<char>('a' + drive - 1) + "-]");
    return true;
}

}  // namespace merok::user
