// The object run time of a session: lifetime of script-class instances and of the cells that
// stand for host objects, reference counts, the object lists, the hash table of host object
// keys, the control-procedure protocol (zsi_adt.h) and the ON EVENT bindings.
//
// Value slots name an object by a 32-bit handle with a generation, so a reference kept after
// the object was destroyed finds nothing and counts as Nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "script/core/memory_budget.h"
#include "script/core/values/value_slot.h"
#include "script/runtime/interpreter/live_handles.h"
#include "zsi_adt.h"

namespace merok::script {

class ObjectRunTime;

// A link of an object list: a ring whose head points at itself when the list is empty.
struct ObjectLink {
    ObjectLink* next = this;
    ObjectLink* prev = this;
    bool linked() const { return next != this; }
    void unlink() {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }
    void insertAfter(ObjectLink& head) {  // right behind the head
        unlink();
        next = head.next;
        prev = &head;
        head.next->prev = this;
        head.next = this;
    }
};

struct ObjectList {
    ObjectLink head;
    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    bool empty() const { return !head.linked(); }
    std::uint32_t size() const;
    // Moves every object of this list right behind other's head.
    void spliceInto(ObjectList& other);
};

struct EventBinding {
    std::uint16_t eventId;
    std::uint32_t module;   // module of the handler
    std::uint16_t handler;  // handler procedure symbol
};

enum class ObjectKind : std::uint8_t { Script, Host };

struct ObjectBase : ObjectLink {
    ObjectKind kind;
    std::uint32_t module = 0;  // module of the class symbol
    std::uint16_t classSymbol = 0;
    std::uint32_t refs = 0;
    std::uint32_t handle = 0;          // the slot form of the object
    std::list<EventBinding> bindings;  // newest first
    explicit ObjectBase(ObjectKind k) : kind(k) {}
    virtual ~ObjectBase() = default;
};

struct ScriptInstance : ObjectBase {
    ScriptInstance() : ObjectBase(ObjectKind::Script) {}
    std::unique_ptr<std::uint8_t[]> data;  // null: deleted
    std::uint32_t size = 0;
};

// What a cell needs of its host class (from the class registration).
struct HostClassInfo {
    std::uint32_t module = 0;
    std::uint16_t classSymbol = 0;
    std::uint16_t classId = 0;
    std::uint32_t classValue = 0;
    std::uint32_t library = 0;
    ZSICLASSCONTROLPROC control = nullptr;  // null: the session's client procedure
};

struct HostObjectCell : ObjectBase {
    HostObjectCell() : ObjectBase(ObjectKind::Host) {}
    ZSIOBJECTCONTEXT context{};
    std::uint32_t classValue = 0;
    std::uint32_t library = 0;
    ZSICLASSCONTROLPROC control = nullptr;
    HostObjectCell* nextInBucket = nullptr;
    std::uint16_t hash = 0;
    bool destroying = false;  // a destroy request (code 42) is outstanding
};

// Cells by host object key; bucket counts grow and shrink through a list of primes.
class ObjectHashTable {
public:
    static constexpr std::uint16_t kBucketCounts[13] = {13,   31,   61,   127,   251,   509,  1021,
                                                        2039, 4093, 8191, 16381, 32749, 65521};
    static constexpr std::uint16_t kTopLevel = 12;
    static std::uint16_t Hash(std::uint32_t key) {
        return static_cast<std::uint16_t>((key >> 16) + (key & 0xFFFF));
    }

    ObjectHashTable() { rebuild(0); }
    HostObjectCell* lookup(std::uint32_t key) const;
    void insert(HostObjectCell* cell);
    void remove(HostObjectCell* cell);
    void resize(std::uint16_t level);
    // Takes every cell out (the table starts again at level 0) and answers them.
    std::vector<HostObjectCell*> drain();

