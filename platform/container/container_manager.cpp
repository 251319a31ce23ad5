// The container library over its own file layout (container_format.h). Value data is written
// to the file as it comes, each value as a list of segments; the table of contents follows at
// close. Records stay valid until their container closes.
#include "platform/container/container_manager.h"

#include "platform/container/container_format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

// Containers in the open set are the ones that is_open accepts. The set does not own them: they
// are freed by forget, and CMEndSession empties it before the session goes.
struct CMSessionRec {
    CMMetaHandler meta = nullptr;
    std::map<std::string, CMMetaHandler> types;
    std::set<CMContainerRec*> open;
};

// One record serves both for objects and for the global names behind properties and types;
// is_global_name tells them apart, and a name keeps id 0. The values listed here are owned by the
// container, not by the object.
struct CMObjectRec {
    CMContainerRec* container = nullptr;
    std::uint32_t id = 0;
    bool deleted = false;
    bool is_global_name = false;
    std::string global_name;
    std::vector<CMValueRec*> values;  // live values in creation order
};

// The segments are in the order of the value's own bytes, wherever they lie in the file, and their
// lengths add up to size. Reading and writing both rely on that.
struct CMValueRec {
    CMObjectRec* object = nullptr;
    CMObjectRec* property = nullptr;
    CMObjectRec* type = nullptr;
    std::uint32_t size = 0;
    bool deleted = false;
    std::vector<cmformat::Segment> segments;
};

// Owns the records handed out as handles. They are held by pointer, so a handle keeps its address
// while the vectors grow, and deleted records stay so that an old handle is recognised as deleted.
struct CMContainerRec {
    CMSessionRec* session = nullptr;
    CMRefCon file = nullptr;
    CMCloseHandler close = nullptr;
    CMReadHandler read = nullptr;
    CMWriteHandler write = nullptr;
    CMFlushHandler flush = nullptr;
    CMSizeHandler size = nullptr;
    bool writable = false;
    bool write_failed = false;  // such a container is never completed: its data is not whole
    // The first byte after the value data: appended data goes here, and at close the table of
    // contents does.
    std::uint32_t data_end = 0;
    std::uint32_t next_id = 1;
    std::vector<std::unique_ptr<CMObjectRec>> objects;  // creation order, deleted ones kept
    std::vector<std::unique_ptr<CMObjectRec>> names;
    std::vector<std::unique_ptr<CMValueRec>> values;
};

