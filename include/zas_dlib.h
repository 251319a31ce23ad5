// The "DLIB" library manager of mrkssw21: loads and frees libraries with a use count each,
// records every load as a SAM asset, finds modules, entry points and string resources.
// Failures raise ExceptionCode 1 unless the flag word is 4 (then the answer is 0); the exports
// cannot carry the exception out, so they leave it in the innermost try block and answer 0.
// Every export also goes out with a leading underscore; a null object is the calling task's.
#pragma once

#include "zas.h"

extern "C" {

// Flag word: the low four bits are the AssetKind of the recorded load; exactly 4 also turns a
// failure into a 0 answer.
constexpr std::uint16_t LM_NO_RAISE = 4;
constexpr ExceptionCode LM_FAILURE = 1;

struct DlibMethodTable {
    ServiceMethodTable common;
    std::uint32_t (*LoadLib)(ServiceObject* self, const char* name, std::uint16_t flags);
    std::uint16_t (*FreeLib)(ServiceObject* self, std::uint32_t library);
    std::uint32_t (*GetMod)(ServiceObject* self, const char* name, std::uint16_t flags);
    void* (*GetProc)(ServiceObject* self, std::uint32_t module, const char* name,
                     std::uint16_t flags);
    std::uint16_t (*GetString)(ServiceObject* self, std::uint32_t module, std::uint16_t id,
                               char* buf, std::uint16_t size, std::uint16_t flags);
};

ZAS_API std::uint32_t ZASLMLOADLIB(ServiceObject* lm, const char* name, std::uint16_t flags);
// Answers the index of the entry that held the library, or the number of entries when none did.
ZAS_API std::uint16_t ZASLMFREELIB(ServiceObject* lm, std::uint32_t library);
ZAS_API std::uint32_t ZASLMGETMOD(ServiceObject* lm, const char* name, std::uint16_t flags);
// name: an entry name, or an ordinal made with LM_ORDINAL.
ZAS_API void* ZASLMGETPROC(ServiceObject* lm, std::uint32_t module, const char* name,
                           std::uint16_t flags);
ZAS_API std::uint16_t ZASLMGETSTRING(ServiceObject* lm, std::uint32_t module, std::uint16_t id,
                                     char* buf, std::uint16_t size, std::uint16_t flags);

}  // extern "C"

// An ordinal in the place of an entry name: the number in the low word, 0 above it.
inline const char* LM_ORDINAL(std::uint16_t ordinal) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(ordinal));
}