    std::uint32_t entries() const { return entries_; }
    std::uint16_t bucketCount() const { return static_cast<std::uint16_t>(buckets_.size()); }
    std::uint16_t nonEmpty() const { return nonEmpty_; }
    std::uint16_t level() const { return level_; }

private:
    void rebuild(std::uint16_t level);
    void chain(HostObjectCell* cell);
    std::vector<HostObjectCell*> buckets_;
    std::uint32_t entries_ = 0;
    std::uint16_t nonEmpty_ = 0;
    std::uint16_t level_ = 0;
};

class ObjectRunTime {
public:
    // What the object run time needs of the interpreter; all may stay empty.
    struct Hooks {
        // Runs the class's Delete procedure and releases the members of an instance.
        std::function<void(ScriptInstance&)> deleteInstance;
        // Is the module still loaded (handlers of unloaded modules are dropped)?
        std::function<bool(std::uint32_t module)> moduleLoaded;
        // The session's client procedure, for classes that name no library.
        std::function<ZSICLIENTPROC()> clientProc;
        // A class registered by its id (for host objects answered by the host).
        std::function<const HostClassInfo*(std::uint16_t classId)> classById;
        StringPool* strings = nullptr;
    };

    explicit ObjectRunTime(std::uint32_t session);
    ~ObjectRunTime();
    ObjectRunTime(const ObjectRunTime&) = delete;
    ObjectRunTime& operator=(const ObjectRunTime&) = delete;

    Hooks hooks;
    // The budget script instances take from (none: unbounded).
    MemoryBudget* budget = nullptr;
    std::uint32_t session() const { return session_; }
    void setSession(std::uint32_t session) { session_ = session; }

    // Destroys everything the run time still holds.
    void close();

    ObjectBase* find(std::uint32_t handle) const { return handles_.get(handle); }
    // Null, destroyed, deleted or keyless objects are nothing.
    bool isNothing(std::uint32_t handle) const;
    // Raises 91 for an object that is nothing.
    ObjectBase& requireLive(std::uint32_t handle) const;

    void addRef(std::uint32_t handle);
    void release(std::uint32_t handle);
    // The reference a function result held is given back: at 0 the object goes to the
    // current call list instead of being destroyed.
    void releaseResult(std::uint32_t handle);

    std::uint32_t createScriptInstance(std::uint32_t module, std::uint16_t classSymbol,
                                       std::uint32_t size);
    // A cell for a key the host answered; key 0 leaves it unhashed. Finds no existing cell:
    // callers look the key up first (cellForKey does both).
    std::uint32_t makeCellForKey(std::uint32_t key, const HostClassInfo& cls);
    std::uint32_t makeEmptyCell(const HostClassInfo& cls) { return makeCellForKey(0, cls); }
    std::uint32_t cellForKey(std::uint32_t key, const HostClassInfo& cls);
    HostObjectCell* lookupKey(std::uint32_t key) const { return hash_.lookup(key); }
    // Code 41: a cell whose key is 0 when the host made no object.
    std::uint32_t createHostObject(const HostClassInfo& cls, std::uint16_t argc, ValueSlot* args);
    // Code 43: the cell of a named object, or 0.
    std::uint32_t bindNamedObject(const HostClassInfo& cls, RunString name);
    // The DELETE statement (the object must be live).
    void deleteObject(std::uint32_t handle);
    // The host says the object is gone: the cell leaves the hash table.
    bool hostDestroyed(std::uint32_t key);

    // Code 47: dest is cleared, typed declaredType (a ValueType, with the Variant flag for a
    // Variant property) and filled; answers the host's answer.
    std::uint16_t getHostProperty(std::uint32_t handle, std::uint16_t propertyId,
                                  std::uint16_t declaredType, const HostClassInfo* declaredClass,
                                  ValueSlot& dest);
    // Code 48, with the value in host form; raises 161 when the key changed.
    void setHostProperty(std::uint32_t handle, std::uint16_t propertyId, ValueSlot& value);
    // Code 49; raises 161 when the key changed.
    std::uint16_t callHostMethod(std::uint32_t handle, std::uint16_t methodId, std::uint16_t argc,
                                 ValueSlot* args);