namespace {

// Used inside the library to leave a call early; entry catches it and turns it into a report. It
// does not derive from std::exception, so it needs a catch clause of its own.
struct CmError {
    CMErrorNbr code;
    std::string message;
};

[[noreturn]] void raise(CMErrorNbr code, std::string message) {
    throw CmError{code, std::move(message)};
}

// The session of the most recent start: errors without a container of their own go there.
CMSessionRec*& current_session() {
    static CMSessionRec* s = nullptr;
    return s;
}

std::set<CMSessionRec*>& sessions() {
    static std::set<CMSessionRec*> s;
    return s;
}

void report(CMSessionRec* s, CMErrorNbr code, const char* message) {
    // The set is searched by pointer value, so a session that has ended is recognised without
    // being read. Its errors then go to the current session, and without a handler there they are
    // dropped.
    if (!s || !sessions().count(s)) s = current_session();
    if (!s || !s->meta) return;
    if (auto h = reinterpret_cast<CMErrorHandler>(s->meta(nullptr, CM_OP_ERROR))) h(code, message);
}

// Runs one entry point: a failure is reported to the session and the failed value answered.
template <class R, class F>
R entry(CMSessionRec* s, R failed, F&& body) {
    try {
        return body();
    } catch (const CmError& e) {
        report(s, e.code, e.message.c_str());
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception clause, which would otherwise catch bad_alloc too
        // and report it as an I/O error.
        report(s, kCMErrNoMemory, "out of memory");
    } catch (const std::exception& e) {
        report(s, kCMErrIo, e.what());
    }
    return failed;
}

template <class F>
void entry_void(CMSessionRec* s, F&& body) {
    // entry needs a value to answer, so a body without one is given a 0 that nobody reads.
    entry(s, 0, [&] {
        body();
        return 0;
    });
}

// A null handle gives a null session, which report replaces with the current one. Other handles
// are read through, so their container must not have been closed yet.
CMSessionRec* session_of(CMContainerRec* c) {
    return c ? c->session : nullptr;
}
CMSessionRec* session_of(CMObjectRec* o) {
    return o ? session_of(o->container) : nullptr;
}
CMSessionRec* session_of(CMValueRec* v) {
    return v ? session_of(v->object) : nullptr;
}

// A container joins the set after it has been opened and loaded, so load has to use helpers that
// do not make this test.
bool is_open(CMContainerRec* c) {
    return c && c->session && c->session->open.count(c);
}

// An open container fit for work: after a failed write nothing more is done with it but abort.
CMContainerRec* need(CMContainerRec* c) {
    if (!is_open(c)) raise(kCMErrBadArgument, "not an open container");
    if (c->write_failed) raise(kCMErrIo, "a write to the container failed: it can only be aborted");
    return c;
}

CMObjectRec* need_object(CMObjectRec* o) {
    // Names share the record type with objects and must be turned away by hand. The container is
    // tested before the deleted mark, so after a failed write the caller hears of that first.
    if (!o || o->is_global_name) raise(kCMErrBadArgument, "not an object");
    need(o->container);
    if (o->deleted) raise(kCMErrNotFound, "object was deleted");
    return o;
}

CMObjectRec* need_name(CMObjectRec* o, CMContainerRec* c) {
    // Names are compared by record, so one registered in another container is refused even when it
    // is spelled the same.
    if (!o || !o->is_global_name || o->container != c)
        raise(kCMErrBadArgument, "not a property or type of this container");
    return o;
}

CMValueRec* need_value(CMValueRec* v) {
    if (!v) raise(kCMErrBadArgument, "not a value");
    // Deleting an object marks its values as well, and testing the object first reports that the
    // object is gone, not just the value.
    need_object(v->object);
    if (v->deleted) raise(kCMErrNotFound, "value was deleted");
    return v;
}

// Containers made by _CMOpenNewContainer are writable; those from CMOpenContainer refuse changes
// to objects and values.
void need_writable(CMContainerRec* c) {
    if (!c->writable) raise(kCMErrReadOnly, "container opened for reading");
}

// The meta handler answers an operation's name with a function pointer. The cast is unchecked, so
// H must be the handler type that belongs to op.
template <class H>
H handler(CMMetaHandler meta, const char* op) {
    auto h = reinterpret_cast<H>(meta(nullptr, op));
    if (!h) raise(kCMErrNoHandler, std::string("no handler for ") + op);
    return h;
}

std::unique_ptr<CMContainerRec> new_container(CMSessionRec* s, CMRefCon file, const char* type_name,
                                              std::int32_t mode) {
    if (!s || !sessions().count(s)) raise(kCMErrBadArgument, "not a session");
    if (!type_name) raise(kCMErrBadArgument, "no type name");
    // The type name must have been registered with CMSetMetaHandler before; a null handler
    // registered there counts as none.
    auto t = s->types.find(type_name);
    if (t == s->types.end() || !t->second)
        raise(kCMErrNoHandler, std::string("no handlers for ") + type_name);
    CMMetaHandler meta = t->second;
    auto c = std::make_unique<CMContainerRec>();
    c->session = s;
    c->file = file;
    // The six handlers are looked up before open is called, so a missing one fails while there is
    // no open file to close. Once this function returns, a caller that gives up must call close
    // itself, as the record does not.
    auto open = handler<CMOpenHandler>(meta, CM_OP_OPEN);
    c->close = handler<CMCloseHandler>(meta, CM_OP_CLOSE);
    c->read = handler<CMReadHandler>(meta, CM_OP_READ);
    c->write = handler<CMWriteHandler>(meta, CM_OP_WRITE);
    c->flush = handler<CMFlushHandler>(meta, CM_OP_FLUSH);
    c->size = handler<CMSizeHandler>(meta, CM_OP_SIZE);
    if (open(file, mode) != 0) raise(kCMErrIo, "cannot open the container file");
    return c;
}

void read_exact(CMContainerRec* c, std::uint32_t offset, void* buffer, std::uint32_t n) {
    // A short read counts as a failure, and a length of zero does not reach the handler.
    if (n && c->read(c->file, offset, buffer, n) != static_cast<std::int32_t>(n))
        raise(kCMErrIo, "cannot read the container file");
}

void write_exact(CMContainerRec* c, std::uint32_t offset, const void* buffer, std::uint32_t n) {
    if (n && c->write(c->file, offset, buffer, n) != static_cast<std::int32_t>(n)) {
        // Set before raising, so that need refuses later work and the container can no longer be
        // completed with missing data; CMAbortContainer still accepts it.
        c->write_failed = true;
        raise(kCMErrIo, "cannot write the container file");
    }
}

CMObjectRec* name_object(CMContainerRec* c, const char* name) {
    // An empty name has to be stopped here, because decode_toc would refuse the finished file.
    if (!name || !*name || std::strlen(name) > 0xFFFF) raise(kCMErrBadArgument, "bad global name");
    // Registering a name again gives the same record, which is why the rest of the code can
    // compare properties and types by pointer. Both share this list, so one name used as property
    // and as type is one record.
    for (auto& n : c->names)
        if (n->global_name == name) return n.get();
    auto n = std::make_unique<CMObjectRec>();
    n->container = c;
    n->is_global_name = true;
    n->global_name = name;
    c->names.push_back(std::move(n));
    return c->names.back().get();
}

// Ids must be passed in rising order: complete writes objects in the order of this list, and
// decode_toc refuses a table whose ids do not rise.
CMObjectRec* add_object(CMContainerRec* c, std::uint32_t id) {
    auto o = std::make_unique<CMObjectRec>();
    o->container = c;
    o->id = id;
    c->objects.push_back(std::move(o));
    return c->objects.back().get();
}

CMValueRec* add_value(CMObjectRec* o, CMObjectRec* property, CMObjectRec* type) {
    // Deleted values are no longer in this list, so their pair of property and type can be used
    // again.
    for (CMValueRec* v : o->values)
        if (v->property == property && v->type == type)
            raise(kCMErrDuplicateValue, "the object already has a value of this property and type");
    auto v = std::make_unique<CMValueRec>();
    v->object = o;
    v->property = property;
    v->type = type;
    o->values.push_back(v.get());
    o->container->values.push_back(std::move(v));
    return o->values.back();
}

void load(CMContainerRec* c) {
    std::int64_t size = c->size(c->file);
    // A file of 19 bytes cannot hold a trailer and is refused here, as is a negative size. The
    // upper bound keeps the casts to 32 bits below exact.
    if (size < static_cast<std::int64_t>(cmformat::kTrailerSize) || size > 0xFFFFFFFF)
        raise(kCMErrDamaged, "not a container file");
    std::uint8_t tail[cmformat::kTrailerSize];
    read_exact(c, static_cast<std::uint32_t>(size - cmformat::kTrailerSize), tail, sizeof tail);
    try {
        auto trailer = cmformat::decode_trailer(tail, static_cast<std::uint64_t>(size));
        // decode_trailer has matched the length against the file's size, so the buffer cannot be
        // larger than the file.
        std::vector<std::uint8_t> bytes(trailer.toc_length);
        read_exact(c, trailer.toc_offset, bytes.data(), trailer.toc_length);
        cmformat::Toc toc = cmformat::decode_toc(bytes, trailer);
        std::vector<CMObjectRec*> names;
        for (const auto& n : toc.names) names.push_back(name_object(c, n.c_str()));
        for (const auto& e : toc.objects) {
            CMObjectRec* o = add_object(c, e.id);
            for (const auto& ve : e.values) {
                // The table counts names from 1 and the vector from 0; decode_toc has already
                // checked the range.
                CMValueRec* v = add_value(o, names[ve.property - 1], names[ve.type - 1]);
                v->size = ve.size;
                v->segments = ve.segments;
            }
            c->next_id = e.id + 1;
        }
        c->data_end = trailer.toc_offset;
    } catch (const cmformat::FormatError& e) {
        // Caught here because a format error means a damaged file when reading; left to entry it
        // would be reported as an I/O error.
        raise(kCMErrDamaged, e.what());
    }
}

void complete(CMContainerRec* c) {
    cmformat::Toc toc;
    // Maps a name's record to its index in the table. The size is taken after the push, so the
    // first name gets 1. Past 65535 the index would wrap, but encode_toc then throws before the
    // table is written.
    std::map<const CMObjectRec*, std::uint16_t> index;
    for (auto& n : c->names) {
        toc.names.push_back(n->global_name);
        index[n.get()] = static_cast<std::uint16_t>(toc.names.size());
    }
    for (auto& o : c->objects) {
        // A deleted object leaves a gap in the ids, which the reader accepts. Its data stays in
        // the file with nothing pointing to it.
        if (o->deleted) continue;
        cmformat::ObjectEntry e{o->id, {}};
        for (CMValueRec* v : o->values)
            e.values.push_back({index[v->property], index[v->type], v->size, v->segments});
        toc.objects.push_back(std::move(e));
    }
    std::vector<std::uint8_t> tail;
    try {
        tail = cmformat::encode_tail(toc, c->data_end);
    } catch (const cmformat::FormatError& e) {
        raise(kCMErrIo, e.what());
    }
    // The offset must be the one given to encode_tail, since the trailer records it.
    write_exact(c, c->data_end, tail.data(), static_cast<std::uint32_t>(tail.size()));
    if (c->flush(c->file) != 0) raise(kCMErrIo, "cannot flush the container file");
}

// Frees the container with its objects, names and values, so handles obtained from it end here.
void forget(CMContainerRec* c) {
    c->session->open.erase(c);
    delete c;
}

}  // namespace

