// The interpreter as the service "ZSI " of the service registry (zas.h): a host that starts
// "ZSI " gets a service object whose method table reaches the session API. Slots 0 to 4 are
// the common slots; each further slot takes the object followed by exactly the arguments of
// the export it names, calls the export and answers its result. The object holds no state of
// its own, so any "ZSI " object (or a null one) reaches the same sessions.
#pragma once

#include "zas.h"
#include "zsi.h"
#include "zsi_adt.h"
#include "zsi_register.h"

// The forwarded exports in slot order, slots 5 to 96.
#define ZSI_SERVICE_SLOTS(R)                                                                       \
    R(ZSIOPEN)                                                                                     \
    R(ZSICLOSE)                                                                                    \
    R(ZSIREFCONGET)                                                                                \
    R(ZSIREFCONSET) R(ZSICLIENTPROCGET) R(ZSICLIENTPROCSET) R(ZSISOURCEPATHSET) R(                 \
        ZSISOURCEPATHGET) R(ZSICOMPILE) R(ZSIRUN) R(ZSIRESUME) R(ZSIRAISEEVENT) R(ZSIRAISEERROR)   \
        R(ZSIISERRORTRAPPED) R(ZSIRETURNVALUEGET) R(ZSILOAD) R(ZSISAVE) R(ZSIVERSION) R(           \
            ZSISETPROFILE) R(ZSIGETPROFILE) R(ZSIISKEYWORD) R(ZSIPARSERHANDLECREATE)               \
            R(ZSIPARSERISKEYWORD) R(ZSIPARSERHANDLEDELETE) R(ZSISTRINGCOMPARESET) R(               \
                ZSISTRINGCREATE) R(ZSISTRINGLENGTH) R(ZSISTRINGREF) R(ZSISTRINGDEREF)              \
                R(ZSIMODULEREFCONGET) R(ZSIMODULEREFCONSET) R(ZSIMODULESETNAME) R(                 \
                    ZSIMODULENAMEPTR) R(ZSIMODULEFIND) R(ZSIMODULEUNLOAD) R(ZSIMODULEUNLOADBYNAME) \
                    R(ZSIMODULEENUMBEGIN) R(ZSIMODULEENUMNEXT) R(ZSIMODULEENUMEND) R(              \
                        ZSIMODULEVARENUMBEGIN) R(ZSIMODULEVARENUMNEXT) R(ZSIMODULEVARENUMEND)      \
                        R(ZSIMODULEPROCENUMBEGIN) R(ZSIMODULEPROCENUMNEXT) R(                      \
                            ZSIMODULEPROCENUMEND) R(ZSIMODULETYPEENUMBEGIN)                        \
                            R(ZSIMODULETYPEENUMNEXT) R(ZSIMODULETYPEENUMEND) R(                    \
                                ZSIMODULETYPEINFOGET) R(ZSIMODULEPROCFIND) R(ZSIMODULEPROCINFO)    \
                                R(ZSIMODULETYPEFIND) R(ZSIMODULEUSEENUMBEGIN) R(                   \
                                    ZSIMODULEUSEENUMNEXT) R(ZSIMODULEUSEENUMEND)                   \
                                    R(ZSITHREADCREATE) R(ZSITHREADDELETE) R(ZSITHREADINFO) R(      \
                                        ZSITHREADSET) R(ZSITHREADREFCONGET) R(ZSITHREADREFCONSET)  \
                                        R(ZSIBREAKPOINTCLEAR) R(ZSIBREAKPOINTSET) R(               \
                                            ZSIBREAKPOINTENABLE) R(ZSIBREAKPOINTFIND)              \
                                            R(ZSIBREAKPOINTINFO) R(ZSICALLFRAMEENUMBEGIN) R(       \
                                                ZSICALLFRAMEENUMNEXT) R(ZSICALLFRAMEENUMEND)       \
                                                R(ZSIDEBUGMODESET) R(ZSIDEBUGMODEGET) R(           \
                                                    ZSIDEBUGVARINFO) R(ZSIDEBUGVALUEFORMAT)        \
                                                    R(ZSICONSTREGISTER) R(ZSIVARREGISTER) R(       \
                                                        ZSIPROCREGISTER) R(ZSICLASSREGISTER)       \
                                                        R(ZSIDEFAULTCLASSSET) R(                   \
                                                            ZSIDEFAULTCLASSGET)                    \
                                                            R(ZSIADTGETPROPERTY) R(                \
                                                                ZSIADTSETPROPERTY)                 \
                                                                R(ZSIADTDESTROYED) R(              \
                                                                    ZSIFLOATSIGNALHANDLER)         \
                                                                    R(ZSIARRAYINFO) R(             \
                                                                        ZSIARRAYBOUNDS)            \
                                                                        R(ZSIARRAYELEMENTGET) R(   \
                                                                            ZSISTRINGTODATE)       \
                                                                            R(ZSIDATETOSTRING) R(  \
                                                                                ZSIDATESPLIT)      \
                                                                                R(ZSITIMESPLIT) R( \
                                                                                    ZSIDATESERIAL) \
                                                                                    R(ZSITIMESERIAL)

namespace zsi_service {

// The slot form of an export: the object first, then the export's own arguments.
template <auto F>
struct Slot;
template <class R, class... A, R (*F)(A...)>
struct Slot<F> {
    using Type = R (*)(ServiceObject*, A...);
    static R Call(ServiceObject*, A... a) { return F(a...); }
};

}  // namespace zsi_service

// The 97-slot method table of a "ZSI " object.
struct ZsiServiceTable {
    ServiceMethodTable common;
#define ZSI_SLOT_FIELD(name) zsi_service::Slot<&::name>::Type name;
    ZSI_SERVICE_SLOTS(ZSI_SLOT_FIELD)
#undef ZSI_SLOT_FIELD
};
static_assert(sizeof(ZsiServiceTable) == 97 * sizeof(void*), "the method table has 97 slots");

// A "ZSI " object: its method table, the "MEM " object it was made with, its reference count.
struct ZsiServiceObject : ServiceObject {
    ServiceObject* mem;
    std::uint16_t refs;
};

extern "C" {
// Ordinal 3: the "ZSI " object made with the task's "MEM " object; null for another id.
ZAS_API ServiceObject* _SERVICECREATEINSTANCE(ServiceId id, ServiceObject* mem);
// Ordinal 4: the "ZSI " descriptor copied out and 1; 0 for another id (nothing written).
ZAS_API std::uint16_t _SERVICEGETINFO(ServiceId id, ServiceDescriptor* out);
}
