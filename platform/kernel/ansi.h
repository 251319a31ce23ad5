// The Windows ANSI character set (code page 1252): case mapping, case-blind comparison,
// stepping through text that may hold double-byte characters, and conversion to and from
// UTF-8 for the places where text leaves the system (file names, the terminal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace merok::kernel {

std::uint8_t AnsiUpperChar(std::uint8_t c);
std::uint8_t AnsiLowerChar(std::uint8_t c);

// In place, up to the terminating NUL; answer the string.
char* AnsiUpper(char* s);
char* AnsiLower(char* s);
// In place, exactly len bytes (NUL bytes included); answer len.
std::size_t AnsiUpperBuff(char* buf, std::size_t len);
std::size_t AnsiLowerBuff(char* buf, std::size_t len);

// Order of two NUL-terminated strings by unsigned byte value (negative, 0, positive);
// the case-blind form compares the lower-case mapping of every byte.
int lstrcmp(const char* a, const char* b);
int lstrcmpi(const char* a, const char* b);
// Case-blind equality of two byte strings.
bool AnsiEqualNoCase(std::string_view a, std::string_view b);

// Double-byte code page for lead-byte tests: 0 (none, the default), 932, 936, 949 or 950.
// Answers false and changes nothing for any other code page.
bool SetDBCSCodePage(std::uint16_t code_page);
std::uint16_t GetDBCSCodePage();
bool IsDBCSLeadByte(std::uint8_t c);

// Bytes of the character at p: 2 for a lead byte followed by a non-NUL trail byte, else 1
// (a NUL trail byte is never stepped over, so the terminator is never skipped).
std::size_t CharBytes(const char* p);
// The start of the character before cur, walking from start; start itself when cur <= start.
const char* AnsiPrev(const char* start, const char* cur);

// Code point of a CP1252 byte (the five unassigned bytes map to the C1 controls of their value).
char32_t AnsiToUnicode(std::uint8_t c);
std::string AnsiToUtf8(std::string_view s);
// UTF-8 to CP1252; characters with no CP1252 byte, and bytes that are not UTF-8, become '?'.
std::string Utf8ToAnsi(std::string_view s);

}  // namespace merok::kernel