    void addEventBinding(std::uint32_t handle, std::uint16_t eventId, std::uint32_t module,
                         std::uint16_t handler);
    // handler 0 removes every binding of the event; raises 166 when a given handler is not bound.
    void removeEventBinding(std::uint32_t handle, std::uint16_t eventId, std::uint32_t module,
                            std::uint16_t handler);
    const EventBinding* nextLiveBinding(std::uint16_t eventId, std::uint32_t handle);

    // Statistics 30 to 36; 0 for any other n.
    std::uint32_t statistic(std::uint16_t n) const;

    // The list of objects made during a procedure: destroyed when the scope ends.
    class CallScope {
    public:
        explicit CallScope(ObjectRunTime& rt);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ObjectRunTime& rt_;
        ObjectList list_;
        ObjectList* saved_;
        ObjectList** savedOwner_;
    };
    // A thread's own run list while its loop runs; its objects go to the session run list
    // when the thread is deleted (spliceToSession).
    void setRunList(ObjectList* list) { currentRun_ = list ? list : &sessionRun_; }
    void spliceToSession(ObjectList& threadList);

    // Call-temporaries lists of running procedures, owned here so that no frame outlives
    // its objects: openCallList makes one and makes it current; closeCallList, with the
    // caller's list current again, destroys its objects and frees it. deferCallList: the
    // running procedure has no list yet; the first object that goes to one opens it and
    // stores it in `*owner`, so that a call that makes no object opens none.
    void deferCallList(ObjectList** owner) {
        currentCall_ = nullptr;
        listOwner_ = owner;
    }
    ObjectList* openCallList() {
        if (openCalls_ == callLists_.size()) return openNewCallList();
        return currentCall_ = callLists_[openCalls_++].get();
    }
    void closeCallList(ObjectList* list) {
        // The common case: the call that opened the list last closes it, and it is empty.
        if (openCalls_ && callLists_[openCalls_ - 1].get() == list && list->empty()) {
            --openCalls_;
            return;
        }
        closeCallListSlow(list);
    }
    void setCallList(ObjectList* list) { currentCall_ = list ? list : &sessionCall_; }

    const ObjectHashTable& hashTable() const { return hash_; }

private:
    friend class CallScope;
    ZSICLASSCONTROLPROC procOf(const HostObjectCell& cell) const;
    std::uint16_t send(HostObjectCell& cell, std::uint16_t code, uintptr_t block);
    std::uint32_t adopt(ObjectBase* obj);
    void unreferenced(ObjectBase& obj);
    void destroy(ObjectBase& obj);
    void flushDeleted();
    void flushList(ObjectList& list);
    ObjectList* openNewCallList();
    void closeCallListSlow(ObjectList* list);
    // The list an object made or given back now goes to, opened when it was deferred.
    ObjectList& callList() { return currentCall_ ? *currentCall_ : *(*listOwner_ = openCallList()); }
    void deleteInstanceData(ScriptInstance& inst);

    std::uint32_t session_;
    std::uint32_t live_ = 0;
    bool closing_ = false;
    bool flushing_ = false;
    ObjectList sessionCall_, sessionRun_, deleted_;
    ObjectList* currentCall_ = &sessionCall_;  // null: deferred (listOwner_)
    ObjectList** listOwner_ = nullptr;
    // The open call lists in the order they were opened, then emptied ones kept for the
    // next calls, so that a call allocates none.
    std::vector<std::unique_ptr<ObjectList>> callLists_;
    std::size_t openCalls_ = 0;
    ObjectList* currentRun_ = &sessionRun_;
    ObjectHashTable hash_;
    LiveHandles<ObjectBase> handles_;
};

}  // namespace merok::script
