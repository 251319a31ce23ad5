// Attaching the object run time to a session, and the ADT exports a host calls about the
// objects of its classes.
#include "script/runtime/objects/session_objects.h"

#include <cstring>

#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/objects/object_ops.h"
#include "zsi_adt.h"

namespace merok::script {

// The hooks keep the raw addresses of the session and of its new run time. The session must
// therefore stay at one address after this call, and the run time, owned by s.objects_rt, must
// live as long as a hook can be called.
void AttachObjectRunTime(ScriptSession& s) {
    s.objects_rt = std::make_unique<ObjectRunTime>(s.handle);
    ObjectRunTime* rt = s.objects_rt.get();
    ScriptSession* session = &s;
    rt->hooks.strings = &s.strings;
    rt->budget = &s.memory;
    // The client is read when the hook is called, so a later change of session->client takes
    // effect.
    rt->hooks.clientProc = [session] { return session->client; };
    rt->hooks.classById = [session](std::uint16_t id) { return HostClassById(*session, id); };
    s.objects.isNothing = [rt](std::uint32_t h) { return rt->isNothing(h); };
    s.objects.addRef = [rt](std::uint32_t h) { rt->addRef(h); };
    s.objects.release = [rt](std::uint32_t h) { rt->release(h); };
    rt->hooks.deleteInstance = [session](ScriptInstance& inst) {
        DeleteInstanceContents(*session, inst);
    };
    rt->hooks.moduleLoaded = [session](std::uint32_t id) {
        // An id may name no module, or one that this session has not loaded; both answer false.
        ScriptModule* m = ModuleById(id);
        return m && IsLoadedModule(*session, m);
    };
    s.objects.setProperty = [session](std::uint32_t object, std::uint32_t owner,
                                      std::uint16_t index, ValueSlot& value) {
        StoreHostProperty(*session, object, owner, index, value);
    };
}

namespace {

// Uses just the key from the host's reference. An unknown session, a session with no run time and
// a null reference all give null.
HostObjectCell* CellOf(ZSISESSION h, const void* ref) {
    ScriptSession* s = SessionOf(h);
    if (!s || !s->objects_rt || !ref) return nullptr;
    return s->objects_rt->lookupKey(static_cast<const ZSIOBJECTCONTEXT*>(ref)->key);
}

}  // namespace

}  // namespace merok::script

using namespace merok::script;

extern "C" {

ZSISTATUS ZSIADTGETPROPERTY(ZSISESSION session, const void* ref, uint16_t property, void* slot) {
    if (!slot) return ZSI_S_OK;
    try {
        HostObjectCell* cell = CellOf(session, ref);
        // CellOf gives null for a bad session as well as for an unknown key, so this test keeps
        // the two answers apart.
        if (!SessionOf(session)) return SessionRefusal(session, ZSI_S_OK);
        if (!cell) return ZSI_S_NOTAVAILABLE;
        // Cleared before the call, so the slot holds zero bytes if no procedure exists or the
        // procedure writes nothing.
        std::memset(slot, 0, sizeof(ValueSlot));
        ZSIADTPROPERTYBLOCK block = {slot, property,
                                     static_cast<const ZSIOBJECTCONTEXT*>(ref)->class_id};
        ZSICLASSCONTROLPROC proc = cell->control ? cell->control : SessionOf(session)->client;
        if (proc)
            proc(session, ZSI_ADT_GETPROPERTY, reinterpret_cast<uintptr_t>(&cell->context),
                 reinterpret_cast<uintptr_t>(&block));
        return ZSI_S_OK;
    } catch (...) {
        // A C++ exception must not cross into the C caller.
        return ZSI_S_OK;
    }
}

ZSISTATUS ZSIADTDESTROYED(ZSISESSION session, const void* ref) {
    ScriptSession* s = SessionOf(session);
    if (!s || !ref || !s->objects_rt) return SessionRefusal(session, ZSI_S_BADARG);
    return s->objects_rt->hostDestroyed(static_cast<const ZSIOBJECTCONTEXT*>(ref)->key)
               ? ZSI_S_OK
               : ZSI_S_NOTAVAILABLE;
}

}  // extern "C"
