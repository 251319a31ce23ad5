// Container objects: found by kind and name, created, copied, renamed, deleted, enumerated.
#include "host/container_internal.h"

#include "platform/kernel/ansi.h"

#include <cstdio>
#include <vector>

namespace merok::host {

namespace {

// Stored names are read as the callers once read them: 32 bytes to test, 64 to find, 33 to list.
constexpr std::size_t kExistReadBytes = 32, kFindReadBytes = 64, kEnumReadBytes = 33;
// Exclusive: the numbers tried run from 1 to 15999.
constexpr int kUniqueNameLimit = 16000;

// Counts the characters without the NUL, so a name of exactly kMaxObjectName fits and needs a
// buffer one byte larger. Null does not fit.
bool name_fits(const char* name) {
    return name && std::strlen(name) <= kMaxObjectName;
}

// With existing set, the value already there is overwritten from offset 0; otherwise a new one is
// made. The NUL is written too ("AB" takes 3 bytes), so read_name stops at the new end even if
// bytes of a longer old name follow it.
void write_name(ContainerRecord* c, CMObject object, int data_kind, const char* name,
                bool existing) {
    CMValue v = existing ? CM(CMUseValue, object, c->properties[data_kind], c->types[data_kind])
                         : CM(_CMNewValue, object, c->properties[data_kind], c->types[data_kind]);
    if (!v) throw ContainerError{"name", kCMErrNotFound, "no name value"};
    CM(CMWriteValueData, v, name, 0, static_cast<CMSize>(std::strlen(name) + 1));
    CM(CMReleaseValue, v);
}

// True when every value of the object is one of the schema's (property, type) pairs other than
// the AFID name: such objects are copied by data kind, the others value by value.
bool copies_by_kind(ContainerRecord* c, CMObject o) {
    for (CMProperty p = CM(CMGetNextObjectProperty, o, nullptr); p;
         p = CM(CMGetNextObjectProperty, o, p)) {
        int k = data_kind_of(c, p);
        if (k == kNoDataKind || k == kAfidData) return false;
        // The null type counts the values of all types. With two values of which one has the
        // schema's type, 2 differs from 1 and the object is copied value by value, so the other is
        // not lost.
        if (CM(CMCountValues, o, p, nullptr) != CM(CMCountValues, o, p, c->types[k])) return false;
    }
    return true;
}

}  // namespace

// The buffer has one byte more than is read, which leaves room for the NUL when the stored name
// fills it: with max_bytes 32, a 40-byte name comes back as its first 32 characters. An empty
// value gives an empty string.
std::string read_name(CMValue value, std::size_t max_bytes) {
    std::vector<char> buf(max_bytes + 1, 0);
    CMSize got = CM(CMReadValueData, value, buf.data(), 0, static_cast<CMSize>(max_bytes));
    buf[std::min<std::size_t>(got, max_bytes)] = 0;
    return buf.data();
}

// An unknown kind compares with case, like a kind that is not case_blind.
bool names_equal(std::uint8_t kind, const std::string& a, const char* b) {
    const ObjectKindInfo* info = object_kind(kind);
    return info && info->case_blind ? merok::kernel::lstrcmpi(a.c_str(), b) == 0
                                    : merok::kernel::lstrcmp(a.c_str(), b) == 0;
}

// Having the finder property is what makes an object one of the kind. A null previous starts the
// walk, and an unknown kind ends it at once.
CMObject next_named(ContainerRecord* c, CMObject previous, std::uint8_t kind) {
    const ObjectKindInfo* info = object_kind(kind);
    if (!info) return nullptr;
    return CM(CMGetNextObjectWithProperty, c->library, previous, c->properties[info->finder]);
}

// Walks the kind's objects in library order, so of several with an equal name the first wins. A
// kind without names ignores name and answers its first object; callers that need a real name
// match must test info->named themselves.
CMObject find_object(ContainerRecord* c, std::uint8_t kind, const char* name,
                     std::size_t read_bytes) {
    const ObjectKindInfo* info = object_kind(kind);
    if (!info) return nullptr;
    if (!info->named) return next_named(c, nullptr, kind);
    if (!name) return nullptr;
    for (CMObject o = next_named(c, nullptr, kind); o; o = next_named(c, o, kind)) {
        CMValue v = CM(CMUseValue, o, c->properties[info->finder], c->types[info->finder]);
        // The object has the property but no value of the schema's type, so it has no name to
        // compare.
        if (!v) continue;
        // Only the first read_bytes bytes of the stored name take part in the comparison. The
        // string is a copy, so the value can be released before comparing.
        std::string stored = read_name(v, read_bytes);
        CM(CMReleaseValue, v);
        if (names_equal(kind, stored, name)) return o;
    }
    return nullptr;
}

// Makes the record for an open object and puts it on the container's list. library may be null, as
// CONTAINEROBJECTNEW fills it in afterwards. note_live comes last, so valid() accepts the handle
// only once its fields are set.
ContainerObjectRecord* object_record(ContainerRecord* c, CMObject library, std::uint8_t kind) {
    auto* o = heap_record<ContainerObjectRecord>(c->heap);
    if (!o) return nullptr;
    o->values = UtilListNewInHeap(c->heap);
    if (!o->values || UtilListAppend(c->objects, o) != 0) {
        UtilListDestroy(o->values);
        QLFREE(o);
        return nullptr;
    }
    o->library = library;
    o->kind = kind;
    o->container = c;
    note_live(o, c->heap);
    return o;
}

// The loop takes the first element each time and ends only because data_drop unlinks its record.
// forget_live precedes QLFREE so that a later call with the old handle is refused by valid()
// without reading freed memory.
void object_drop(ContainerObjectRecord* o) {
    while (o->values->first)
        data_drop(static_cast<ContainerDataRecord*>(o->values->first->element));
    UtilListRemove(o->container->objects, o);
    UtilListDestroy(o->values);
    forget_live(o);
    QLFREE(o);
}

// Values are closed while the object is still held, and the record goes last. If a library call
// throws before that, the record stays listed and live, which is why close_open_objects drops it
// in its catch.
void object_close(ContainerObjectRecord* o) {
    while (o->values->first)
        data_close(static_cast<ContainerDataRecord*>(o->values->first->element));
    CM(CMReleaseObject, o->library);
    object_drop(o);
}

// A plain walk will do here, as nothing is to be unlinked. An error from data_flush ends it,
// leaving the later values unflushed.
void flush_open_values(ContainerRecord* c) {
    for (UtilListNode* n = c->objects->first; n; n = n->next) {
        auto* o = static_cast<ContainerObjectRecord*>(n->element);
        for (UtilListNode* m = o->values->first; m; m = m->next)
            data_flush(static_cast<ContainerDataRecord*>(m->element));
    }
}

// Always works on the first object, since object_drop takes it off the list. On an error the
// failing object is dropped before the rethrow, so a repeated call starts with the next one
// instead of failing on the same object; the rest stay open.
void close_open_objects(ContainerRecord* c, bool flush) {
    while (c->objects->first) {
        auto* o = static_cast<ContainerObjectRecord*>(c->objects->first->element);
        if (flush) {
            try {
                object_close(o);
                continue;
            } catch (...) {
                object_drop(o);
                throw;
            }
        }
        object_drop(o);
    }
}

// Ends on a read of zero bytes, not on a short one. A value of two and a half pieces takes three
// reads with data and a fourth that returns 0. An empty value writes nothing.
void copy_value_data(CMValue from, CMValue to, std::uint8_t* buffer) {
    for (CMSize at = 0;;) {
        CMSize n = CM(CMReadValueData, from, buffer, at, kCopyPiece);
        if (!n) break;
        CM(CMWriteValueData, to, buffer, at, n);
        at += n;
    }
}

void copy_property_values(CMObject from, CMProperty p, ContainerRecord* target, CMObject to,
                          std::uint8_t* buffer) {
    for (CMValue v = CM(CMGetNextValue, from, p, nullptr); v; v = CM(CMGetNextValue, from, p, v)) {
        CMProperty property = nullptr;
        CMType type = nullptr;
        // Property and type handles belong to the source container, so they are carried over by
        // global name and registered in the target before the new value is made.
        CM(CMGetValueInfo, v, nullptr, nullptr, &property, &type, nullptr);
        CMProperty tp = CM(CMRegisterProperty, target->library, CM(CMGetGlobalName, property));
        CMType tt = CM(CMRegisterType, target->library, CM(CMGetGlobalName, type));
        CMValue tv = CM(_CMNewValue, to, tp, tt);
        copy_value_data(v, tv, buffer);
        CM(CMReleaseValue, tv);
    }
}

// The way of copying is settled per object before its first property. A library error leaves by
// exception, with the objects copied so far still in target.
bool copy_container(ContainerRecord* source, ContainerRecord* target) {
    CopyBuffer buffer(source);
    if (!buffer.get()) return false;
    for (CMObject o = CM(CMGetNextObject, source->library, nullptr); o;
         o = CM(CMGetNextObject, source->library, o)) {
        CMObject to = CM(CMNewObject, target->library);
        bool by_kind = copies_by_kind(source, o);
        for (CMProperty p = CM(CMGetNextObjectProperty, o, nullptr); p;
             p = CM(CMGetNextObjectProperty, o, p)) {
            if (!by_kind) {
                copy_property_values(o, p, target, to, buffer.get());
                continue;
            }
            // copies_by_kind has ruled out kNoDataKind and values of other types, so k can index
            // both tables. The same k means the same property in both containers, which saves
            // looking up names.
            int k = data_kind_of(source, p);
            CMValue from = CM(CMUseValue, o, p, source->types[k]);
            CMValue into = CM(_CMNewValue, to, target->properties[k], target->types[k]);
            copy_value_data(from, into, buffer.get());
            CM(CMReleaseValue, from);
            CM(CMReleaseValue, into);
        }
    }
    return true;
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

// The record is allocated before the library object, so running out of memory leaves the container
// unchanged. If a library call throws, the record is dropped and the caller gets null. For a kind
// without names, name is ignored and may be null.
ContainerObjectHandle CONTAINEROBJECTNEW(ContainerHandle c, std::uint8_t kind, const char* name) {
    return host_call(static_cast<ContainerObjectHandle>(nullptr), [&]() -> ContainerObjectHandle {
        const ObjectKindInfo* info = object_kind(kind);
        if (!valid(c) || !info || (info->named && !name_fits(name))) return nullptr;
        ContainerObjectRecord* o = object_record(c, nullptr, kind);
        if (!o) return nullptr;
        try {
            o->library = CM(CMNewObject, c->library);
            add_flags(c, kObjsAdd | kHdrMod);
            if (info->named) write_name(c, o->library, info->finder, name, false);
        } catch (...) {
            object_drop(o);
            throw;
        }
        return o;
    });
}

// Each successful call makes a new record, even for an object that is already open, and each
// record needs its own close.
ContainerObjectHandle CONTAINEROBJECTOPEN(ContainerHandle c, std::uint8_t kind, const char* name) {
    return host_call(static_cast<ContainerObjectHandle>(nullptr), [&]() -> ContainerObjectHandle {
        if (!valid(c)) return nullptr;
        CMObject found = find_object(c, kind, name, kFindReadBytes);
        return found ? object_record(c, found, kind) : nullptr;
    });
}

std::uint16_t CONTAINEROBJECTCLOSE(ContainerObjectHandle o) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        if (!valid(o)) return 0;
        object_close(o);
        return 1;
    });
}

