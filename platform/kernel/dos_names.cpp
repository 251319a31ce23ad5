// DOS operations on names: directories, deleting, renaming, attributes and sizes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_state.h"

namespace merok::kernel::dos {
using namespace detail;

namespace {

// True when dos names the current directory of its drive or one of its parents.
bool HoldsCurrentDirectory(const State& st, const HostPath& hp) {
    // Starts from "X:\" and adds one name of the current directory at a time. With C:\A\B current,
    // "C:\A" matches at the first step and "C:\A\B" at the second. The root itself is not matched,
    // so callers must handle it before.
    std::string cwd = hp.dos.substr(0, 3);
    const auto& names = st.drives[hp.drive].cwd;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) cwd += '\\';
        cwd += names[i];
        if (AnsiEqualNoCase(cwd, hp.dos)) return true;
    }
    return false;
}

// The last name of a DOS path as the caller wrote it.
std::string_view LastName(std::string_view path) {
    // The colon counts as a separator, so "C:NAME" gives "NAME".
    auto cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Resolves a name that must exist and reads its status.
std::uint16_t Existing(State& st, std::string_view path, HostPath& hp, struct stat& sb) {
    // The status is filled only when this returns kOk; a link without a target counts as not
    // found, because stat follows links.
    if (std::uint16_t e = ResolveLocked(st, path, hp)) return e;
    return hp.exists && ::stat(hp.host.c_str(), &sb) == 0 ? kOk : kFileNotFound;
}

}  // namespace

std::uint16_t MakeDirectory(std::string_view path) {
    Locked l;
    HostPath hp;
    if (std::uint16_t e = ResolveLocked(l.st, path, hp)) return e;
    if (hp.exists) return kAccessDenied;
    if (::mkdir(hp.host.c_str(), 0777) != 0) return ErrorFromErrno(errno);
    // While a cache scope is open, a remembered listing of the parent would otherwise keep
    // answering that the new name does not exist.
    l.st.names.AddedDirectory(hp.host.parent_path(), hp.host.filename().string());
    return kOk;
}

std::uint16_t RemoveDirectory(std::string_view path) {
    Locked l;
    HostPath hp;
    if (std::uint16_t e = ResolveLocked(l.st, path, hp)) return e;
    struct stat sb;
    if (!hp.exists || ::stat(hp.host.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))
        return kPathNotFound;
    if (hp.is_root) return kAccessDenied;
    // The host would remove a current directory without complaint, so the DOS rule is enforced
    // here.
    if (HoldsCurrentDirectory(l.st, hp)) return kCurrentDirectory;
    if (::rmdir(hp.host.c_str()) != 0) return ErrorFromErrno(errno);
    // Forgetting the parent also drops the records below it, among them the removed directory's
    // own, which would still pass for an existing directory.
    l.st.names.Forget(hp.host.parent_path());
    return kOk;
}

std::uint16_t DeleteFile(std::string_view path) {
    Locked l;
    HostPath hp;
    struct stat sb;
    if (std::uint16_t e = Existing(l.st, path, hp, sb)) return e;
    // unlink looks at the permissions of the directory, not of the file, so the read-only
    // attribute has to be tested here.
    if (S_ISDIR(sb.st_mode) || IsReadOnly(sb)) return kAccessDenied;
    // Open files are compared by device and inode, which also finds one that was opened under
    // another spelling or through a hard link.
    if (IsOpen(l.st, sb.st_dev, sb.st_ino)) return kSharingViolation;
    if (::unlink(hp.host.c_str()) != 0) return ErrorFromErrno(errno);
    l.st.names.Forget(hp.host.parent_path());
    return kOk;
}

std::uint16_t RenameFile(std::string_view from, std::string_view to) {
    Locked l;
    HostPath src, dst;
    if (std::uint16_t e = ResolveLocked(l.st, from, src)) return e;
    if (std::uint16_t e = ResolveLocked(l.st, to, dst)) return e;
    if (src.drive != dst.drive) return kNotSameDevice;
    struct stat ss, ds;
    // lstat looks at the entry itself, since rename moves a link and not its target.
    if (!src.exists || src.is_root || ::lstat(src.host.c_str(), &ss) != 0) return kFileNotFound;
    std::filesystem::path target = dst.host;
    if (dst.exists) {
        // Only the same entry under another spelling (a change of case) may be the target.
        if (::lstat(dst.host.c_str(), &ds) != 0 || ds.st_dev != ss.st_dev || ds.st_ino != ss.st_ino)
            return kAccessDenied;
        // dst.host carries the spelling found on disk. For "readme.txt" to "README.TXT" it still
        // ends in "readme.txt", and renaming to that would change nothing, so the last name is
        // taken from the caller's text.
        target = dst.host.parent_path() / AnsiToUtf8(LastName(to));
    }
    if (::rename(src.host.c_str(), target.c_str()) != 0) return ErrorFromErrno(errno);
    // The source and target directories may differ, and both have changed.
    l.st.names.Forget(src.host.parent_path());
    l.st.names.Forget(target.parent_path());
    return kOk;
}

std::uint16_t GetAttributes(std::string_view path, std::uint16_t& attr) {
    attr = 0;
    Locked l;
    HostPath hp;
    struct stat sb;
    if (std::uint16_t e = Existing(l.st, path, hp, sb)) return e;
    // The name is passed along because a leading dot makes an entry hidden.
    attr = AttributesOf(hp.host, sb, LastName(hp.dos));
    return kOk;
}

std::uint16_t SetAttributes(std::string_view path, std::uint16_t attr) {
    Locked l;
    HostPath hp;
    struct stat sb;
    if (std::uint16_t e = Existing(l.st, path, hp, sb)) return e;
    // Directory and volume bits cannot be set; they are refused before anything is changed.
    if (attr & ~(kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive)) return kAccessDenied;
    std::uint8_t extra = attr & (kAttrHidden | kAttrSystem | kAttrArchive);
    if (S_ISREG(sb.st_mode)) {
        mode_t mode = sb.st_mode & 07777;
        // Setting read-only clears all three write bits, clearing it gives back only the owner's:
        // 0664 becomes 0444 and then 0644.
        mode = (attr & kAttrReadOnly) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
        if (mode != (sb.st_mode & 07777) && ::chmod(hp.host.c_str(), mode) != 0)
            return ErrorFromErrno(errno);
    } else {
        // Anything but a regular file keeps its mode, and read-only goes into the stored byte,
        // from which AttributesOf reads it back for directories.
        extra |= attr & kAttrReadOnly;
    }
    // With no bits left the stored byte is removed instead of written as 0.
    return StoreExtraAttributes(hp.host, extra) ? kOk : ErrorFromErrno(errno);
}

std::uint16_t GetPathSize(std::string_view path, std::uint64_t& size) {
    size = 0;
    Locked l;
    HostPath hp;
    struct stat sb;
    if (std::uint16_t e = Existing(l.st, path, hp, sb)) return e;
    size = S_ISREG(sb.st_mode) ? static_cast<std::uint64_t>(sb.st_size) : 0;
    return kOk;
}

}  // namespace merok::kernel::dos
