// The object run time: lists, reference counts, destruction and the host class protocol.
#include "script/runtime/objects/object_runtime.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "script/core/values/run_error.h"

namespace merok::script {

namespace {

// Clears a flag however the scope ends.
struct FlagScope {
    // The end of the scope writes false rather than the earlier value, so a second scope on the
    // same flag would clear it too early. flushDeleted and deleteObject test their flag before
    // they open one.
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};

// Valid for the links behind a list head but not for the head itself, which is a bare ObjectLink.
// Callers check that the list is not empty first.
ObjectBase* AsObject(ObjectLink* l) {
    return static_cast<ObjectBase*>(l);
}

}  // namespace

// Walks the whole ring, so the cost grows with the list. The head is the end mark and is not
// counted.
std::uint32_t ObjectList::size() const {
    std::uint32_t n = 0;
    for (const ObjectLink* l = head.next; l != &head; l = l->next) ++n;
    return n;
}

void ObjectList::spliceInto(ObjectList& other) {
    // In an empty list head.next is the head itself, and splicing would link that head into the
    // other ring as if it were an object.
    if (empty() || &other == this) return;
    ObjectLink* first = head.next;
    ObjectLink* last = head.prev;
    head.next = head.prev = &head;
    last->next = other.head.next;
    other.head.next->prev = last;
    other.head.next = first;
    first->prev = &other.head;
}

// ---- hash table ----

HostObjectCell* ObjectHashTable::lookup(std::uint32_t key) const {
    // Different keys can share a hash: 0x00010002 and 0x00020001 both fold to 3 and land in bucket
    // 3 of 13. That is why the full key is compared along the chain.
    for (HostObjectCell* c = buckets_[Hash(key) % buckets_.size()]; c; c = c->nextInBucket)
        if (c->context.key == key) return c;
    return nullptr;
}

// Links the cell at the front of its bucket by the stored hash, which must be set already. It
// neither looks for a duplicate key nor resizes, so resize can use it to refill the table.
void ObjectHashTable::chain(HostObjectCell* cell) {
    HostObjectCell*& b = buckets_[cell->hash % buckets_.size()];
    if (!b) ++nonEmpty_;
    cell->nextInBucket = b;
    b = cell;
    ++entries_;
}

void ObjectHashTable::insert(HostObjectCell* cell) {
    cell->hash = Hash(cell->context.key);
    chain(cell);
    std::uint32_t count = bucketCount();
    // Grows when the used buckets hold three cells on average and more than about three quarters
    // of the buckets are in use. With 13 buckets the limit is 13 - 3 = 10, so 11 used buckets and
    // 33 entries move the table to 31. The division is sound because chain has just made at least
    // one bucket non-empty.
    if (entries_ / nonEmpty_ >= 3 && nonEmpty_ > count - count / 4 && level_ < kTopLevel)
        resize(level_ + 1);
}

void ObjectHashTable::remove(HostObjectCell* cell) {
    HostObjectCell** p = &buckets_[cell->hash % buckets_.size()];
    while (*p && *p != cell) p = &(*p)->nextInBucket;
    // A cell that is not in the table leaves the counters untouched, so removing it twice does no
    // harm.
    if (!*p) return;
    *p = cell->nextInBucket;
    cell->nextInBucket = nullptr;
    --entries_;
    if (!buckets_[cell->hash % buckets_.size()]) --nonEmpty_;
    // Tested first because the next branch divides by nonEmpty_. An emptied table drops straight
    // to the smallest size.
    if (nonEmpty_ == 0) {
        if (level_ > 0) resize(0);
    } else if (entries_ / nonEmpty_ < 2 && nonEmpty_ * 2u < bucketCount() && level_ > 0) {
        // Shrinks one level when chains are short and under half of the buckets are used. With 31
        // buckets, 15 used and 29 entries, 29 / 15 gives 1 and 30 is below 31, so the table
        // returns to 13. The gap to the growth limits keeps it from switching back and forth.
        resize(level_ - 1);
    }
}

// Forgets the chains without touching the cells, so the caller must have collected them before.
void ObjectHashTable::rebuild(std::uint16_t level) {
    buckets_.assign(kBucketCounts[level], nullptr);
    entries_ = 0;
    nonEmpty_ = 0;
    level_ = level;
}

void ObjectHashTable::resize(std::uint16_t level) {
    std::vector<HostObjectCell*> fresh;
    try {
        // The new buckets are allocated before anything is changed, so a failure leaves the table
        // usable at its old level.
        fresh.assign(kBucketCounts[level], nullptr);
    } catch (const std::bad_alloc&) {
        RaiseRunError(kErrOutOfMemory);  // the old table stays
    }
    std::vector<HostObjectCell*> old;
    old.swap(buckets_);
    buckets_.swap(fresh);
    // chain counts the entries and used buckets again from zero as the cells move over.
    entries_ = 0;
    nonEmpty_ = 0;
    level_ = level;
    for (std::size_t i = old.size(); i-- > 0;) {
        for (HostObjectCell* c = old[i]; c;) {
            // Read before chain, which overwrites nextInBucket with the link of the new bucket.
            HostObjectCell* next = c->nextInBucket;
            chain(c);
            c = next;
        }
    }
}

std::vector<HostObjectCell*> ObjectHashTable::drain() {
    std::vector<HostObjectCell*> cells;
    for (HostObjectCell* b : buckets_)
        for (HostObjectCell* c = b; c; c = c->nextInBucket) cells.push_back(c);
    // The links are cleared after the collecting loop because that loop still follows them.
    for (HostObjectCell* c : cells) c->nextInBucket = nullptr;
    rebuild(0);
    return cells;
}

// ---- run time ----

ObjectRunTime::ObjectRunTime(std::uint32_t session) : session_(session) {}

ObjectRunTime::~ObjectRunTime() {
    try {
        close();
    } catch (...) {
        // nothing may leave a destructor
    }
}

void ObjectRunTime::close() {
    closing_ = true;
    flushList(sessionRun_);
    flushList(sessionCall_);
    // A thread's run list or a call scope's list may be current and is not among the session
    // lists. currentCall_ may also be null while the opening of a list is deferred.
    if (currentRun_ != &sessionRun_) flushList(*currentRun_);
    if (currentCall_ && currentCall_ != &sessionCall_) flushList(*currentCall_);
    {
        // With the flag set, a script object whose last reference goes during this flush just
        // joins deleted_, and the loop here takes it too.
        FlagScope f(flushing_);
        flushList(deleted_);
    }
    for (std::size_t i = 0; i < openCalls_; ++i) flushList(*callLists_[i]);
    callLists_.clear();
    openCalls_ = 0;
    // Catches cells that sit on a list not flushed above, for instance the run list of a thread
    // that is not current.
    for (HostObjectCell* c : hash_.drain()) {
        c->context.key = 0;  // already out of the table
        destroy(*c);
    }
    // The lists that were current may have just been freed with callLists_, so both pointers
    // return to the session's own lists.
    currentRun_ = &sessionRun_;
    currentCall_ = &sessionCall_;
    closing_ = false;
}

// Destroys the objects whatever their reference count. Destruction can run script and host code
// that adds objects to this list or takes some off, so the head is read again on each turn and the
// object is unlinked before it is destroyed.
void ObjectRunTime::flushList(ObjectList& list) {
    while (!list.empty()) {
        ObjectBase* obj = AsObject(list.head.next);
        obj->unlink();
        destroy(*obj);
    }
}

// Takes ownership of obj, also on failure, when it gives back the budget and deletes the object
// before raising. A new object has no references and waits on the call list: it dies when that
// list is flushed unless addRef moves it to a run list first.
std::uint32_t ObjectRunTime::adopt(ObjectBase* obj) {
    std::uint32_t h = handles_.add(obj);
    if (!h) {
        if (obj->kind == ObjectKind::Script && budget)
            budget->Give(sizeof(ScriptInstance) + static_cast<ScriptInstance*>(obj)->size);
        delete obj;
        RaiseRunError(kErrOutOfMemory);
    }
    obj->handle = h;
    obj->insertAfter(callList().head);
    ++live_;
    return h;
}

bool ObjectRunTime::isNothing(std::uint32_t handle) const {
    ObjectBase* obj = find(handle);
    if (!obj) return true;
    // DELETE frees the data but leaves the object and its handle in place, so other variables that
    // hold the handle see Nothing.
    if (obj->kind == ObjectKind::Script) return !static_cast<ScriptInstance*>(obj)->data;
    return static_cast<HostObjectCell*>(obj)->context.key == 0;
}

ObjectBase& ObjectRunTime::requireLive(std::uint32_t handle) const {
    if (isNothing(handle)) RaiseRunError(kErrObjectNotSet);
    return *find(handle);
}

void ObjectRunTime::addRef(std::uint32_t handle) {
    ObjectBase* obj = find(handle);
    if (!obj) return;
    // Only the step from 0 to 1 moves the object, from the temporaries of a call to the current
    // run list. insertAfter unlinks it first, so an object is on one list at a time.
    if (++obj->refs == 1) obj->insertAfter(currentRun_->head);
}

void ObjectRunTime::release(std::uint32_t handle) {
    ObjectBase* obj = find(handle);
    // The count is unsigned and would wrap below 0. An object under destruction has count 0 as
    // well, so references released by its own members stop here.
    if (!obj || obj->refs == 0) return;
    if (--obj->refs == 0) unreferenced(*obj);
}

void ObjectRunTime::releaseResult(std::uint32_t handle) {
    ObjectBase* obj = find(handle);
    if (!obj || obj->refs == 0) return;
    // The caller still has to use the result, so the object lives on until the call list is
    // flushed or a new reference takes it off.
    if (--obj->refs == 0) obj->insertAfter(callList().head);
}

void ObjectRunTime::unreferenced(ObjectBase& obj) {
    if (obj.kind == ObjectKind::Host) {
        obj.unlink();
        destroy(obj);
        return;
    }
    // Script objects are queued because their Delete procedure can release further objects. If A
    // holds B and B holds C, destroying A queues B, and the running loop takes B and then C
    // without nesting deeper for each link.
    obj.insertAfter(deleted_.head);
    flushDeleted();
}

void ObjectRunTime::flushDeleted() {
    if (flushing_) return;  // the running flush takes the newcomers too
    FlagScope f(flushing_);
    flushList(deleted_);
}

// The data must stay in place while the hook runs, since the hook works on the members. It is
// dropped even when the hook throws, so the instance counts as deleted either way.
void ObjectRunTime::deleteInstanceData(ScriptInstance& inst) {
    if (!inst.data) return;
    if (hooks.deleteInstance) {
        try {
            hooks.deleteInstance(inst);
        } catch (...) {
            inst.data.reset();
            throw;
        }
    }
    inst.data.reset();
}

void ObjectRunTime::destroy(ObjectBase& obj) {
    // An object being destroyed is held by nothing: a reference to itself (or to an object
    // that holds it) among what its Delete procedure lets go finds it at 0 and cannot destroy
    // it a second time.
    obj.refs = 0;
    if (obj.kind == ObjectKind::Script) {
        auto& inst = static_cast<ScriptInstance&>(obj);
        try {
            deleteInstanceData(inst);
        } catch (...) {
            // a failing Delete procedure does not keep the object alive
        }
    } else {
        auto& cell = static_cast<HostObjectCell&>(obj);
        // A key other than 0 means that the cell is in the table and the host was told of the
        // reference. Cells that were deleted, or never got a key, skip both steps.
        if (cell.context.key != 0) {
            hash_.remove(&cell);
            send(cell, ZSI_ADT_RELEASED, 0);
        }
        cell.bindings.clear();
    }
    // The size outlives the data, so an instance emptied by DELETE still gives back its full cost,
    // and does so only here.
    if (obj.kind == ObjectKind::Script && budget)
        budget->Give(sizeof(ScriptInstance) + static_cast<ScriptInstance&>(obj).size);
    // Needed although flushList unlinks first: createHostObject passes a cell that is still on a
    // call list, and a Delete procedure that takes a reference to its own object puts it back on a
    // run list.
    obj.unlink();
    handles_.remove(obj.handle);
    --live_;
    delete &obj;
}

std::uint32_t ObjectRunTime::createScriptInstance(std::uint32_t module, std::uint16_t classSymbol,
                                                  std::uint32_t size) {
    const std::size_t cost = sizeof(ScriptInstance) + size;
    // Taken outside the try, so the handler below gives back only a cost that was really taken.
    if (budget) budget->Take(cost);
    std::unique_ptr<ScriptInstance> inst;
    try {
        inst = std::make_unique<ScriptInstance>();
        // The parentheses zero the members. A class without members still gets one byte, as
        // non-null data is what marks an instance as live.
        inst->data.reset(new std::uint8_t[size ? size : 1]());
    } catch (...) {
        if (budget) budget->Give(cost);
        throw;
    }
    inst->module = module;
    inst->classSymbol = classSymbol;
    inst->size = size;
    // Stands after the try because adopt returns the cost itself on failure; inside it, the budget
    // would be credited twice.
    return adopt(inst.release());
}

ZSICLASSCONTROLPROC ObjectRunTime::procOf(const HostObjectCell& cell) const {
    if (cell.control) return cell.control;
    return hooks.clientProc ? hooks.clientProc() : nullptr;
}

std::uint16_t ObjectRunTime::send(HostObjectCell& cell, std::uint16_t code, uintptr_t block) {
    ZSICLASSCONTROLPROC proc = procOf(cell);
    // Without a procedure the answer is 0, which deleteObject reads as consent to the destruction.
    if (!proc) return 0;
    // The host gets the address of the cell's own context and can change the key in it, which is
    // why the property store and the method call compare the key afterwards.
    return proc(session_, code, reinterpret_cast<uintptr_t>(&cell.context), block);
}

std::uint32_t ObjectRunTime::makeCellForKey(std::uint32_t key, const HostClassInfo& cls) {
    auto* cell = new HostObjectCell;
    cell->module = cls.module;
    cell->classSymbol = cls.classSymbol;
    cell->context = {key, session_, cls.classId};
    cell->classValue = cls.classValue;
    cell->library = cls.library;
    cell->control = cls.control;
    std::uint32_t h = adopt(cell);
    if (key != 0) {
        hash_.insert(cell);
        send(*cell, ZSI_ADT_REFERENCED, 0);
    }
    return h;
}

std::uint32_t ObjectRunTime::cellForKey(std::uint32_t key, const HostClassInfo& cls) {
    if (key == 0) return 0;
    // One host object has one cell, so references obtained in different ways share a handle. The
    // class passed in is ignored when the cell exists.
    if (HostObjectCell* c = hash_.lookup(key)) return c->handle;
    return makeCellForKey(key, cls);
}

std::uint32_t ObjectRunTime::createHostObject(const HostClassInfo& cls, std::uint16_t argc,
                                              ValueSlot* args) {
    std::uint32_t h = makeEmptyCell(cls);
    auto& cell = static_cast<HostObjectCell&>(*find(h));
    // The host writes the new key into this copy, so the cell stays keyless and out of the table
    // until the key has been checked against existing cells.
    ZSIOBJECTCONTEXT copy = {0, session_, cls.classId};
    ZSIADTCREATEBLOCK block = {argc, args, cls.classValue};
    ZSICLASSCONTROLPROC proc = procOf(cell);
    if (proc)
        proc(session_, ZSI_ADT_CREATE, reinterpret_cast<uintptr_t>(&copy),
             reinterpret_cast<uintptr_t>(&block));
    if (copy.key != 0) {
        if (HostObjectCell* other = hash_.lookup(copy.key)) {
            // The host answered an object the script already holds: use that cell.
            destroy(cell);
            return other->handle;
        }
        // Must come before insert, which computes the hash from the key in the context.
        cell.context = copy;
        hash_.insert(&cell);
        send(cell, ZSI_ADT_REFERENCED, 0);
    }
    return h;
}

std::uint32_t ObjectRunTime::bindNamedObject(const HostClassInfo& cls, RunString name) {
    ZSIOBJECTCONTEXT ctx = {0, session_, cls.classId};
    ZSICLASSCONTROLPROC proc =
        cls.control ? cls.control : (hooks.clientProc ? hooks.clientProc() : nullptr);
    if (proc) proc(session_, ZSI_ADT_BIND, reinterpret_cast<uintptr_t>(&ctx), name);
    return cellForKey(ctx.key, cls);
}

void ObjectRunTime::deleteObject(std::uint32_t handle) {
    ObjectBase& obj = requireLive(handle);
    if (obj.kind == ObjectKind::Script) {
        // Only the contents go. The object keeps its handle and count until its last reference is
        // released or its list is flushed.
        deleteInstanceData(static_cast<ScriptInstance&>(obj));
        return;
    }
    auto& cell = static_cast<HostObjectCell&>(obj);
    // The host may run script during the destroy request, and a DELETE of the same object from
    // there must not send a second one.
    if (cell.destroying || cell.context.key == 0) return;
    std::uint16_t answer;
    {
        FlagScope f(cell.destroying);
        answer = send(cell, ZSI_ADT_DESTROY, 0);
    }
    // Any other answer refuses the destruction, and the object stays live. If the host reported
    // the object gone through hostDestroyed during the request, the removal finds nothing and
    // changes nothing.
    if (answer == 0) {
        hash_.remove(&cell);
        cell.context.key = 0;
    }
}

bool ObjectRunTime::hostDestroyed(std::uint32_t key) {
    HostObjectCell* cell = key ? hash_.lookup(key) : nullptr;
    if (!cell) return false;
    hash_.remove(cell);
    // The cell remains for the variables that refer to it, which now see Nothing. With key 0, its
    // later destruction sends no release message.
    cell->context.key = 0;
    return true;
}

std::uint16_t ObjectRunTime::getHostProperty(std::uint32_t handle, std::uint16_t propertyId,
                                             std::uint16_t declaredType,
                                             const HostClassInfo* declaredClass, ValueSlot& dest) {
    auto& cell = static_cast<HostObjectCell&>(requireLive(handle));
    dest = MakeEmptySlot();
    bool variant = (declaredType & kTypeWordVariant) != 0;
    // The low byte tells the host which type is expected; the Variant flag is kept aside.
    dest.type = static_cast<std::uint8_t>(declaredType & 0xFF);
    ZSIADTPROPERTYBLOCK block = {&dest, propertyId, 0};
    std::uint16_t answer = send(cell, ZSI_ADT_GETPROPERTY, reinterpret_cast<uintptr_t>(&block));
    // Set after the call because the host may have overwritten the whole slot.
    if (variant) dest.markVariant();
    if (dest.type == VtHostObject) {
        std::uint32_t key = dest.v.object;
        const HostClassInfo* cls = declaredClass;
        // A class id answered by the host takes precedence, as the object may be of another class
        // than the declared one. An unknown id falls back to the declared class.
        if (dest.aux && hooks.classById)
            if (const HostClassInfo* byId = hooks.classById(dest.aux)) cls = byId;
        if (key == 0 || !cls) {
            dest.setEmpty();
        } else {
            // The host answers with its own key, while script slots hold handles, so the key is
            // exchanged for the handle of its cell.
            std::uint32_t h = cellForKey(key, *cls);
            ObjectBase* obj = find(h);
            dest = MakeEmptySlot();
            dest.v.object = h;
            dest.type = VtHostObject;
            dest.extra = obj->module;
            dest.aux = obj->classSymbol;
        }
    } else if (dest.type == VtString && hooks.strings) {
        if (dest.extra == ZSI_ADT_PLAIN_TEXT) {
            // The pointer is read before the slot is cleared, and the text is copied into the
            // string pool.
            const char* text = static_cast<const char*>(dest.v.ptr);
            std::uint8_t flags = dest.flags;
            dest = MakeEmptySlot();
            dest.setString(ToRunString(*hooks.strings, text));
            dest.flags = flags;
        } else if (!hooks.strings->IsRunString(dest.v.str)) {
            std::uint8_t flags = dest.flags;
            dest.setString(hooks.strings->Empty());
            dest.flags = flags;
        }
    }
    return answer;
}

void ObjectRunTime::setHostProperty(std::uint32_t handle, std::uint16_t propertyId,
                                    ValueSlot& value) {
    auto& cell = static_cast<HostObjectCell&>(requireLive(handle));
    std::uint32_t key = cell.context.key;
    ZSIADTPROPERTYBLOCK block = {&value, propertyId, 0};
    send(cell, ZSI_ADT_SETPROPERTY, reinterpret_cast<uintptr_t>(&block));
    // The script object would now stand for something else. This also catches a host that
    // destroyed the object during the store, since hostDestroyed sets the key to 0.
    if (cell.context.key != key) RaiseRunError(kErrHandleChanged);
}

std::uint16_t ObjectRunTime::callHostMethod(std::uint32_t handle, std::uint16_t methodId,
                                            std::uint16_t argc, ValueSlot* args) {
    auto& cell = static_cast<HostObjectCell&>(requireLive(handle));
    std::uint32_t key = cell.context.key;
    ZSIADTMETHODBLOCK block = {args, argc, methodId};
    std::uint16_t answer = send(cell, ZSI_ADT_CALLMETHOD, reinterpret_cast<uintptr_t>(&block));
    // Raised after the method has run, so its effects stay but its answer is lost.
    if (cell.context.key != key) RaiseRunError(kErrHandleChanged);
    return answer;
}

namespace {
bool HasEvent(const ObjectBase& obj, std::uint16_t eventId) {
    for (const EventBinding& b : obj.bindings)
        if (b.eventId == eventId) return true;
    return false;
}
}  // namespace

void ObjectRunTime::addEventBinding(std::uint32_t handle, std::uint16_t eventId,
                                    std::uint32_t module, std::uint16_t handler) {
    ObjectBase& obj = requireLive(handle);
    // Determined before the new binding is added. With two handlers bound to event 5, the host
    // gets one EVENTON, for the first of them.
    bool first = !HasEvent(obj, eventId);
    try {
        obj.bindings.push_front({eventId, module, handler});
    } catch (const std::bad_alloc&) {
        RaiseRunError(kErrOutOfMemory);
    }
    if (first && obj.kind == ObjectKind::Host)
        send(static_cast<HostObjectCell&>(obj), ZSI_ADT_EVENTON, eventId);
}

void ObjectRunTime::removeEventBinding(std::uint32_t handle, std::uint16_t eventId,
                                       std::uint32_t module, std::uint16_t handler) {
    ObjectBase& obj = requireLive(handle);
    bool removed = false;
    for (auto it = obj.bindings.begin(); it != obj.bindings.end();) {
        // Handler 0 matches the bindings of the event from any module; otherwise both the symbol
        // and its module must agree, as symbols are numbered per module.
        bool match = it->eventId == eventId &&
                     (handler == 0 || (it->handler == handler && it->module == module));
        if (match) {
            it = obj.bindings.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The host is told to stop only when the last binding of the event has gone, the counterpart
    // of the single EVENTON.
    if (removed && obj.kind == ObjectKind::Host && !HasEvent(obj, eventId))
        send(static_cast<HostObjectCell&>(obj), ZSI_ADT_EVENTOFF, eventId);
    if (handler != 0 && !removed) RaiseRunError(kErrHandlerNotAttached);
}

// Answers the newest binding whose module is still loaded and erases the dead ones it passes on
// the way. The pointer leads into the object's list and is valid only until that binding is
// removed.
const EventBinding* ObjectRunTime::nextLiveBinding(std::uint16_t eventId, std::uint32_t handle) {
    ObjectBase* obj = find(handle);
    if (!obj) return nullptr;
    bool dropped = false;
    for (auto it = obj->bindings.begin(); it != obj->bindings.end();) {
        if (it->eventId != eventId) {
            ++it;
        } else if (!hooks.moduleLoaded || hooks.moduleLoaded(it->module)) {
            return &*it;
        } else {
            it = obj->bindings.erase(it);
            dropped = true;
        }
    }
    // Reached only after the whole list was searched without a live binding, so nothing is left
    // for the event.
    if (dropped && obj->kind == ObjectKind::Host)
        send(static_cast<HostObjectCell&>(*obj), ZSI_ADT_EVENTOFF, eventId);
    return nullptr;
}

std::uint32_t ObjectRunTime::statistic(std::uint16_t n) const {
    switch (n) {
        case 30:
            return live_;
        case 31:
            return hash_.entries();
        case 32:
            // A deferred call list has not been opened yet and counts as empty.
            return currentCall_ ? currentCall_->size() : 0;
        case 33:
            return currentRun_->size();
        case 34:
            return sessionRun_.size();
        case 35:
            return sessionCall_.size();
        case 36:
            return flushing_ ? deleted_.size() : 0;
        default:
            return 0;
    }
}

ObjectRunTime::CallScope::CallScope(ObjectRunTime& rt)
    : rt_(rt), saved_(rt.currentCall_), savedOwner_(rt.listOwner_) {
    // The owner pointer is saved too, because a procedure run inside the scope may defer its own
    // list and replace it.
    rt_.currentCall_ = &list_;
}

ObjectRunTime::CallScope::~CallScope() {
    // The outer list is restored before the flush, so objects made by Delete procedures go to the
    // caller's list and not to the one that is going away.
    rt_.currentCall_ = saved_;
    rt_.listOwner_ = savedOwner_;
    try {
        rt_.flushList(list_);
    } catch (...) {
        // host callbacks of destruction never stop the return
    }
}

ObjectList* ObjectRunTime::openNewCallList() {
    try {
        // Held by pointer because the objects link to the address of the list head, which must not
        // move when the vector grows.
        callLists_.push_back(std::make_unique<ObjectList>());
    } catch (const std::bad_alloc&) {
        RaiseRunError(kErrOutOfMemory);
    }
    currentCall_ = callLists_[openCalls_++].get();
    return currentCall_;
}

void ObjectRunTime::closeCallListSlow(ObjectList* list) {
    for (std::size_t i = openCalls_; i-- > 0;) {
        if (callLists_[i].get() != list) continue;
        // The closed list goes right behind the open ones, kept for the next call.
        const auto at = callLists_.begin() + static_cast<std::ptrdiff_t>(i);
        // With A, B and C open and D spare, closing B gives A, C, B, D and two open lists. The
        // order of the others is kept.
        std::rotate(at, at + 1, callLists_.begin() + static_cast<std::ptrdiff_t>(openCalls_));
        --openCalls_;
        if (currentCall_ == list) currentCall_ = &sessionCall_;
        constexpr std::size_t kSpareLists = 64;
        // Drops the spare at the very end, which cannot be the list just closed, as more than 64
        // spares lie behind the open ones.
        if (callLists_.size() > openCalls_ + kSpareLists) callLists_.pop_back();
        if (list->empty()) return;
        try {
            flushList(*list);
        } catch (...) {
            // A list whose flush failed is not used again.
            callLists_.erase(callLists_.begin() + static_cast<std::ptrdiff_t>(openCalls_));
            throw;
        }
        return;
    }
}

void ObjectRunTime::spliceToSession(ObjectList& threadList) {
    // The thread's list goes away with the thread, so it must not remain current.
    if (currentRun_ == &threadList) currentRun_ = &sessionRun_;
    threadList.spliceInto(sessionRun_);
}

}  // namespace merok::script
