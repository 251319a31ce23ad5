// DOS file handles: open with access and share modes, read, write, seek, locks, file times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/dos_state.h"

namespace merok::kernel::dos {
using namespace detail;

namespace {

bool Reads(Access a) {
    return a != Access::kWrite;
}
bool Writes(Access a) {
    return a != Access::kRead;
}
// A created file is open for reading and writing whatever access was asked.
Access Effective(const OpenMode& m) {
    return m.create ? Access::kReadWrite : m.access;
}
bool DeniesRead(Share s) {
    return s == Share::kDenyAll || s == Share::kDenyRead;
}
bool DeniesWrite(Share s) {
    return s == Share::kDenyAll || s == Share::kDenyWrite;
}

// Two opens of one file conflict when either denies what the other does. Compatibility mode
// denies nothing.
bool Conflicts(const OpenMode& a, const OpenMode& b) {
    Access aa = Effective(a), ba = Effective(b);
    return (Reads(aa) && DeniesRead(b.share)) || (Writes(aa) && DeniesWrite(b.share)) ||
           (Reads(ba) && DeniesRead(a.share)) || (Writes(ba) && DeniesWrite(a.share));
}

bool Overlaps(std::uint64_t a, std::uint64_t alen, std::uint64_t b, std::uint64_t blen) {
    return alen && blen && a < b + blen && b < a + alen;
}

// True when another handle of the same file holds a lock on part of [offset, offset+length).
bool LockedByOther(State& st, std::uint32_t self, const OpenFile& f, std::uint64_t offset,
                   std::uint64_t length) {
    bool hit = false;
    st.files.ForEach([&](std::uint32_t h, const OpenFile& o) {
        if (h == self || o.dev != f.dev || o.ino != f.ino) return;
        for (const auto& r : o.locks) hit = hit || Overlaps(offset, length, r.offset, r.length);
    });
    return hit;
}

OpenFile* Get(State& st, std::uint16_t handle) {
    return st.files.Get(handle);
}

std::uint64_t Position(int fd) {
    off_t p = ::lseek(fd, 0, SEEK_CUR);
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

// The handle's file when it may transfer count bytes at its position, else null with err set.
// True when another handle of the same file holds any lock.
bool OthersLock(State& st, std::uint32_t self, const OpenFile& f) {
    bool any = false;
    st.files.ForEach([&](std::uint32_t h, const OpenFile& o) {
        any = any || (h != self && o.dev == f.dev && o.ino == f.ino && !o.locks.empty());
    });
    return any;
}

OpenFile* ForTransfer(State& st, std::uint16_t handle, bool write, std::size_t count,
                      std::uint16_t& err) {
    OpenFile* f = Get(st, handle);
    // The position is asked of the host only when a lock of another handle could be in the way.
    err = !f                                                                  ? kInvalidHandle
          : !(write ? Writes(Effective(f->mode)) : Reads(Effective(f->mode))) ? kAccessDenied
          : OthersLock(st, handle, *f) && LockedByOther(st, handle, *f, Position(f->fd), count)
              ? kLockViolation
              : kOk;
    return err ? nullptr : f;
}

// Text mode: CR LF becomes LF, and Ctrl-Z ends the file (the position stays on it).
std::size_t ReadText(int fd, char* buf, std::size_t count, std::uint16_t& err) {
    std::size_t out = 0;
    while (out < count) {
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
            err = ErrorFromErrno(errno);
            break;
        }
        if (n == 0) break;
        if (c == 0x1A) {
            ::lseek(fd, -1, SEEK_CUR);
            break;
        }
        if (c == '\r') {
            char next;
            ssize_t m = ::read(fd, &next, 1);
            if (m == 1 && next == '\n')
                c = '\n';
            else if (m == 1)
                ::lseek(fd, -1, SEEK_CUR);
        }
        buf[out++] = c;
    }
    return out;
}

// One attempt of Open. again: the name was resolved from a state that no longer holds (the
// file came or went around the layer, or in a race); the name cache was emptied.
std::uint16_t OpenOnce(State& st, std::string_view path, const OpenMode& mode,
                       std::uint16_t& handle, bool& again) {
    again = false;
    HostPath hp;
    if (std::uint16_t e = ResolveLocked(st, path, hp)) return e;
    if (hp.is_root) return kAccessDenied;
    struct stat sb;
    bool exists = hp.exists && ::stat(hp.host.c_str(), &sb) == 0;
    // Only regular files open: a pipe would block the caller, a device is no DOS file.
    if (exists && !S_ISREG(sb.st_mode)) return kAccessDenied;
    if (!exists && !mode.create) {
        again = hp.exists && st.names.active();
        if (again) st.names.directories.clear();
        return kFileNotFound;
    }
    if (mode.create && mode.create_new && hp.exists) return kFileExists;
    // Read-only is the layer's own attribute: it holds for every user, the superuser too.
    if (exists && Writes(Effective(mode)) && IsReadOnly(sb)) return kAccessDenied;

    int flags = O_CLOEXEC;
    if (mode.create)
        flags |= O_RDWR | O_CREAT | (mode.create_new || !exists ? O_EXCL : 0);
    else if (mode.access == Access::kWrite)
        flags |= O_WRONLY;
    else if (mode.access == Access::kReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    int fd = ::open(hp.host.c_str(), flags, 0666);
    if (fd < 0) {
        int err = errno;
        if (err == EEXIST && mode.create_new) return kFileExists;
        // The name came (a new file) or went (a cached one, or a directory on its way) since
        // it was resolved: resolved again, from the host.
        if (err == EEXIST || (err == ENOENT && (exists || st.names.active()))) {
            st.names.directories.clear();
            again = true;
        }
        return ErrorFromErrno(err);
    }
    if (!exists) st.names.Added(hp.host.parent_path(), hp.host.filename().string());
    if (::fstat(fd, &sb) != 0) {
        int err = errno;
        ::close(fd);
        return ErrorFromErrno(err);
    }
    bool conflict = false;
    st.files.ForEach([&](std::uint32_t, const OpenFile& o) {
        conflict =
            conflict || (o.dev == sb.st_dev && o.ino == sb.st_ino && Conflicts(o.mode, mode));
    });
    if (conflict) {
        ::close(fd);
        return kSharingViolation;
    }
    // A file created just now is empty already.
    if (mode.create && exists && !mode.keep_contents && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return ErrorFromErrno(err);
    }
    auto file = std::make_unique<OpenFile>();
    file->fd = fd;
    file->dev = sb.st_dev;
    file->ino = sb.st_ino;
    file->mode = mode;
    std::uint32_t h = st.files.Add(std::move(file));
    if (h > 0xFFFF) {
        ::close(fd);
        st.files.Remove(h);
        return kTooManyOpenFiles;
    }
    handle = static_cast<std::uint16_t>(h);
    return kOk;
}

}  // namespace

std::uint16_t Open(std::string_view path, const OpenMode& mode, std::uint16_t& handle) {
    handle = 0;
    Locked l;
    bool again;
    std::uint16_t e = OpenOnce(l.st, path, mode, handle, again);
    return again ? OpenOnce(l.st, path, mode, handle, again) : e;
}

std::uint16_t Close(std::uint16_t handle) {
    Locked l;
    State& st = l.st;
    auto f = st.files.Remove(handle);
    if (!f) return kInvalidHandle;
    // Closing the descriptor releases its open-file-description locks.
    return ::close(f->fd) == 0 ? kOk : ErrorFromErrno(errno);
}

std::uint16_t Read(std::uint16_t handle, void* buf, std::size_t count, std::size_t& done) {
    done = 0;
    Locked l;
    State& st = l.st;
    std::uint16_t err;
    OpenFile* f = ForTransfer(st, handle, false, count, err);
    if (!f) return err;
    if (f->mode.text) {
        done = ReadText(f->fd, static_cast<char*>(buf), count, err);
        return err;
    }
    while (done < count) {
        ssize_t n = ::read(f->fd, static_cast<char*>(buf) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return kOk;
}

std::uint16_t Write(std::uint16_t handle, const void* buf, std::size_t count, std::size_t& done) {
    done = 0;
    Locked l;
    State& st = l.st;
    std::uint16_t err;
    OpenFile* f = ForTransfer(st, handle, true, count, err);
    if (!f) return err;
    while (done < count) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(buf) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        done += static_cast<std::size_t>(n);
    }
    return kOk;
}

std::uint16_t Seek(std::uint16_t handle, std::int64_t offset, int origin, std::uint64_t& pos) {
    pos = 0;
    Locked l;
    State& st = l.st;
    OpenFile* f = Get(st, handle);
    if (!f) return kInvalidHandle;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) return kInvalidFunction;
    off_t p = ::lseek(f->fd, static_cast<off_t>(offset), whence);
    if (p < 0) return ErrorFromErrno(errno);
    pos = static_cast<std::uint64_t>(p);
    return kOk;
}

std::uint16_t GetFileSize(std::uint16_t handle, std::uint64_t& size) {
    size = 0;
    Locked l;
    State& st = l.st;
    OpenFile* f = Get(st, handle);
    if (!f) return kInvalidHandle;
    struct stat sb;
    if (::fstat(f->fd, &sb) != 0) return ErrorFromErrno(errno);
    size = static_cast<std::uint64_t>(sb.st_size);
    return kOk;
}

std::uint16_t TruncateFile(std::uint16_t handle, std::uint64_t size) {
    Locked l;
    State& st = l.st;
    OpenFile* f = Get(st, handle);
    if (!f) return kInvalidHandle;
    if (!Writes(Effective(f->mode))) return kAccessDenied;
    return ::ftruncate(f->fd, static_cast<off_t>(size)) == 0 ? kOk : ErrorFromErrno(errno);
}

std::uint16_t LockRange(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                        bool lock) {
    Locked l;
    State& st = l.st;
    OpenFile* f = Get(st, handle);
    if (!f) return kInvalidHandle;
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (!lock) {
        for (auto it = f->locks.begin(); it != f->locks.end(); ++it) {
            if (it->offset != offset || it->length != length) continue;
            fl.l_type = F_UNLCK;
            if (length && ::fcntl(f->fd, F_OFD_SETLK, &fl) != 0) return ErrorFromErrno(errno);
            f->locks.erase(it);
            return kOk;
        }
        return kLockViolation;
    }
    for (const auto& r : f->locks)
        if (Overlaps(offset, length, r.offset, r.length)) return kLockViolation;
    if (LockedByOther(st, handle, *f, offset, length)) return kLockViolation;
    // Open-file-description locks also conflict between two handles of this process; a
    // handle that cannot write takes a shared lock, which still excludes every writer's lock.
    fl.l_type = Writes(Effective(f->mode)) ? F_WRLCK : F_RDLCK;
    if (length && ::fcntl(f->fd, F_OFD_SETLK, &fl) != 0)
        return errno == EAGAIN || errno == EACCES ? kLockViolation : ErrorFromErrno(errno);
    f->locks.push_back({offset, length});
    return kOk;
}

std::uint16_t GetFileTime(std::uint16_t handle, std::uint16_t& date, std::uint16_t& time) {
    date = time = 0;
    Locked l;
    State& st = l.st;
    OpenFile* f = Get(st, handle);
    if (!f) return kInvalidHandle;
    struct stat sb;
    if (::fstat(f->fd, &sb) != 0) return ErrorFromErrno(errno);
    ToDosDateTime(sb.st_mtime, date, time);
    return kOk;
}

std::uint16_t SetFileTime(std::uint16_t handle, std::uint16_t date, std::uint16_t time) {
    Locked l;
    State& st = l.st;
    OpenFile* f = Get(st, handle);
    if (!f) return kInvalidHandle;
    struct timespec ts[2];
    ts[0].tv_nsec = UTIME_OMIT;
    ts[0].tv_sec = 0;
    ts[1].tv_sec = static_cast<time_t>(FromDosDateTime(date, time));
    ts[1].tv_nsec = 0;
    return ::futimens(f->fd, ts) == 0 ? kOk : ErrorFromErrno(errno);
}

}  // namespace merok::kernel::dos
