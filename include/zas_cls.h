// The "CLS " character-set string service of mrkssw21: comparisons, copies and case mapping in
// the Windows (ANSI) character set, and stepping through text with double-byte characters.
// Every export also goes out with a leading underscore; null object = the calling task's.
#pragma once

#include "zas.h"

extern "C" {

struct ClsMethodTable {
    ServiceMethodTable common;
    std::int16_t (*StrCmp)(ServiceObject* self, const char* a, const char* b);
    char* (*StrCpy)(ServiceObject* self, char* dst, const char* src);
    std::int16_t (*StrICmp)(ServiceObject* self, const char* a, const char* b);
    std::uint16_t (*StrLen)(ServiceObject* self, const char* s);
    char* (*StrLwr)(ServiceObject* self, char* s);
    char* (*StrNCpy)(ServiceObject* self, char* dst, const char* src, std::uint16_t count);
    std::int16_t (*StrNICmp)(ServiceObject* self, const char* a, const char* b,
                             std::uint16_t count);
    char* (*StrUpr)(ServiceObject* self, char* s);
    std::uint16_t (*ToLower)(ServiceObject* self, std::uint16_t ch);
    std::uint16_t (*ToUpper)(ServiceObject* self, std::uint16_t ch);
    std::uint16_t (*IsLeadByte)(ServiceObject* self, std::uint16_t byte);
    void (*NextChar)(ServiceObject* self, const char** cursor);
    void (*PrevChar)(ServiceObject* self, const char* start, const char** cursor);
    std::uint16_t (*CurrChar)(ServiceObject* self, const char* p);
    char* (*StrRChr)(ServiceObject* self, const char* s, const char* ch);
    char* (*StrChr)(ServiceObject* self, const char* s, const char* ch);
    std::int16_t (*MemCmp)(ServiceObject* self, const void* a, const void* b, std::uint16_t count);
    std::int16_t (*MemICmp)(ServiceObject* self, const void* a, const void* b, std::uint16_t count);
    std::uint16_t (*MemUpr)(ServiceObject* self, char* buf, std::uint16_t len);
    std::uint16_t (*MemLwr)(ServiceObject* self, char* buf, std::uint16_t len);
    std::uint16_t (*CharCount)(ServiceObject* self, const char* s, std::uint16_t bytes);
};

ZAS_API std::int16_t ZASCLSSTRCMP(ServiceObject* cls, const char* a, const char* b);
ZAS_API char* ZASCLSSTRCPY(ServiceObject* cls, char* dst, const char* src);
ZAS_API std::int16_t ZASCLSSTRICMP(ServiceObject* cls, const char* a, const char* b);
ZAS_API std::uint16_t ZASCLSSTRLEN(ServiceObject* cls, const char* s);
ZAS_API char* ZASCLSSTRLWR(ServiceObject* cls, char* s);
// Copies at most count bytes and pads the rest of count with NULs; no terminator is added
// when the source has count bytes or more.
ZAS_API char* ZASCLSSTRNCPY(ServiceObject* cls, char* dst, const char* src, std::uint16_t count);
// Folds only A to Z; -1, 0 or 1.
ZAS_API std::int16_t ZASCLSSTRNICMP(ServiceObject* cls, const char* a, const char* b,
                                    std::uint16_t count);
ZAS_API char* ZASCLSSTRUPR(ServiceObject* cls, char* s);
ZAS_API std::uint16_t ZASCLSTOLOWER(ServiceObject* cls, std::uint16_t ch);
ZAS_API std::uint16_t ZASCLSTOUPPER(ServiceObject* cls, std::uint16_t ch);
ZAS_API std::uint16_t ZASCLSISLEADBYTE(ServiceObject* cls, std::uint16_t byte);
// One character on; over a double-byte character two bytes, but never over a NUL trail byte;
// at the terminator one byte past it.
ZAS_API void ZASCLSNEXTCHAR(ServiceObject* cls, const char** cursor);
// One character back, not before start.
ZAS_API void ZASCLSPREVCHAR(ServiceObject* cls, const char* start, const char** cursor);
// The byte at p, or (lead << 8) | trail for a double-byte character.
ZAS_API std::uint16_t ZASCLSCURRCHAR(ServiceObject* cls, const char* p);
ZAS_API char* ZASCLSSTRRCHR(ServiceObject* cls, const char* s, const char* ch);
ZAS_API char* ZASCLSSTRCHR(ServiceObject* cls, const char* s, const char* ch);
ZAS_API std::int16_t ZASCLSMEMCMP(ServiceObject* cls, const void* a, const void* b,
                                  std::uint16_t count);
ZAS_API std::int16_t ZASCLSMEMICMP(ServiceObject* cls, const void* a, const void* b,
                                   std::uint16_t count);
ZAS_API std::uint16_t ZASCLSMEMUPR(ServiceObject* cls, char* buf, std::uint16_t len);
ZAS_API std::uint16_t ZASCLSMEMLWR(ServiceObject* cls, char* buf, std::uint16_t len);
ZAS_API std::uint16_t ZASCLSCHARCOUNT(ServiceObject* cls, const char* s, std::uint16_t bytes);

}  // extern "C"