std::uint16_t CONTAINEROBJECTDELETE(ContainerObjectHandle o) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        if (!valid(o)) return 0;
        // Both are copied out because object_drop frees o. Dropping makes no library calls, so
        // pending bytes of open values are not written, and the handle is dead even if
        // CMDeleteObject then fails and 0 is answered.
        ContainerRecord* c = o->container;
        CMObject library = o->library;
        object_drop(o);  // its values go with the object
        CM(CMDeleteObject, library);
        add_flags(c, kObjsDel | kHdrMod);
        return 1;
    });
}

std::uint16_t CONTAINEROBJECTCOPY(ContainerObjectHandle source, ContainerHandle target,
                                  const char* new_name) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        if (!valid(source) || !valid(target) || (new_name && !name_fits(new_name))) return 0;
        ContainerRecord* c = source->container;
        // The copy reads through the library, which does not yet have bytes still pending in the
        // source's open values.
        for (UtilListNode* n = source->values->first; n; n = n->next)
            data_flush(static_cast<ContainerDataRecord*>(n->element));
        CMObject to = CM(CMNewObject, target->library);
        add_flags(target, kObjsAdd | kHdrMod);
        CopyBuffer buffer(c);
        if (!buffer.get()) return 0;
        const ObjectKindInfo* info = object_kind(source->kind);
        // For a kind without names this is kNoDataKind. It can never equal k at the write below,
        // because such a property has already gone through copy_property_values, so new_name is
        // then ignored.
        int name_kind = info && info->named ? info->finder : kNoDataKind;
        for (CMProperty p = CM(CMGetNextObjectProperty, source->library, nullptr); p;
             p = CM(CMGetNextObjectProperty, source->library, p)) {
            int k = data_kind_of(c, p);
            CMValue from =
                k == kNoDataKind ? nullptr : CM(CMUseValue, source->library, p, c->types[k]);
            if (!from) {
                // A property of the schema's under another type, or none of the schema's.
                copy_property_values(source->library, p, target, to, buffer.get());
                continue;
            }
            CMValue into = CM(_CMNewValue, to, target->properties[k], target->types[k]);
            if (new_name && k == name_kind)
                CM(CMWriteValueData, into, new_name, 0,
                   static_cast<CMSize>(std::strlen(new_name) + 1));
            else
                copy_value_data(from, into, buffer.get());
            CM(CMReleaseValue, from);
            CM(CMReleaseValue, into);
        }
        return 1;
    });
}

