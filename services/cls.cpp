// The "CLS " service: string and character functions of the Windows character set.
#include "zas_cls.h"

#include <cstring>
#include <utility>

#include "platform/kernel/ansi.h"
#include "services/builtin_creator.h"
#include "services/creators.h"
#include "services/service_object.h"

namespace merok::services {
namespace {

constexpr ServiceId kClsId = merok::zas::MakeServiceId("CLS ");

// Holds no text state, so the string functions ignore their object argument. CreateInTryBlock
// fills both fields.
struct ClsObject : ServiceObject {
    ServiceObject* mem;
    std::uint16_t refs;
};

void DestroyCls(ClsObject* c) {
    merok::zas::FreeServiceObject(c);
}
using Common = CommonSlots<ClsObject, kClsId, DestroyCls>;

// Lets the comparing, copying and measuring functions treat a null source as an empty string. The
// searching and memory functions test for null themselves instead.
const char* OrEmpty(const char* s) {
    return s ? s : "";
}
// Reads bytes as unsigned, so that 0x80 and above sort after ASCII and do not turn negative when
// CurrChar shifts them.
std::uint8_t Byte(const void* p, std::size_t i) {
    return static_cast<const std::uint8_t*>(p)[i];
}
// Reduces a comparison result to -1, 0 or 1: for -7 it computes 0 - 1.
std::int16_t Sign(int v) {
    return static_cast<std::int16_t>((v > 0) - (v < 0));
}

std::int16_t StrCmp(ServiceObject*, const char* a, const char* b) {
    return Sign(merok::kernel::lstrcmp(OrEmpty(a), OrEmpty(b)));
}
// The caller must provide room for the source and its terminator, as no size is passed. A null src
// still writes the terminator, leaving dst empty.
char* StrCpy(ServiceObject*, char* dst, const char* src) {
    return dst ? std::strcpy(dst, OrEmpty(src)) : nullptr;
}
std::int16_t StrICmp(ServiceObject*, const char* a, const char* b) {
    return Sign(merok::kernel::lstrcmpi(OrEmpty(a), OrEmpty(b)));
}
// Counts bytes, so a two-byte character adds 2; CharCount counts characters instead.
std::uint16_t StrLen(ServiceObject*, const char* s) {
    return static_cast<std::uint16_t>(std::strlen(OrEmpty(s)));
}
char* StrLwr(ServiceObject*, char* s) {
    return s ? merok::kernel::AnsiLower(s) : nullptr;
}
// Follows strncpy: "ab" with count 4 writes two letters and two zeros, but "abcd" with count 4
// writes no terminator, so the caller must add one.
char* StrNCpy(ServiceObject*, char* dst, const char* src, std::uint16_t count) {
    return dst ? std::strncpy(dst, OrEmpty(src), count) : nullptr;
}
// Folds only A to Z, unlike StrICmp, which leaves case to the kernel. "ABC" against "abd" gives 0
// for count 2, and -1 for count 3 because 'c' is below 'd'. A count of 0 answers equal.
std::int16_t StrNICmp(ServiceObject*, const char* a, const char* b, std::uint16_t count) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    auto fold = [](std::uint8_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (std::uint16_t i = 0; i < count; ++i) {
        int x = fold(Byte(a, i)), y = fold(Byte(b, i));
        if (x != y) return x < y ? -1 : 1;
        // Both bytes are equal here, so a zero means that both strings end; going on would read
        // past their terminators.
        if (x == 0) break;
    }
    return 0;
}
char* StrUpr(ServiceObject*, char* s) {
    return s ? merok::kernel::AnsiUpper(s) : nullptr;
}
// Only the low byte of ch is mapped; a two-byte value from CurrChar would lose its lead byte here.
std::uint16_t ToLower(ServiceObject*, std::uint16_t ch) {
    return merok::kernel::AnsiLowerChar(static_cast<std::uint8_t>(ch));
}
std::uint16_t ToUpper(ServiceObject*, std::uint16_t ch) {
    return merok::kernel::AnsiUpperChar(static_cast<std::uint8_t>(ch));
}
std::uint16_t IsLeadByte(ServiceObject*, std::uint16_t byte) {
    return merok::kernel::IsDBCSLeadByte(static_cast<std::uint8_t>(byte)) ? 1 : 0;
}
// Moves the caller's pointer by the byte length of the character it stands on, so a two-byte
// character is stepped over whole. A null cursor, or one holding null, is left alone.
void NextChar(ServiceObject*, const char** cursor) {
    if (cursor && *cursor) *cursor += merok::kernel::CharBytes(*cursor);
}
// Needs the start of the string because, looking backwards, a trail byte cannot be told from a
// single-byte character by its value alone.
void PrevChar(ServiceObject*, const char* start, const char** cursor) {
    if (cursor && *cursor && start) *cursor = merok::kernel::AnsiPrev(start, *cursor);
}
std::uint16_t CurrChar(ServiceObject*, const char* p) {
    if (!p) return 0;
    // The lead byte goes into the high half: the bytes 0x82 0xA0 give 0x82A0 where they form one
    // character. A single-byte character stays below 0x100.
    if (merok::kernel::CharBytes(p) == 2)
        return static_cast<std::uint16_t>(Byte(p, 0) << 8 | Byte(p, 1));
    return Byte(p, 0);
}
// Here ch points to the character sought, and only its first byte is used. If that byte is zero,
// strrchr finds the terminator, so the answer points to the end of s rather than being null.
char* StrRChr(ServiceObject*, const char* s, const char* ch) {
    return s && ch ? const_cast<char*>(std::strrchr(s, static_cast<unsigned char>(*ch))) : nullptr;
}
char* StrChr(ServiceObject*, const char* s, const char* ch) {
    return s && ch ? const_cast<char*>(std::strchr(s, static_cast<unsigned char>(*ch))) : nullptr;
}
// Shared loop of MemCmp and MemICmp, with the byte mapping fixed at compile time. It runs through
// zero bytes up to count, unlike StrNICmp. A null buffer on either side answers 0, the same as
// equal contents.
template <std::uint8_t (*Map)(std::uint8_t)>
std::int16_t Compare(const void* a, const void* b, std::uint16_t count) {
    if (!a || !b) return 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t x = Map(Byte(a, i)), y = Map(Byte(b, i));
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}
std::uint8_t Same(std::uint8_t c) {
    return c;
}
std::int16_t MemCmp(ServiceObject*, const void* a, const void* b, std::uint16_t count) {
    return Compare<Same>(a, b, count);
}
// Both bytes go through the kernel's upper-case mapping before they are compared, so the order is
// that of the mapped bytes.
std::int16_t MemICmp(ServiceObject*, const void* a, const void* b, std::uint16_t count) {
    return Compare<merok::kernel::AnsiUpperChar>(a, b, count);
}
// Works on len bytes and needs no terminator. The answer is the kernel's count, or 0 for a null
// buffer.
std::uint16_t MemUpr(ServiceObject*, char* buf, std::uint16_t len) {
    return buf ? static_cast<std::uint16_t>(merok::kernel::AnsiUpperBuff(buf, len)) : 0;
}
std::uint16_t MemLwr(ServiceObject*, char* buf, std::uint16_t len) {
    return buf ? static_cast<std::uint16_t>(merok::kernel::AnsiLowerBuff(buf, len)) : 0;
}
// Walks exactly the given bytes and does not stop at a zero. Where 0x82 is a lead byte, 41 82 A0
// 42 (hex) counts 3 characters in 4 bytes; with bytes at 2, only the first is counted, since the
// pair would end at 3.
std::uint16_t CharCount(ServiceObject*, const char* s, std::uint16_t bytes) {
    if (!s) return 0;
    std::uint16_t chars = 0;
    std::uint32_t used = 0;
    while (used < bytes) {
        if (merok::kernel::IsDBCSLeadByte(Byte(s, used))) {
            if (used + 2 > bytes) break;  // its trail byte lies beyond the count
            used += 2;
        } else {
            used += 1;
        }
        ++chars;
    }
    return chars;
}

// The entries are matched to the table's fields by position. Neighbours such as StrRChr and StrChr
// share a signature, so swapping them would still compile and silently change what callers get.
constexpr ClsMethodTable kClsTable{
    Common::table, StrCmp,  StrCpy,  StrICmp,    StrLen,   StrLwr,    StrNCpy,  StrNICmp,
    StrUpr,        ToLower, ToUpper, IsLeadByte, NextChar, PrevChar,  CurrChar, StrRChr,
    StrChr,        MemCmp,  MemICmp, MemUpr,     MemLwr,   CharCount,
};

}  // namespace

ServiceObject* CreateClsService(ServiceObject* mem) {
    return CreateInTryBlock<ClsObject>(mem, &kClsTable.common);
}

}  // namespace merok::services