extern "C" {

CMSession CMStartSession(CMMetaHandler session_handler, CMRefCon) {
    // Does without entry: there is no new session to report to yet, so a failure is shown by the
    // null answer alone.
    try {
        auto s = std::make_unique<CMSessionRec>();
        s->meta = session_handler;
        CMSessionRec* p = s.release();
        sessions().insert(p);
        current_session() = p;
        return p;
    } catch (...) {
        return nullptr;
    }
}

void CMEndSession(CMSession s, std::uint8_t close_open) {
    if (!s || !sessions().count(s)) return;
    // Works on a copy, because closing a container takes it out of the session's set during the
    // loop.
    std::vector<CMContainerRec*> open(s->open.begin(), s->open.end());
    for (CMContainerRec* c : open) {
        if (close_open) CMCloseContainer(c);
        // A close that failed leaves the container in the set. Aborting it then keeps it from
        // outliving the session it points to.
        if (s->open.count(c)) CMAbortContainer(c);
    }
    sessions().erase(s);
    // Another live session takes over the stray errors. The set is ordered by address, so it need
    // not be the newest one.
    if (current_session() == s)
        current_session() = sessions().empty() ? nullptr : *sessions().begin();
    delete s;
}

void CMSetMetaHandler(CMSession s, const char* type_name, CMMetaHandler handler) {
    entry_void(s, [&] {
        if (!s || !sessions().count(s) || !type_name)
            raise(kCMErrBadArgument, "bad meta handler registration");
        // Registering a type again replaces its handler. Containers already open keep the
        // functions they looked up when they were opened.
        s->types[type_name] = handler;
    });
}

CMContainer CMOpenContainer(CMSession s, CMRefCon file, const char* type_name, CMContainerUseMode) {
    return entry(s, static_cast<CMContainer>(nullptr), [&] {
        auto c = new_container(s, file, type_name, 0);
        try {
            load(c.get());
        } catch (...) {
            // The file was opened by new_container, and dropping the record would not close it.
            // Throwing on lets entry report the first error.
            c->close(c->file);
            throw;
        }
        s->open.insert(c.get());
        return c.release();
    });
}

CMContainer _CMOpenNewContainer(CMSession s, CMRefCon file, const char* type_name,
                                CMContainerUseMode, CMGeneration, CMContainerFlags, ...) {
    return entry(s, static_cast<CMContainer>(nullptr), [&] {
        // Nothing is written to the file yet. Until CMCloseContainer adds the table and trailer,
        // it cannot be opened as a container.
        auto c = new_container(s, file, type_name, 1);
        c->writable = true;
        s->open.insert(c.get());
        return c.release();
    });
}

void CMCloseContainer(CMContainer c) {
    entry_void(session_of(c), [&] {
        need(c);
        if (c->writable) complete(c);
        // A failed close matters after writing; a reader has lost nothing by it. When this or
        // complete raises, forget is not reached, so the handle stays valid and can be passed to
        // CMAbortContainer.
        if (c->close(c->file) != 0 && c->writable)
            raise(kCMErrIo, "cannot close the container file");
        forget(c);
    });
}

void CMAbortContainer(CMContainer c) {
    entry_void(session_of(c), [&] {
        // Tests is_open and not need, so that a container with a failed write can still be got rid
        // of. No table is written.
        if (!is_open(c)) raise(kCMErrBadArgument, "not an open container");
        c->close(c->file);
        forget(c);
    });
}

// Works on a container opened for reading too, since a reader needs the handle to look values up.
// A name the file lacks gets a record that matches no value.
CMProperty CMRegisterProperty(CMContainer c, const char* name) {
    return entry(session_of(c), static_cast<CMProperty>(nullptr),
                 [&] { return name_object(need(c), name); });
}

CMType CMRegisterType(CMContainer c, const char* name) {
    return entry(session_of(c), static_cast<CMType>(nullptr),
                 [&] { return name_object(need(c), name); });
}

const char* CMGetGlobalName(CMObject o) {
    return entry(session_of(o), static_cast<const char*>(nullptr), [&] {
        if (!o || !o->is_global_name) raise(kCMErrBadArgument, "not a property or type");
        need(o->container);
        // Points into the name's record, so the text lasts until the container closes.
        return o->global_name.c_str();
    });
}

CMObject CMNewObject(CMContainer c) {
    return entry(session_of(c), static_cast<CMObject>(nullptr), [&] {
        need(c);
        need_writable(c);
        return add_object(c, c->next_id++);
    });
}

CMObject CMGetNextObject(CMContainer c, CMObject current) {
    return entry(session_of(c), static_cast<CMObject>(nullptr), [&]() -> CMObject {
        need(c);
        bool after = current == nullptr;
        for (auto& o : c->objects) {
            if (after && !o->deleted) return o.get();
            // Set after the test above, so current itself is not returned. A deleted current still
            // marks its place: with objects 1, 2 and 3, deleting 2 and asking for the next after
            // it gives 3.
            if (o.get() == current) after = true;
        }
        return nullptr;
    });
}

CMObject CMGetNextObjectWithProperty(CMContainer c, CMObject current, CMProperty property) {
    return entry(session_of(c), static_cast<CMObject>(nullptr), [&]() -> CMObject {
        need_name(property, need(c));
        bool after = current == nullptr;
        for (auto& o : c->objects) {
            if (after && !o->deleted &&
                std::any_of(o->values.begin(), o->values.end(),
                            [&](CMValueRec* v) { return v->property == property; }))
                return o.get();
            if (o.get() == current) after = true;
        }
        return nullptr;
    });
}

CMProperty CMGetNextObjectProperty(CMObject o, CMProperty current) {
    return entry(session_of(o), static_cast<CMProperty>(nullptr), [&]() -> CMProperty {
        need_object(o);
        // Lists the distinct properties by first appearance: values under A, B and A again give A,
        // then B, then null. A current property whose last value has been deleted is not found,
        // which ends the walk.
        std::vector<CMObjectRec*> order;
        for (CMValueRec* v : o->values)
            if (std::find(order.begin(), order.end(), v->property) == order.end())
                order.push_back(v->property);
        if (!current) return order.empty() ? nullptr : order.front();
        auto it = std::find(order.begin(), order.end(), current);
        return it == order.end() || it + 1 == order.end() ? nullptr : *(it + 1);
    });
}

// Releasing frees nothing, as the container owns the record. A deleted object may still be
// released, so need_object is not used.
void CMReleaseObject(CMObject o) {
    entry_void(session_of(o), [&] {
        if (!o || o->is_global_name) raise(kCMErrBadArgument, "not an object");
        need(o->container);
    });
}

void CMDeleteObject(CMObject o) {
    entry_void(session_of(o), [&] {
        need_object(o);
        need_writable(o->container);
        // The marks make handles to these values fail from now on, and clearing the list hides
        // them from searches. Their bytes stay in the file.
        for (CMValueRec* v : o->values) v->deleted = true;
        o->values.clear();
        o->deleted = true;
    });
}

CMValue _CMNewValue(CMObject o, CMProperty property, CMType type, ...) {
    return entry(session_of(o), static_cast<CMValue>(nullptr), [&] {
        need_object(o);
        need_writable(o->container);
        // The value starts with size 0 and no segments; its first data comes from
        // CMWriteValueData.
        return add_value(o, need_name(property, o->container), need_name(type, o->container));
    });
}

CMValue CMUseValue(CMObject o, CMProperty property, CMType type) {
    return entry(session_of(o), static_cast<CMValue>(nullptr), [&]() -> CMValue {
        need_object(o);
        for (CMValueRec* v : o->values)
            if (v->property == property && v->type == type) return v;
        // A missing value is an ordinary answer here and is not reported as an error.
        return nullptr;
    });
}

CMCount CMCountValues(CMObject o, CMProperty property, CMType type) {
    return entry(session_of(o), CMCount{0}, [&] {
        need_object(o);
        return static_cast<CMCount>(
            std::count_if(o->values.begin(), o->values.end(), [&](CMValueRec* v) {
                // A null property or type matches anything, so passing null for both counts the
                // object's live values.
                return (!property || v->property == property) && (!type || v->type == type);
            }));
    });
}

CMValue CMGetNextValue(CMObject o, CMProperty property, CMValue current) {
    return entry(session_of(o), static_cast<CMValue>(nullptr), [&]() -> CMValue {
        need_object(o);
        bool after = current == nullptr;
        for (CMValueRec* v : o->values) {
            if (after && v->property == property) return v;
            // This walk covers live values alone, so a deleted current is not found and ends it:
            // fetch the next value before deleting this one.
            if (v == current) after = true;
        }
        return nullptr;
    });
}

void CMGetValueInfo(CMValue v, CMContainer* container, CMObject* object, CMProperty* property,
                    CMType* type, CMGeneration* generation) {
    entry_void(session_of(v), [&] {
        need_value(v);
        if (container) *container = v->object->container;
        if (object) *object = v->object;
        if (property) *property = v->property;
        if (type) *type = v->type;
        if (generation) *generation = 1;
    });
}

CMSize CMGetValueSize(CMValue v) {
    return entry(session_of(v), CMSize{0}, [&] { return need_value(v)->size; });
}

CMSize CMReadValueData(CMValue v, void* buffer, CMSize offset, CMSize max_size) {
    return entry(session_of(v), CMSize{0}, [&]() -> CMSize {
        need_value(v);
        if (!buffer && max_size) raise(kCMErrBadArgument, "no buffer");
        // Reading at or past the end gives 0 bytes and no error. It also keeps the subtraction
        // below from wrapping.
        if (offset >= v->size) return 0;
        CMSize want = std::min(max_size, v->size - offset), done = 0;
        std::uint32_t start = 0;
        auto* out = static_cast<std::uint8_t*>(buffer);
        // start is where the segment begins within the value. With segments of 10 and 5 bytes,
        // reading 4 bytes from offset 8 takes 2 from the first at 8, then 2 from the second at 0.
        for (const auto& s : v->segments) {
            if (done == want) break;
            std::uint32_t at = offset + done;
            if (at < start + s.length) {
                std::uint32_t in = at - start, n = std::min(s.length - in, want - done);
                read_exact(v->object->container, s.offset + in, out + done, n);
                done += n;
            }
            start += s.length;
        }
        return done;
    });
}

void CMWriteValueData(CMValue v, const void* buffer, CMSize offset, CMSize size) {
    entry_void(session_of(v), [&] {
        need_value(v);
        CMContainerRec* c = v->object->container;
        need_writable(c);
        // An offset equal to the size appends; a larger one would leave a gap that no segment
        // covers.
        if ((!buffer && size) || offset > v->size)
            raise(kCMErrBadArgument, "write beyond the end of the value");
        if (static_cast<std::uint64_t>(c->data_end) + size > 0x7FFFFFFF)
            raise(kCMErrIo, "container too large");
        auto* in = static_cast<const std::uint8_t*>(buffer);
        // Bytes that fall on existing data are overwritten in place, and the rest is appended.
        // Writing 6 bytes at offset 8 of a 10-byte value gives an overlap of 2 and a rest of 4,
        // for a new size of 14.
        CMSize overlap = std::min(size, v->size - offset), done = 0;
        std::uint32_t start = 0;
        for (const auto& s : v->segments) {
            if (done == overlap) break;
            std::uint32_t at = offset + done;
            if (at < start + s.length) {
                std::uint32_t inside = at - start, n = std::min(s.length - inside, overlap - done);
                write_exact(c, s.offset + inside, in + done, n);
                done += n;
            }
            start += s.length;
        }
        CMSize rest = size - overlap;
        if (!rest) return;
        // Written before the records change, so a failed write leaves size and segments describing
        // the data as it was.
        write_exact(c, c->data_end, in + overlap, rest);
        // The last segment can grow only while it ends at data_end. With A at 0 to 10 and B at 10
        // to 15, adding 3 bytes to A starts a new segment at 15, and 2 more bytes then extend that
        // one to 5.
        if (!v->segments.empty() &&
            v->segments.back().offset + v->segments.back().length == c->data_end)
            v->segments.back().length += rest;
        else
            v->segments.push_back({c->data_end, rest});
        c->data_end += rest;
        v->size += rest;
    });
}

void CMDeleteValue(CMValue v) {
    entry_void(session_of(v), [&] {
        need_value(v);
        need_writable(v->object->container);
        auto& vals = v->object->values;
        // The search cannot miss, because need_value has shown that the value is live and live
        // values are in this list.
        vals.erase(std::find(vals.begin(), vals.end(), v));
        v->deleted = true;
    });
}

// Nothing is freed, and a deleted value may be released as well.
void CMReleaseValue(CMValue v) {
    entry_void(session_of(v), [&] {
        if (!v) raise(kCMErrBadArgument, "not a value");
    });
}

// The generated functions accept whatever arguments they are called with. They have no session to
// go by, so they pass null and the error goes to the current one.
#define CM_DEFINE_UNSUPPORTED(name)                                     \
    void* name(void*, ...) {                                            \
        report(nullptr, kCMErrNotSupported, #name " is not supported"); \
        return nullptr;                                                 \
    }
// The list macro applies the definition above to its names, so an entry point that gains a real
// body must leave that list or it would be defined twice.
CM_UNSUPPORTED_ENTRY_POINTS(CM_DEFINE_UNSUPPORTED)
#undef CM_DEFINE_UNSUPPORTED
}
