/*
 * Gives the container library its file access over POSIX descriptors and passes its errors to the
 * installed error target. CREATEREFCONFORMYHANDLERS makes a FileRef for a path; the library hands
 * it back to each file handler, and on_close or TERMBENTOHANDLERS destroys it. The set in the
 * package state owns these records and tells the handlers which pointers are still alive. The
 * state is one per process and has no lock.
 */
#include "platform/containerhandlers/bento_handlers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// fd is -1 while the file is not open; the record exists before the open, so its size can already
// be asked.
struct FileRef {
    std::string path;
    int fd = -1;
};

struct PackageState {
    std::uint16_t library = 0;
    BentoErrTarget* target = nullptr;
    std::set<FileRef*> files;
};

PackageState& pkg() {
    static PackageState s;
    return s;
}

// Looks the pointer up in the set before anything reads through it, so null and already released
// constants give null.
FileRef* file_of(CMRefCon refcon) {
    auto* f = static_cast<FileRef*>(refcon);
    return f && pkg().files.count(f) ? f : nullptr;
}

void release(FileRef* f) {
    if (f->fd >= 0) ::close(f->fd);
    pkg().files.erase(f);
    delete f;
}

// Runs inside the library call and only records the error; the caller tests raised afterwards.
// Without a target the message goes to stderr.
void on_error(CMErrorNbr code, const char* message) {
    BentoErrTarget* t = pkg().target;
    if (!t) {
        std::fprintf(stderr, "container error %d: %s\n", code, message ? message : "");
        return;
    }
    if (t->raised) return;  // the first error of a step is the one that tells
    t->raised = 1;
    t->code = code;
    // Longer messages are cut to 127 characters and the NUL.
    std::snprintf(t->message, sizeof t->message, "%s", message ? message : "");
}

// A reference constant that is already open is refused, as a second open would lose the first
// descriptor.
std::int32_t on_open(CMRefCon refcon, std::int32_t mode) {
    FileRef* f = file_of(refcon);
    if (!f || f->fd >= 0) return -1;
    std::string p = f->path;
    // Writing also opens for reading, so on_read can serve a container that is still being
    // written.
    f->fd = mode == 1 ? ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                      : ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    return f->fd >= 0 ? 0 : -1;
}

// The reference constant is gone afterwards, even when close reports an error.
std::int32_t on_close(CMRefCon refcon) {
    FileRef* f = file_of(refcon);
    if (!f) return -1;
    int r = f->fd >= 0 ? ::close(f->fd) : 0;
    // Keeps release() from closing the same descriptor again.
    f->fd = -1;
    release(f);
    return r == 0 ? 0 : -1;
}

// The count is limited to what the signed result can express. Short reads are continued, so fewer
// bytes than asked for means the end of the file.
std::int32_t on_read(CMRefCon refcon, CMSize offset, void* buffer, CMSize count) {
    FileRef* f = file_of(refcon);
    if (!f || f->fd < 0 || count > 0x7FFFFFFF) return -1;
    CMSize done = 0;
    while (done < count) {
        ssize_t n = ::pread(f->fd, static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset) + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<CMSize>(n);
    }
    return static_cast<std::int32_t>(done);
}

std::int32_t on_write(CMRefCon refcon, CMSize offset, const void* buffer, CMSize count) {
    FileRef* f = file_of(refcon);
    if (!f || f->fd < 0 || count > 0x7FFFFFFF) return -1;
    CMSize done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(f->fd, static_cast<const char*>(buffer) + done, count - done,
                             static_cast<off_t>(offset) + done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure, because repeating it might never advance.
        if (n <= 0) return -1;
        done += static_cast<CMSize>(n);
    }
    return static_cast<std::int32_t>(done);
}

std::int32_t on_flush(CMRefCon refcon) {
    FileRef* f = file_of(refcon);
    return f && f->fd >= 0 && ::fsync(f->fd) == 0 ? 0 : -1;
}

std::int64_t on_size(CMRefCon refcon) {
    FileRef* f = file_of(refcon);
    struct stat st {};
    if (!f) return -1;
    // Before the open there is no descriptor, so the size is taken by path.
    int r = f->fd >= 0 ? ::fstat(f->fd, &st) : ::stat(f->path.c_str(), &st);
    return r == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

template <class F>
CMHandlerAddr addr(F f) {
    return reinterpret_cast<CMHandlerAddr>(f);
}

}  // namespace

extern "C" {

std::uint16_t INITBENTOHANDLERS(std::uint16_t library_module) {
    pkg().library = library_module;
    return 1;
}

// Each release() removes its entry from the set, so the loop takes the first one until none is
// left.
void TERMBENTOHANDLERS() {
    while (!pkg().files.empty()) release(*pkg().files.begin());
    pkg().library = 0;
    pkg().target = nullptr;
}

CMHandlerAddr SESSIONROUTINESMETAHANDLER(CMType, const char* operation) {
    if (operation && std::strcmp(operation, CM_OP_ERROR) == 0) return addr(&on_error);
    return nullptr;
}

CMHandlerAddr CONTAINERMETAHANDLER(CMType, const char* operation) {
    if (!operation) return nullptr;
    struct Entry {
        const char* op;
        CMHandlerAddr handler;
    };
    static const Entry kHandlers[] = {
        {CM_OP_OPEN, addr(&on_open)},   {CM_OP_CLOSE, addr(&on_close)},
        {CM_OP_READ, addr(&on_read)},   {CM_OP_WRITE, addr(&on_write)},
        {CM_OP_FLUSH, addr(&on_flush)}, {CM_OP_SIZE, addr(&on_size)},
    };
    for (const auto& e : kHandlers)
        if (std::strcmp(e.op, operation) == 0) return e.handler;
    return nullptr;
}

CMRefCon CREATEREFCONFORMYHANDLERS(CMSession, const char* path, std::uint32_t, std::uint32_t) {
    if (!path || !*path) return nullptr;
    try {
        auto f = std::make_unique<FileRef>();
        f->path = path;
        // The unique_ptr still owns the record while the insertion can throw; ownership passes to
        // the set only after it succeeded. The catch keeps exceptions from leaving a C function.
        pkg().files.insert(f.get());
        return f.release();
    } catch (...) {
        return nullptr;
    }
}

// Targets nest through the returned pointer: whoever installs one puts the previous one back
// before its own goes away.
BentoErrTarget* SETBENTOERRJMP(BentoErrTarget* target) {
    BentoErrTarget* previous = pkg().target;
    pkg().target = target;
    return previous;
}

BentoErrTarget* GETBENTOERRJMP() {
    return pkg().target;
}

// 0 stands for an empty file as well as for an unknown size or one that does not fit in 32 bits.
std::uint32_t CONTAINERSIZE_STANDARDHND(CMRefCon file) {
    std::int64_t n = on_size(file);
    return n < 0 || n > 0xFFFFFFFF ? 0 : static_cast<std::uint32_t>(n);
}
}