using namespace merok::services;
namespace {
constexpr ServiceId kCls = merok::zas::MakeServiceId("CLS ");
// R is deduced from failure, so callers pass a value of the exact return type: std::int16_t{0}, or
// a cast null pointer, as a bare nullptr would deduce the wrong type.
template <class R, class F>
R Cls(ServiceObject* o, R failure, F&& f) {
    return Dispatch<ClsMethodTable>(o, kCls, failure, std::forward<F>(f));
}
}  // namespace

extern "C" {

// The failure value 0 is also the answer for equal strings, so a caller cannot tell the two apart
// by the result.
std::int16_t ZASCLSSTRCMP(ServiceObject* o, const char* a, const char* b) {
    return Cls(o, std::int16_t{0}, [&](auto& t, auto* s) { return t.StrCmp(s, a, b); });
}
char* ZASCLSSTRCPY(ServiceObject* o, char* dst, const char* src) {
    return Cls(o, static_cast<char*>(nullptr),
               [&](auto& t, auto* s) { return t.StrCpy(s, dst, src); });
}
std::int16_t ZASCLSSTRICMP(ServiceObject* o, const char* a, const char* b) {
    return Cls(o, std::int16_t{0}, [&](auto& t, auto* s) { return t.StrICmp(s, a, b); });
}
std::uint16_t ZASCLSSTRLEN(ServiceObject* o, const char* str) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.StrLen(s, str); });
}
char* ZASCLSSTRLWR(ServiceObject* o, char* str) {
    return Cls(o, static_cast<char*>(nullptr), [&](auto& t, auto* s) { return t.StrLwr(s, str); });
}
char* ZASCLSSTRNCPY(ServiceObject* o, char* dst, const char* src, std::uint16_t count) {
    return Cls(o, static_cast<char*>(nullptr),
               [&](auto& t, auto* s) { return t.StrNCpy(s, dst, src, count); });
}
std::int16_t ZASCLSSTRNICMP(ServiceObject* o, const char* a, const char* b, std::uint16_t count) {
    return Cls(o, std::int16_t{0}, [&](auto& t, auto* s) { return t.StrNICmp(s, a, b, count); });
}
char* ZASCLSSTRUPR(ServiceObject* o, char* str) {
    return Cls(o, static_cast<char*>(nullptr), [&](auto& t, auto* s) { return t.StrUpr(s, str); });
}
std::uint16_t ZASCLSTOLOWER(ServiceObject* o, std::uint16_t ch) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.ToLower(s, ch); });
}
std::uint16_t ZASCLSTOUPPER(ServiceObject* o, std::uint16_t ch) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.ToUpper(s, ch); });
}
std::uint16_t ZASCLSISLEADBYTE(ServiceObject* o, std::uint16_t byte) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.IsLeadByte(s, byte); });
}
// There is no result to replace on failure, hence DispatchVoid; the new position comes back
// through cursor.
void ZASCLSNEXTCHAR(ServiceObject* o, const char** cursor) {
    DispatchVoid<ClsMethodTable>(o, kCls, [&](auto& t, auto* s) { t.NextChar(s, cursor); });
}
void ZASCLSPREVCHAR(ServiceObject* o, const char* start, const char** cursor) {
    DispatchVoid<ClsMethodTable>(o, kCls, [&](auto& t, auto* s) { t.PrevChar(s, start, cursor); });
}
std::uint16_t ZASCLSCURRCHAR(ServiceObject* o, const char* p) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.CurrChar(s, p); });
}
char* ZASCLSSTRRCHR(ServiceObject* o, const char* str, const char* ch) {
    return Cls(o, static_cast<char*>(nullptr),
               [&](auto& t, auto* s) { return t.StrRChr(s, str, ch); });
}
char* ZASCLSSTRCHR(ServiceObject* o, const char* str, const char* ch) {
    return Cls(o, static_cast<char*>(nullptr),
               [&](auto& t, auto* s) { return t.StrChr(s, str, ch); });
}
std::int16_t ZASCLSMEMCMP(ServiceObject* o, const void* a, const void* b, std::uint16_t count) {
    return Cls(o, std::int16_t{0}, [&](auto& t, auto* s) { return t.MemCmp(s, a, b, count); });
}
std::int16_t ZASCLSMEMICMP(ServiceObject* o, const void* a, const void* b, std::uint16_t count) {
    return Cls(o, std::int16_t{0}, [&](auto& t, auto* s) { return t.MemICmp(s, a, b, count); });
}
std::uint16_t ZASCLSMEMUPR(ServiceObject* o, char* buf, std::uint16_t len) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.MemUpr(s, buf, len); });
}
std::uint16_t ZASCLSMEMLWR(ServiceObject* o, char* buf, std::uint16_t len) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.MemLwr(s, buf, len); });
}
std::uint16_t ZASCLSCHARCOUNT(ServiceObject* o, const char* str, std::uint16_t bytes) {
    return Cls(o, std::uint16_t{0}, [&](auto& t, auto* s) { return t.CharCount(s, str, bytes); });
}

}  // extern "C"

