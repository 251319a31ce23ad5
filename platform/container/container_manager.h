// The container library: sessions, containers, objects, properties, types and values, on a
// file format of our own (docs/container-format.md). The host services bind these names at
// start-up; every one of them is present, and those they do not use report an error.
//
// Errors are reported through the session's error handler (operation "CMErrorHandler" of the
// session meta handler); the call then returns its failure value (null, 0 or nothing). File
// input and output go through the handlers that the meta handler registered for the
// container's type name gives for the container's reference constant.
#pragma once

#include <cstdint>

extern "C" {

typedef struct CMSessionRec* CMSession;
typedef struct CMContainerRec* CMContainer;
typedef struct CMObjectRec* CMObject;
typedef CMObject CMProperty;  // properties and types are objects with a global name
typedef CMObject CMType;
typedef struct CMValueRec* CMValue;
typedef void* CMRefCon;
typedef std::uint32_t CMSize;
typedef std::uint32_t CMCount;
typedef std::uint32_t CMGeneration;
typedef std::uint32_t CMContainerUseMode;
typedef std::uint32_t CMContainerFlags;
typedef std::int32_t CMErrorNbr;
typedef void (*CMHandlerAddr)(void);
typedef CMHandlerAddr (*CMMetaHandler)(CMType target_type, const char* operation);

// Error numbers reported to the error handler.
enum : CMErrorNbr {
    kCMErrBadArgument = 1,
    kCMErrIo = 2,
    kCMErrDamaged = 3,
    kCMErrReadOnly = 4,
    kCMErrDuplicateValue = 5,
    kCMErrNotSupported = 6,
    kCMErrNoMemory = 7,
    kCMErrNoHandler = 8,
    kCMErrNotFound = 9,
};

// Operation names asked of the meta handlers, and the handlers' shapes.
#define CM_OP_ERROR "CMErrorHandler"
#define CM_OP_OPEN "CMOpenHandler"
#define CM_OP_CLOSE "CMCloseHandler"
#define CM_OP_READ "CMReadHandler"
#define CM_OP_WRITE "CMWriteHandler"
#define CM_OP_FLUSH "CMFlushHandler"
#define CM_OP_SIZE "CMSizeHandler"
typedef void (*CMErrorHandler)(CMErrorNbr code, const char* message);
// mode 0 opens an existing file for reading, 1 makes an empty file for writing; 0 or -1.
typedef std::int32_t (*CMOpenHandler)(CMRefCon file, std::int32_t mode);
typedef std::int32_t (*CMCloseHandler)(CMRefCon file);
// Bytes read or written at the file offset; -1 on error.
typedef std::int32_t (*CMReadHandler)(CMRefCon file, CMSize offset, void* buffer, CMSize count);
typedef std::int32_t (*CMWriteHandler)(CMRefCon file, CMSize offset, const void* buffer,
                                       CMSize count);
typedef std::int32_t (*CMFlushHandler)(CMRefCon file);  // the data reaches the disk; 0 or -1
typedef std::int64_t (*CMSizeHandler)(CMRefCon file);   // -1 on error

// Use flags of a new container: 4 in every caller (the container is written).
constexpr CMContainerUseMode kCMWriting = 4;

CMSession CMStartSession(CMMetaHandler session_handler, CMRefCon session_refcon);
// close_open: nonzero completes the containers still open, 0 abandons them.
void CMEndSession(CMSession session, std::uint8_t close_open);
void CMSetMetaHandler(CMSession session, const char* type_name, CMMetaHandler handler);

CMContainer CMOpenContainer(CMSession session, CMRefCon file, const char* type_name,
                            CMContainerUseMode use);
CMContainer _CMOpenNewContainer(CMSession session, CMRefCon file, const char* type_name,
                                CMContainerUseMode use, CMGeneration generation,
                                CMContainerFlags flags, ...);
// Completes the file (table of contents) and closes it; on error the container stays open
// for CMAbortContainer. After a failed write a container refuses everything but the abort:
// what it holds is no longer whole.
void CMCloseContainer(CMContainer container);
// Closes without completing the file.
void CMAbortContainer(CMContainer container);

// Existing or new; registering the same global name again answers the same object.
CMProperty CMRegisterProperty(CMContainer container, const char* name);
CMType CMRegisterType(CMContainer container, const char* name);
const char* CMGetGlobalName(CMObject property_or_type);

CMObject CMNewObject(CMContainer container);
// Objects in creation order; 0 starts, null at the end.
CMObject CMGetNextObject(CMContainer container, CMObject current);
CMObject CMGetNextObjectWithProperty(CMContainer container, CMObject current, CMProperty property);
// The object's properties in the order of their first values; 0 starts.
CMProperty CMGetNextObjectProperty(CMObject object, CMProperty current);
void CMReleaseObject(CMObject object);
void CMDeleteObject(CMObject object);

// A second value of one property and type on an object is refused.
CMValue _CMNewValue(CMObject object, CMProperty property, CMType type, ...);
CMValue CMUseValue(CMObject object, CMProperty property, CMType type);
// Null property or type counts every one.
CMCount CMCountValues(CMObject object, CMProperty property, CMType type);
CMValue CMGetNextValue(CMObject object, CMProperty property, CMValue current);
void CMGetValueInfo(CMValue value, CMContainer* container, CMObject* object, CMProperty* property,
                    CMType* type, CMGeneration* generation);
CMSize CMGetValueSize(CMValue value);
CMSize CMReadValueData(CMValue value, void* buffer, CMSize offset, CMSize max_size);
// Writes at an offset up to the value's size: existing bytes are overwritten, the rest appended.
void CMWriteValueData(CMValue value, const void* buffer, CMSize offset, CMSize size);
void CMDeleteValue(CMValue value);
void CMReleaseValue(CMValue value);

// Present for the binding; each reports kCMErrNotSupported and answers null.
#define CM_UNSUPPORTED_ENTRY_POINTS(X)                                                             \
    X(CMGetSessionRefCon)                                                                          \
    X(CMSetSessionRefCon)                                                                          \
    X(CMGetMetaHandler)                                                                            \
    X(CMGetOperation) X(CMGetContainerInfo) X(CMGetSession) X(CMAddBaseType) X(CMRemoveBaseType)   \
        X(CMIsType) X(CMIsProperty) X(CMGetNextType) X(CMGetNextProperty) X(CMGetReferenceData)    \
            X(CMGetReferencedObject) X(CMGetObjectContainer) X(CMSetObjectRefCon)                  \
                X(CMDeleteObjectProperty) X(CMVNewValue) X(CMGetBaseValue) X(CMDefineValueData)    \
                    X(CMInsertValueData) X(CMDeleteValueData) X(CMMoveValue) X(CMSetValueType)     \
                        X(CMSetValueGeneration) X(CMGetValueContainer) X(CMGetValueRefCon)         \
                            X(CMSetValueRefCon) X(_CMScanDataPacket) X(_CMAddMsgInserts)           \
                                X(CMVAddMsgInserts) X(CMReturnContainerName) X(CMMalloc) X(CMFree) \
                                    X(_CMError) X(CMVOpenNewContainer) X(CMVScanDataPacket)        \
                                        X(CMVError) X(CMAbortSession)
#define CM_DECLARE_UNSUPPORTED(name) void* name(void* first, ...);
CM_UNSUPPORTED_ENTRY_POINTS(CM_DECLARE_UNSUPPORTED)
#undef CM_DECLARE_UNSUPPORTED
}
