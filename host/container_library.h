// The container library as the host services reach it: its 65 entry points bound by name at
// start-up, the session, and the error targets that turn a library error into a C++
// exception inside the host services.
#pragma once

#include "platform/container/container_manager.h"
#include "platform/containerhandlers/bento_handlers.h"

#include <string>
#include <type_traits>

namespace merok::host {

// Every entry point, in the order in which they are bound.
#define QRL_CM_ENTRY_POINTS(X)                                                                     \
    X(CMStartSession)                                                                              \
    X(CMEndSession)                                                                                \
    X(CMGetSessionRefCon)                                                                          \
    X(CMSetSessionRefCon) X(CMSetMetaHandler) X(CMGetMetaHandler) X(CMGetOperation) X(             \
        CMOpenContainer) X(_CMOpenNewContainer) X(CMCloseContainer) X(CMGetContainerInfo)          \
        X(CMGetSession) X(CMRegisterType) X(CMRegisterProperty) X(CMAddBaseType) X(                \
            CMRemoveBaseType) X(CMIsType) X(CMIsProperty) X(CMGetNextType) X(CMGetNextProperty)    \
            X(CMNewObject) X(CMGetNextObject) X(CMGetNextObjectProperty) X(                        \
                CMGetNextObjectWithProperty) X(CMGetReferenceData) X(CMGetReferencedObject)        \
                X(CMGetObjectContainer) X(CMGetGlobalName) X(CMSetObjectRefCon) X(CMDeleteObject)  \
                    X(CMDeleteObjectProperty) X(CMReleaseObject) X(CMCountValues) X(CMUseValue)    \
                        X(CMGetNextValue) X(_CMNewValue) X(CMVNewValue) X(CMGetBaseValue)          \
                            X(CMGetValueSize) X(CMReadValueData) X(CMWriteValueData)               \
                                X(CMDefineValueData) X(CMInsertValueData) X(CMDeleteValueData)     \
                                    X(CMMoveValue) X(CMGetValueInfo) X(CMSetValueType)             \
                                        X(CMSetValueGeneration) X(CMGetValueContainer) X(          \
                                            CMGetValueRefCon) X(CMSetValueRefCon) X(CMDeleteValue) \
                                            X(CMReleaseValue) X(_CMScanDataPacket)                 \
                                                X(_CMAddMsgInserts) X(CMVAddMsgInserts)            \
                                                    X(CMReturnContainerName) X(CMMalloc) X(CMFree) \
                                                        X(_CMError) X(CMVOpenNewContainer)         \
                                                            X(CMVScanDataPacket) X(CMVError)       \
                                                                X(CMAbortContainer)                \
                                                                    X(CMAbortSession)

struct ContainerLibrary {
#define QRL_CM_MEMBER(name) decltype(&::name) name = nullptr;
    QRL_CM_ENTRY_POINTS(QRL_CM_MEMBER)
#undef QRL_CM_MEMBER
};

extern const char* const kEntryPointNames[];
extern const int kEntryPointCount;

// The bound library (all null before CONTAINERINIT) and its session.
const ContainerLibrary& library();
CMSession session();

// A container error raised inside the host services.
struct ContainerError {
    const char* step;
    CMErrorNbr code;
    std::string message;
};

// Throws the error that reached the current target since the last check.
void check_library();

// Calls one library entry point and then checks for its error.
template <class F>
auto checked(F&& f) {
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        check_library();
    } else {
        auto r = f();
        check_library();
        return r;
    }
}
#define CM(name, ...) \
    ::merok::host::checked([&] { return ::merok::host::library().name(__VA_ARGS__); })

// Installs an error target of its own for its lifetime and restores the previous one.
class ErrorScope {
public:
    ErrorScope();
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
    // Names the guarded step under way.
    void step(const char* name) { target_.step = name; }
    // Hands an error on to the target that was current before this scope.
    void forward(const ContainerError& e);

private:
    BentoErrTarget target_{};
    BentoErrTarget* saved_;
};

// Runs an export's body: a container error goes on to the caller's target and the failed
// value is answered; no exception leaves.
template <class R, class F>
R host_call(R failed, F&& body) {
    ErrorScope scope;
    try {
        return body();
    } catch (const ContainerError& e) {
        scope.forward(e);
    } catch (...) {
    }
    return failed;
}

}  // namespace merok::host
