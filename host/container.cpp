// Application containers: create, open (for reading, or for update through a working copy),
// save as, close with commit or compaction, abort. Every file the library writes is a working
// file beside the target; the target is only ever replaced by an atomic rename.
#include "host/container_internal.h"

#include "qrlhost/storage.h"

#include "host/dos_files.h"
#include "host/file_replace.h"
#include "merok/bytes.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace merok::host {

namespace {

constexpr std::uint16_t kShareDenyNone = 0x40;
// The flags that mean the working file differs from the target.
constexpr std::uint16_t kChanged = kObjsMod | kObjsAdd | kValsMod | kValsAdd;
constexpr std::uint16_t kDeleted = kObjsDel | kValsDel;

// A record and its open-objects list in the heap; null on failure.
ContainerRecord* new_record(HeapHandle heap) {
    auto* c = heap_record<ContainerRecord>(heap);
    if (!c) return nullptr;
    c->heap = heap;
    c->objects = UtilListNewInHeap(heap);
    if (!c->objects) {
        QLFREE(c);
        return nullptr;
    }
    return c;
}

void publish(ContainerRecord* c, std::uint8_t mode) {
    c->mode = mode;
    c->self = c->self2 = c;
    note_live(c, c->heap);
}

void abort_library(ContainerRecord* c);

// Gives the record its path and working file and hands it out.
ContainerHandle finish(ContainerRecord* c, const char* path, const std::string& work,
                       std::uint8_t mode) {
    c->path = heap_copy(c->heap, path);
    c->discard = work.empty() ? nullptr : heap_copy(c->heap, work.c_str());
    if (!c->path || (!work.empty() && !c->discard))
        throw ContainerError{"containerClose", kCMErrNoMemory, "no memory"};
    publish(c, mode);
    return c;
}

// A failed create or open leaves nothing: library containers, working file and heap go.
ContainerHandle give_up(std::initializer_list<ContainerRecord*> records, const std::string& work,
                        HeapHandle heap) {
    for (ContainerRecord* c : records) {
        if (!c) continue;
        close_open_objects(c, false);
        abort_library(c);
    }
    remove_quietly(work);
    QLDESTROYHEAP(heap);
    return nullptr;
}

void abort_library(ContainerRecord* c) {
    if (!c || !c->library) return;
    try {
        CM(CMAbortContainer, c->library);
    } catch (...) {
    }
    c->library = nullptr;
}

// Releases every record of the container: its heap goes with them.
void release(ContainerRecord* c) {
    close_open_objects(c, false);
    forget_cursors_of(c);
    forget_live(c);
    c->self = c->self2 = nullptr;
    c->library = nullptr;
    QLDESTROYHEAP(c->heap);
}

CMObject header_object(ContainerRecord* c) {
    return CM(CMGetNextObjectWithProperty, c->library, nullptr, c->properties[kHeaderData]);
}

// The stored header, checked against the value's real size; throws when there is none.
void read_stored_header(ContainerRecord* c, std::uint8_t out[8]) {
    CMObject o = header_object(c);
    CMValue v = o ? CM(CMUseValue, o, c->properties[kHeaderData], c->types[kHeaderData]) : nullptr;
    if (!v || CM(CMGetValueSize, v) < 8 || CM(CMReadValueData, v, out, 0, 8) != 8)
        throw ContainerError{"reading header", kCMErrDamaged, "no application header"};
    CM(CMReleaseValue, v);
}

void write_header_image(ContainerRecord* c) {
    CMObject o = header_object(c);
    CMValue v = o ? CM(CMUseValue, o, c->properties[kHeaderData], c->types[kHeaderData]) : nullptr;
    if (!v) throw ContainerError{"writing header", kCMErrDamaged, "no application header"};
    CM(CMWriteValueData, v, c->header, 0, 8);
    CM(CMReleaseValue, v);
}

void start_header(ContainerRecord* c) {
    std::memset(c->header, 0, sizeof c->header);
    set_header_field(c, kHeaderMagic, kContainerMagic);
    set_header_field(c, kHeaderVersion, kContainerVersion);
}

// A new library container on a working file, schema registered.
void open_new_library(ContainerRecord* c, const std::string& work, ErrorScope& scope) {
    c->refcon = CREATEREFCONFORMYHANDLERS(session(), work.c_str(), 0, 0);
    if (!c->refcon) throw ContainerError{"CMOpenNewContainer", kCMErrNoMemory, "no file handlers"};
    scope.step("CMOpenNewContainer");
    c->library =
        CM(_CMOpenNewContainer, session(), c->refcon, kContainerTypeName, kCMWriting, 1, 0);
    if (!c->library)
        throw ContainerError{"CMOpenNewContainer", kCMErrIo, "cannot create the container"};
    register_schema(c);
}

// The header object and its value, written first so that the file begins with the magic.
void write_first_header(ContainerRecord* c, ErrorScope& scope) {
    scope.step("writing header");
    ContainerObjectRecord* o = object_record(c, CM(CMNewObject, c->library), kObjectHeader);
    if (!o) throw ContainerError{"writing header", kCMErrNoMemory, "no memory"};
    add_flags(c, kObjsAdd | kHdrMod);
    ContainerDataRecord* d = data_new(o, kHeaderData);
    if (!d) throw ContainerError{"writing header", kCMErrNoMemory, "no memory"};
    data_write(d, c->header, 8);
    data_close(d);
    object_close(o);
}

// A WRITE-mode container whose library writes the file work and which stands for path.
ContainerHandle create(const char* path, const std::string& work, bool temporary) {
    ErrorScope scope;
    HeapHandle heap = 0;
    if (work.empty() || QLCREATENAMEDHEAP(0, path, &heap) != 0) {
        remove_quietly(work);
        return nullptr;
    }
    ContainerRecord* c = new_record(heap);
    try {
        if (!c) throw ContainerError{"CMOpenNewContainer", kCMErrNoMemory, "no memory"};
        open_new_library(c, work, scope);
        start_header(c);
        if (temporary) add_flags(c, kTempFile);
        write_first_header(c, scope);
        return finish(c, path, work, kContainerWrite);
    } catch (...) {
        return give_up({c}, work, heap);
    }
}

// Finishes a working file and renames it over the target; false leaves the target as it was
// and removes the working file.
// Closes the library container; on an error it is aborted instead and false answered.
bool close_library(ContainerRecord* c, ErrorScope& scope) {
    try {
        scope.step("CMCloseContainer");
        CM(CMCloseContainer, c->library);
        c->library = nullptr;
        return true;
    } catch (const ContainerError&) {
        abort_library(c);
        return false;
    }
}

bool commit(ContainerRecord* c, const std::string& work, const std::string& target,
            ErrorScope& scope) {
    bool ok = close_library(c, scope);
    if (ok) ok = replace_file(work, target);
    if (!ok) remove_quietly(work);
    return ok;
}

// Writes a compact copy of the container to a new file beside the target and renames it over
// the target. The working file is removed whatever happens.
bool compact(ContainerRecord* c, const std::string& target, ErrorScope& scope) {
    std::string squeezed = make_temp_beside(target, "SQZ");
    if (squeezed.empty()) return false;
    ContainerRecord* copy = new_record(c->heap);
    int errors = 0;
    if (!copy) {
        ++errors;
    } else {
        try {
            open_new_library(copy, squeezed, scope);
            std::memcpy(copy->header, c->header, sizeof c->header);
            scope.step("CopyContainer");
            if (!copy_container(c, copy)) ++errors;
        } catch (const ContainerError&) {
            ++errors;
            abort_library(copy);
        }
        if (copy->library && errors) abort_library(copy);
        if (copy->library && !commit(copy, squeezed, target, scope)) ++errors;
        QLFREE(copy->objects);
        QLFREE(copy);
    }
    abort_library(c);  // the old working file is given up
    remove_quietly(c->discard ? c->discard : "");
    if (errors) remove_quietly(squeezed);
    return errors == 0;
}

}  // namespace

}  // namespace merok::host

