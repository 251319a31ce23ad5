// The "PLAT" platform service of mrkssw21: date and time, the international settings of
// WIN.INI, program start, window activation by title, the environment and message boxes.
// Results are plain codes; nothing raises. Every export also goes out with a leading
// underscore; a null object is the calling task's.
#pragma once

#include "zas.h"

extern "C" {

struct PfDate {
    std::uint16_t year, month, day;
};

struct PfTime {
    std::uint16_t hour, minute, second, hundredths;
};

// Items of ZASPFGETPROFILE: 0 to 6 integers (the out value is a u16), 7 to 15 texts (the out
// value is a const char* that is set to the caller's 80-byte buffer, or null).
constexpr std::uint16_t PF_PROFILE_ITEMS = 16;
constexpr std::uint16_t PF_PROFILE_BUFFER = 80;

struct PlatMethodTable {
    ServiceMethodTable common;
    std::uint16_t (*GetDate)(ServiceObject* self, PfDate* out);
    std::uint16_t (*SetDate)(ServiceObject* self, const PfDate* date);
    std::uint16_t (*GetTime)(ServiceObject* self, PfTime* out);
    std::uint16_t (*SetTime)(ServiceObject* self, const PfTime* time);
    std::uint16_t (*GetProfile)(ServiceObject* self, std::uint16_t item, void* out, char* buffer);
    std::uint16_t (*Shell)(ServiceObject* self, const char* command_line, std::uint16_t show);
    std::uint16_t (*AppActivate)(ServiceObject* self, const char* title);
    std::uint16_t (*Environ)(ServiceObject* self, std::uint16_t index, const char* name,
                             const char** out);
    std::uint16_t (*MsgBox)(ServiceObject* self, const char* text, std::uint16_t style,
                            const char* caption);
    std::uint16_t (*ImeStatus)(ServiceObject* self);
    std::uint16_t (*ImeSetMode)(ServiceObject* self, std::uint16_t mode);
};

ZAS_API std::uint16_t ZASPFGETDATE(ServiceObject* pf, PfDate* out);
// Setting the date or time moves the process's own clock only; 1 when the value is valid.
ZAS_API std::uint16_t ZASPFSETDATE(ServiceObject* pf, const PfDate* date);
ZAS_API std::uint16_t ZASPFGETTIME(ServiceObject* pf, PfTime* out);
ZAS_API std::uint16_t ZASPFSETTIME(ServiceObject* pf, const PfTime* time);
ZAS_API std::uint16_t ZASPFGETPROFILE(ServiceObject* pf, std::uint16_t item, void* out,
                                      char* buffer);
// Starts the program without a shell; an instance handle (32 or more) or an error 1 to 5.
ZAS_API std::uint16_t ZASPFSHELL(ServiceObject* pf, const char* command_line, std::uint16_t show);
ZAS_API std::uint16_t ZASPFAPPACTIVATE(ServiceObject* pf, const char* title);
ZAS_API std::uint16_t ZASPFENVIRON(ServiceObject* pf, std::uint16_t index, const char* name,
                                   const char** out);
ZAS_API std::uint16_t ZASPFMSGBOX(ServiceObject* pf, const char* text, std::uint16_t style,
                                  const char* caption);
ZAS_API std::uint16_t ZASPFIMESTATUS(ServiceObject* pf);
ZAS_API std::uint16_t ZASPFIMESETMODE(ServiceObject* pf, std::uint16_t mode);

}  // extern "C"