// Each exported function above has one line here; a function added there needs its own.
ZAS_EXPORT_ALIAS(ZASCLSSTRCMP)
ZAS_EXPORT_ALIAS(ZASCLSSTRCPY)
ZAS_EXPORT_ALIAS(ZASCLSSTRICMP)
ZAS_EXPORT_ALIAS(ZASCLSSTRLEN)
ZAS_EXPORT_ALIAS(ZASCLSSTRLWR)
ZAS_EXPORT_ALIAS(ZASCLSSTRNCPY)
ZAS_EXPORT_ALIAS(ZASCLSSTRNICMP)
ZAS_EXPORT_ALIAS(ZASCLSSTRUPR)
ZAS_EXPORT_ALIAS(ZASCLSTOLOWER)
ZAS_EXPORT_ALIAS(ZASCLSTOUPPER)
ZAS_EXPORT_ALIAS(ZASCLSISLEADBYTE)
ZAS_EXPORT_ALIAS(ZASCLSNEXTCHAR)
ZAS_EXPORT_ALIAS(ZASCLSPREVCHAR)
ZAS_EXPORT_ALIAS(ZASCLSCURRCHAR)
ZAS_EXPORT_ALIAS(ZASCLSSTRRCHR)
ZAS_EXPORT_ALIAS(ZASCLSSTRCHR)
ZAS_EXPORT_ALIAS(ZASCLSMEMCMP)
ZAS_EXPORT_ALIAS(ZASCLSMEMICMP)
ZAS_EXPORT_ALIAS(ZASCLSMEMUPR)
ZAS_EXPORT_ALIAS(ZASCLSMEMLWR)
ZAS_EXPORT_ALIAS(ZASCLSCHARCOUNT)