using namespace merok::host;

extern "C" {

ContainerHandle CONTAINERNEW(const char* path, std::uint8_t mode) {
    if (!path || !*path || mode != kContainerWrite || !session()) return nullptr;
    try {
        std::string target = host_path(path);
        return create(path, make_temp_beside(target, "UPD"), false);
    } catch (...) {
        return nullptr;
    }
}

ContainerHandle CONTAINERNEWTEMPFILE() {
    if (!session()) return nullptr;
    try {
        std::string name = make_temp_file("cbt");
        return create(name.c_str(), name, true);
    } catch (...) {
        return nullptr;
    }
}

ContainerHandle CONTAINEROPEN(const char* path, std::uint8_t mode) {
    if (!path || !*path || (mode != kContainerRead && mode != kContainerUpdate) || !session())
        return nullptr;
    if (!(CONTAINERISVALID(path) & 0xFF)) return nullptr;
    remove_stale_working_files(host_path(path));
    ErrorScope scope;
    HeapHandle heap = 0;
    if (QLCREATENAMEDHEAP(0, path, &heap) != 0) return nullptr;
    ContainerRecord* source = nullptr;
    ContainerRecord* work = nullptr;
    std::string work_path;
    try {
        std::string target = host_path(path);
        source = new_record(heap);
        if (!source) throw ContainerError{"CMOpenContainer", kCMErrNoMemory, "no memory"};
        source->refcon = CREATEREFCONFORMYHANDLERS(session(), target.c_str(), 0, 0);
        if (!source->refcon)
            throw ContainerError{"CMOpenContainer", kCMErrNoMemory, "no file handlers"};
        scope.step("CMOpenContainer");
        source->library = CM(CMOpenContainer, session(), source->refcon, kContainerTypeName, 0);
        if (!source->library)
            throw ContainerError{"CMOpenContainer", kCMErrDamaged, "cannot open the container"};
        register_schema(source);
        scope.step("reading header");
        read_stored_header(source, source->header);
        if (header_field(source, kHeaderMagic) != kContainerMagic ||
            header_field(source, kHeaderVersion) < kContainerOldestVersion)
            throw ContainerError{"reading header", kCMErrDamaged,
                                 "not an application file of a known version"};
        // Only a container made as a temporary file is one: the flag is never taken from a
        // stored header, where it would make an update's close throw its changes away.
        set_header_field(
            source, kHeaderFlags,
            header_field(source, kHeaderFlags) & static_cast<std::uint16_t>(~kTempFile));
        if (mode == kContainerRead) return finish(source, path, {}, kContainerRead);
        // UPDATE: every change goes to a working copy beside the file.
        work_path = make_temp_beside(target, "UPD");
        if (work_path.empty())
            throw ContainerError{"CMOpenNewContainer", kCMErrIo, "no working file"};
        work = new_record(heap);
        if (!work) throw ContainerError{"CMOpenNewContainer", kCMErrNoMemory, "no memory"};
        open_new_library(work, work_path, scope);
        std::memcpy(work->header, source->header, sizeof work->header);
        scope.step("CopyContainer");
        if (!copy_container(source, work))
            throw ContainerError{"CopyContainer", kCMErrNoMemory, "no memory"};
        scope.step("CMCloseContainer");
        CM(CMCloseContainer, source->library);
        source->library = nullptr;
        QLFREE(source->objects);
        QLFREE(source);
        source = nullptr;
        return finish(work, path, work_path, kContainerUpdate);
    } catch (...) {
        return give_up({source, work}, work_path, heap);
    }
}

std::uint8_t CONTAINEROPENMODE(ContainerHandle c) {
    return valid(c) ? c->mode : 0;
}

std::uint16_t CONTAINERCLOSE(ContainerHandle c, std::uint8_t discard) {
    if (!valid(c)) return 0;
    ErrorScope scope;
    try {
        if (c->mode == kContainerRead) {
            close_open_objects(c, false);
            bool ok = close_library(c, scope);
            release(c);
            return ok;
        }
        std::string work = c->discard ? c->discard : "";
        std::uint16_t flags = header_field(c, kHeaderFlags);
        if (discard || (flags & kTempFile)) {
            close_open_objects(c, false);
            abort_library(c);
            remove_quietly(work);
            release(c);
            return 1;
        }
        // Values still open are written out before anything is decided.
        bool ok = true;
        try {
            close_open_objects(c, true);
        } catch (const ContainerError&) {
            ok = false;
        }
        flags = header_field(c, kHeaderFlags);
        if (!ok) {
            abort_library(c);
            remove_quietly(work);
            release(c);
            return 0;
        }
        std::string target = host_path(c->path);
        if (flags & (kDeleted | kChanged)) {
            // The file gets a header that says it was closed normally. A failure here leaves
            // the container open.
            std::uint8_t saved[8];
            std::memcpy(saved, c->header, sizeof saved);
            set_header_field(c, kHeaderFlags, 0);
            try {
                scope.step("writing header");
                write_header_image(c);
            } catch (const ContainerError&) {
                std::memcpy(c->header, saved, sizeof saved);
                return 0;
            }
            ok = (flags & kDeleted) ? compact(c, target, scope) : commit(c, work, target, scope);
        } else {
            // Nothing changed: the file at the path stays as it was.
            abort_library(c);
            remove_quietly(work);
        }
        release(c);
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t CONTAINERABORT(ContainerHandle c) {
    if (!valid(c)) return 0;
    ErrorScope scope;
    close_open_objects(c, false);
    abort_library(c);
    if (c->mode != kContainerRead && c->discard) remove_quietly(c->discard);
    release(c);
    return 1;
}

ContainerHandle CONTAINERSAVE(ContainerHandle c, const char* new_path) {
    if (!valid(c) || !new_path || !*new_path) return nullptr;
    ErrorScope scope;
    HeapHandle heap = 0;
    if (QLCREATENAMEDHEAP(0, new_path, &heap) != 0) return nullptr;
    ContainerRecord* saved = nullptr;
    std::string work;
    try {
        // The copy goes to a working file beside the new path, so that saving onto the path
        // of an open container never truncates what is being copied.
        work = make_temp_beside(host_path(new_path), "UPD");
        if (work.empty()) throw ContainerError{"CMOpenNewContainer", kCMErrIo, "no working file"};
        saved = new_record(heap);
        if (!saved) throw ContainerError{"CMOpenNewContainer", kCMErrNoMemory, "no memory"};
        open_new_library(saved, work, scope);
        scope.step("containerRead/oldhdrdata");
        flush_open_values(c);
        // The stored header is read into a temporary: the source keeps its change flags.
        std::uint8_t stored[8];
        read_stored_header(c, stored);
        if (merok::load_u16(stored + kHeaderVersion) < kContainerOldestVersion)
            throw ContainerError{"containerRead/oldhdrdata", kCMErrDamaged, "old version"};
        std::memcpy(saved->header, stored, sizeof stored);
        set_header_field(saved, kHeaderFlags, 0);
        scope.step("CopyContainer");
        if (!copy_container(c, saved))
            throw ContainerError{"CopyContainer", kCMErrNoMemory, "no memory"};
        add_flags(saved, kObjsAdd | kHdrMod);
        return finish(saved, new_path, work, kContainerWrite);
    } catch (...) {
        return give_up({saved}, work, heap);
    }
}

std::uint16_t CONTAINERISVALID(const char* path) {
    if (!path || !*path) return 0;
    StorageHandle h = STORAGEOPEN(path, kShareDenyNone);
    if (h == -1) return 0;
    std::uint8_t magic[2] = {};
    std::uint16_t got = STORAGEREAD(h, magic, 2);
    STORAGECLOSE(h);
    return got == 2 && magic[0] == 0x36 && magic[1] == 0x12 ? 1 : 0;
}

void CONTAINERGETFILENAME(ContainerHandle c, char* buffer) {
    if (!buffer) return;
    const char* path = valid(c) && c->path ? c->path : "";
    std::memcpy(buffer, path, std::strlen(path) + 1);
}

std::int16_t CONTAINERSETFILENAME(ContainerHandle c, const char* path) {
    if (!valid(c) || !path) return 0;
    QLFREE(c->path);
    c->path = heap_copy(c->heap, path);
    return c->path ? 0 : -1;
}

std::uint32_t CONTAINERSIZE(ContainerHandle c) {
    return valid(c) ? CONTAINERSIZE_STANDARDHND(c->refcon) : 0;
}

CMContainer CONTAINERGETBENTOCNTRIDFROMCNTR(ContainerHandle c) {
    return valid(c) ? c->library : nullptr;
}
}