// Kinds without names are refused, as find_object would pick their first object whatever old_name
// says. The flags are added only after the name is written, so a failed rename does not mark the
// container as changed.
std::uint16_t CONTAINEROBJECTRENAME(ContainerHandle c, const char* old_name, const char* new_name,
                                    std::uint8_t kind) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        const ObjectKindInfo* info = object_kind(kind);
        if (!valid(c) || !info || !info->named || !old_name || !name_fits(new_name)) return 0;
        CMObject o = find_object(c, kind, old_name, kFindReadBytes);
        if (!o) return 0;
        write_name(c, o, info->finder, new_name, true);
        // A rename changes the file: it must reach it at close.
        add_flags(c, kObjsMod | kHdrMod);
        return 1;
    });
}

// Without the named test, find_object would answer yes for any name as soon as one object of an
// unnamed kind exists.
std::uint16_t CONTAINERDOESOBJECTEXIST(ContainerHandle c, std::uint8_t kind, const char* name) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        const ObjectKindInfo* info = object_kind(kind);
        if (!valid(c) || !info || !info->named || !name) return 0;
        return find_object(c, kind, name, kExistReadBytes) ? 1 : 0;
    });
}

// Tries prefix1, prefix2 and so on: with 1 and 2 taken, out gets the prefix followed by 3. out is
// written only once a free name is found, so it keeps its old content on failure; it must hold
// kMaxObjectName + 1 bytes.
void CONTAINERGENERATEUNIQUENAME(ContainerHandle c, std::uint8_t kind, char* out) {
    host_call(0, [&] {
        const ObjectKindInfo* info = object_kind(kind);
        if (!valid(c) || !info || !info->prefix || !out) return 0;
        char name[kMaxObjectName + 1];
        for (int n = 1; n < kUniqueNameLimit; ++n) {
            std::snprintf(name, sizeof name, "%s%d", info->prefix, n);
            if (!find_object(c, kind, name, kExistReadBytes)) {
                std::memcpy(out, name, std::strlen(name) + 1);
                break;
            }
        }
        return 0;
    });
}

