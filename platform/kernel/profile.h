// INI profile functions with the semantics of Windows: sections and keys compared case-blind,
// the first matching section and key win, lines beginning with ';' are comments, values are
// trimmed, results are cut to the caller's buffer and always terminated.
//
// A file name without a directory lies in the Windows directory: the directory named by the
// environment variable MEROK_WINDIR (a DOS or host path), else the program's own directory.
// Paths go through the DOS file layer, so "\" and drive letters work and names match
// case-blind.
#pragma once

#include <cstdint>
#include <string>

namespace merok::kernel {

inline constexpr const char* kWindowsDirVariable = "MEROK_WINDIR";

// The Windows directory as a DOS path; answers its length (0 when it is not usable), and
// copies at most size - 1 bytes and a NUL.
std::uint16_t GetWindowsDirectory(char* buf, std::uint16_t size);

// The value of key in section, or def (null: "") when there is none. A null key gives the
// names of all keys of the section, each ended by a NUL and the list by a second NUL. Answers
// the bytes copied without the final NUL (size - 1 for a cut value, size - 2 for a cut list).
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                            int size, const char* file);
// The value's leading decimal digits; 0 for a value that is negative or has none, def when
// there is no such key.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// Sets key to value, adding the key or the section when missing. A null value removes the
// key, a null key the whole section; a null section does nothing. False when the file cannot
// be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// The same on WIN.INI in the Windows directory.
int GetProfileString(const char* section, const char* key, const char* def, char* buf, int size);
int GetProfileInt(const char* section, const char* key, int def);

}  // namespace merok::kernel
