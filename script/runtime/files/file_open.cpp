/*
 * Opens a file for a script and reports the handle with the mode, access and lock it ended up
 * with. OpenScriptFile has SettleOpenRequest fill in defaults and refuse bad combinations before
 * the service is called, then opens either once with the flags of OpenFlags or by trying a list of
 * probes. Both ways go through TryOpen, which creates a missing file where the mode permits.
 * Nothing is remembered between calls, and the handle returned is left open for the caller to
 * close.
 */
#include "script/runtime/files/file_open.h"

#include "script/core/script_error.h"
#include "zas_file.h"

namespace merok::script {

namespace {

bool Failed(std::uint16_t h) {
    return h >= 0xFFF0;
}

// INPUT takes only READ, OUTPUT and APPEND take WRITE or READ WRITE, and RANDOM and BINARY take
// all three. An access code out of range answers false, which ends as error 100.
bool ModeAllowsAccess(std::uint8_t mode, std::uint8_t access) {
    const bool readable = mode == FileRandom || mode == FileBinary || mode == FileInput;
    const bool writable = mode != FileInput;
    switch (access) {
        case AccessRead:
            return readable;
        case AccessWrite:
            return writable;
        case AccessReadWrite:
            return writable;
        default:
            return false;
    }
}

bool AccessAllowsLock(std::uint8_t access, std::uint8_t lock) {
    switch (access) {
        case AccessRead:
            return lock == LockShared || lock == LockRead;
        case AccessWrite:
            return lock == LockShared || lock == LockWrite || lock == LockReadWrite;
        case AccessReadWrite:
            return lock >= LockShared && lock <= LockReadWrite;
        default:
            return false;
    }
}

// Checked besides the access rule, and both must hold: LOCK READ fits READ access, yet an OUTPUT
// file cannot have it.
bool LockAllowsMode(std::uint8_t lock, std::uint8_t mode) {
    switch (lock) {
        case LockShared:
            return true;
        case LockRead:
            return mode == FileRandom || mode == FileBinary || mode == FileInput;
        case LockWrite:
        case LockReadWrite:
            return mode != FileInput;
        default:
            return false;
    }
}

// One open; a file that is not there is created when the mode allows it, then opened with
// the asked flags, so that creating never truncates a file that exists.
std::uint16_t TryOpen(const FileOpener& fm, std::uint16_t flags, bool mayCreate) {
    std::uint16_t h = fm.open(flags);
    // Only a missing file leads to a create; any other failure is handed back, since the file may
    // well exist.
    if (!Failed(h) || !mayCreate || h != FM_NOT_FOUND) return h;
    const std::uint16_t made = fm.open(FM_CREATE | 0x01);
    if (Failed(made)) return made;
    // The creating handle is given up first, so that the one returned carries the flags the caller
    // asked for.
    fm.close(made);
    return fm.open(flags);
}

}  // namespace

OpenRequest SettleOpenRequest(OpenRequest r) {
    // The mode is settled first because the default access depends on it, and the checks below
    // need all three values filled in.
    if (r.mode == 0) r.mode = FileRandom;
    if (r.mode > FileAppend) RaiseRunError(kErrConflictingModes);
    if (r.access == 0) {
        r.access = r.mode == FileInput                              ? AccessRead
                   : (r.mode == FileOutput || r.mode == FileAppend) ? AccessWrite
                                                                    : AccessReadWrite;
    }
    if (r.lock == 0) r.lock = LockShared;
    if (!ModeAllowsAccess(r.mode, r.access) || !AccessAllowsLock(r.access, r.lock) ||
        !LockAllowsMode(r.lock, r.mode))
        RaiseRunError(kErrConflictingModes);
    return r;
}

std::uint16_t OpenFlags(std::uint8_t mode, std::uint8_t access) {
    // A reader denies writers but not other readers; a writer denies writers; READ WRITE
    // denies both.
    std::uint16_t flags = access == AccessRead ? 0x20 : access == AccessWrite ? 0x21 : 0x12;
    // The open itself creates the file here, which is why OpenScriptFile leaves mayCreate off for
    // OUTPUT.
    if (mode == FileOutput) flags |= FM_CREATE;
    return flags;
}

OpenedFile OpenScriptFile(const FileOpener& fm, OpenRequest asked) {
    // Taken from the request as asked: once settled, the access is never 0 and a missing ACCESS
    // clause could no longer be seen.
    const bool probe = asked.access == 0 &&
                       (asked.mode == 0 || asked.mode == FileRandom || asked.mode == FileBinary);
    const OpenRequest r = SettleOpenRequest(asked);
    const bool mayCreate = r.mode != FileInput && r.mode != FileOutput;
    OpenedFile f{0, r.mode, r.access, r.lock};
    if (!probe) {
        f.handle = TryOpen(fm, OpenFlags(r.mode, r.access), mayCreate);
        if (Failed(f.handle)) RaiseRunError(kErrUnableToOpen);
        return f;
    }
    struct Probe {
        std::uint16_t flags;
        std::uint8_t access, lock;
    };
    // Ordered from the widest access to the narrowest, and the first that opens wins. A file that
    // can only be read fails the first two and is reported as AccessRead with LockShared.
    constexpr Probe kProbes[] = {{0x12, AccessReadWrite, LockReadWrite},
                                 {0x21, AccessWrite, LockWrite},
                                 {0x20, AccessRead, LockShared}};
    for (const Probe& p : kProbes) {
        f.handle = TryOpen(fm, p.flags, mayCreate);
        if (!Failed(f.handle)) {
            f.access = p.access;
            f.lock = p.lock;
            return f;
        }
    }
    RaiseRunError(kErrUnableToOpen);
}

}  // namespace merok::script