// Keeps no state: the caller passes the last answer back as previous, null to begin. buffer must
// hold 33 bytes, 32 of name and the NUL. An object without a name value is still answered, with an
// empty string, so that the walk goes on; null means the end or an error.
CMObject CONTAINERENUMOBJECTS(ContainerHandle c, CMObject previous, std::uint8_t kind,
                              char* buffer) {
    return host_call(static_cast<CMObject>(nullptr), [&]() -> CMObject {
        const ObjectKindInfo* info = object_kind(kind);
        if (!valid(c) || !info || !info->named || !buffer) return nullptr;
        CMObject o = next_named(c, previous, kind);
        if (!o) return nullptr;
        CMValue v = CM(CMUseValue, o, c->properties[info->finder], c->types[info->finder]);
        std::string name = v ? read_name(v, kEnumReadBytes - 1) : std::string();
        if (v) CM(CMReleaseValue, v);
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return o;
    });
}

ContainerObjectHandle CONTAINERENUMSCREENS(ContainerHandle c, ContainerObjectHandle cursor,
                                           char* buffer) {
    return host_call(static_cast<ContainerObjectHandle>(nullptr), [&]() -> ContainerObjectHandle {
        if (!valid(c) || !buffer) return nullptr;
        // The cursor is looked up by address before anything is read from it, so one that was
        // already freed at the end of a walk, or that belongs to another container, is refused.
        if (cursor && cursor_container(cursor) != c) return nullptr;
        if (!cursor) {
            // A cursor shaped like an object handle but not among the open objects; a caller
            // that stops early frees it with QLFREE.
            cursor = heap_record<ContainerObjectRecord>(c->heap);
            if (!cursor) return nullptr;
            cursor->kind = kObjectScreen;
            cursor->container = c;
            note_cursor(cursor, c);
        }
        // library is the position. It is not set above for a new cursor, so starting at the first
        // screen depends on heap_record handing it out null.
        CMObject o = next_named(c, cursor->library, kObjectScreen);
        if (!o) {
            // The end of the walk frees the cursor, so the caller must not use or free it after a
            // null answer here. It is forgotten first, while the address is still its own.
            forget_cursor(cursor);
            QLFREE(cursor);
            return nullptr;
        }
        cursor->library = o;
        CMValue v = CM(CMUseValue, o, c->properties[kScreenNameData], c->types[kScreenNameData]);
        std::string name = v ? read_name(v, kEnumReadBytes - 1) : std::string();
        if (v) CM(CMReleaseValue, v);
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return cursor;
    });
}

// Answers the library's own object, not a counted copy; it is of use only while the object is
// open.
CMObject CONTAINERGETOBJECTFROMCNOBJECT(ContainerObjectHandle o) {
    return valid(o) ? o->library : nullptr;
}
ContainerHandle CONTAINERGETCNTRFROMOBJECT(ContainerObjectHandle o) {
    return valid(o) ? o->container : nullptr;
}
}
