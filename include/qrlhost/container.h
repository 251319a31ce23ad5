// QRLHOST application container: the schema of the application file inside the container
// library, container handles, objects of the six kinds and buffered values on them.
//
// A container error inside an object or value operation reaches the error target that the
// caller installed with CONTAINERSETERRJMP (it is marked raised with the library's code and
// the step); the operation then answers its failure value.
#pragma once

#include <cstdint>

extern "C" {

// Of the container library and its handler package (platform/container,
// platform/containerhandlers): the handles named here and the error target.
typedef struct CMSessionRec* CMSession;
typedef struct CMContainerRec* CMContainer;
typedef struct CMObjectRec* CMObject;
struct BentoErrTarget;

struct ContainerRecord;
struct ContainerObjectRecord;
struct ContainerDataRecord;
typedef ContainerRecord* ContainerHandle;
typedef ContainerObjectRecord* ContainerObjectHandle;
typedef ContainerDataRecord* ContainerDataHandle;

// Open modes.
enum : std::uint8_t { kContainerRead = 1, kContainerWrite = 2, kContainerUpdate = 3 };

// Container object kinds.
enum : std::uint8_t {
    kObjectHeader = 0,
    kObjectScreen = 1,
    kObjectAppData = 2,
    kObjectGlobalModule = 3,
    kObjectAfid = 4,
    kObjectConnection = 5,
};

// Modification flags of the header.
enum : std::uint16_t {
    kObjsMod = 0x0001,
    kObjsDel = 0x0002,
    kObjsAdd = 0x0004,
    kValsMod = 0x0008,
    kValsDel = 0x0010,
    kValsAdd = 0x0020,
    kTempFile = 0x0040,
    kHdrMod = 0x8000,
};

constexpr std::uint16_t kContainerMagic = 0x1236;
constexpr std::uint16_t kContainerVersion = 3;
constexpr std::uint16_t kContainerOldestVersion = 2;
constexpr std::size_t kMaxObjectName = 31;

std::uint16_t CONTAINERINIT();
void CONTAINERTERM();
ContainerHandle CONTAINERNEW(const char* path, std::uint8_t mode);
ContainerHandle CONTAINERNEWTEMPFILE();
ContainerHandle CONTAINEROPEN(const char* path, std::uint8_t mode);
std::uint8_t CONTAINEROPENMODE(ContainerHandle container);
std::uint16_t CONTAINERCLOSE(ContainerHandle container, std::uint8_t discard);
std::uint16_t CONTAINERABORT(ContainerHandle container);
ContainerHandle CONTAINERSAVE(ContainerHandle container, const char* new_path);
std::uint16_t CONTAINERISVALID(const char* path);
void CONTAINERGETFILENAME(ContainerHandle container, char* buffer);
std::int16_t CONTAINERSETFILENAME(ContainerHandle container, const char* path);
std::uint32_t CONTAINERSIZE(ContainerHandle container);
BentoErrTarget* CONTAINERSETERRJMP(BentoErrTarget* target);
BentoErrTarget* CONTAINERGETERRJMP();
std::uint16_t CONTAINERDOESOBJECTEXIST(ContainerHandle container, std::uint8_t kind,
                                       const char* name);
// out: at least 32 bytes.
void CONTAINERGENERATEUNIQUENAME(ContainerHandle container, std::uint8_t kind, char* out);
CMContainer CONTAINERGETBENTOCNTRIDFROMCNTR(ContainerHandle container);
CMObject CONTAINERGETOBJECTFROMCNOBJECT(ContainerObjectHandle object);
CMSession CONTAINERGETSESSIONDATA();
ContainerHandle CONTAINERGETCNTRFROMOBJECT(ContainerObjectHandle object);
ContainerObjectHandle CONTAINERGETOBJECTFROMDATA(ContainerDataHandle value);
ContainerHandle CONTAINERGETCNTRFROMDATA(ContainerDataHandle value);
std::int16_t QLREMOVEFILE(const char* path);
std::int16_t QLRENAMEFILE(const char* old_path, const char* new_path);

ContainerObjectHandle CONTAINEROBJECTNEW(ContainerHandle container, std::uint8_t kind,
                                         const char* name);
ContainerObjectHandle CONTAINEROBJECTOPEN(ContainerHandle container, std::uint8_t kind,
                                          const char* name);
std::uint16_t CONTAINEROBJECTCLOSE(ContainerObjectHandle object);
std::uint16_t CONTAINEROBJECTDELETE(ContainerObjectHandle object);
std::uint16_t CONTAINEROBJECTCOPY(ContainerObjectHandle source, ContainerHandle target,
                                  const char* new_name);
std::uint16_t CONTAINEROBJECTRENAME(ContainerHandle container, const char* old_name,
                                    const char* new_name, std::uint8_t kind);
// buffer: at least 33 bytes.
CMObject CONTAINERENUMOBJECTS(ContainerHandle container, CMObject previous, std::uint8_t kind,
                              char* buffer);
ContainerObjectHandle CONTAINERENUMSCREENS(ContainerHandle container, ContainerObjectHandle cursor,
                                           char* buffer);

ContainerDataHandle CONTAINERDATANEW(ContainerObjectHandle object, std::uint8_t data_kind,
                                     std::uint32_t);
ContainerDataHandle CONTAINERDATAOPEN(ContainerObjectHandle object, std::uint8_t data_kind,
                                      std::uint32_t);
std::uint16_t CONTAINERDATACLOSE(ContainerDataHandle value);
std::uint16_t CONTAINERDATADELETE(ContainerDataHandle value);
std::int16_t CONTAINERWRITE(ContainerDataHandle value, const void* source, std::uint16_t count);
std::int16_t CONTAINERREAD(ContainerDataHandle value, void* destination, std::uint16_t count);
// Texts of 65535 bytes and more are not written.
void CONTAINERWRITESTRING(ContainerDataHandle value, const char* text);
void CONTAINERREADSTRING(ContainerDataHandle value, char** variable);
std::int32_t CONTAINERSEEK(ContainerDataHandle value, std::int32_t offset, std::uint16_t origin);
}
