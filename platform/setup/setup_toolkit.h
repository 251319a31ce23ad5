// The setup toolkit: the calls that the installer's libraries and the install script make of
// its five modules, with the names and results they rely on. Each module is built into the
// process (RegisterToolkitModules), so a script reaches every call through DECLARE ... LIB
// "MSCOMSTF" (and the others), and a library of the installer calls them directly.
//
// Texts are NUL-terminated CP1252 bytes; paths are DOS paths through the kernel's DOS file
// layer. Buffers receive at most size - 1 bytes and a NUL. Booleans are 1 or 0.
#pragma once

#include <cstdint>

namespace merok::setup {

// ---- MSCOMSTF: symbols and lists ---------------------------------------------------------
// A symbol holds a list of texts; its value is the first item. Names are compared exactly and
// must not be empty.

// Makes the symbol's list the one item value.
std::int16_t FSETSYMBOLVALUE(const char* symbol, const char* value);
// Copies the value into buffer; answers the value's whole length (0 when unset or empty).
std::int16_t CBGETSYMBOLVALUE(const char* symbol, char* buffer, std::int16_t size);
// Forgets the symbol; 1 also when there was none, 0 only for a missing name.
std::int16_t FREMOVESYMBOL(const char* symbol);
// Appends item to the symbol's list (making the symbol when needed).
std::int16_t FADDLISTITEM(const char* symbol, const char* item);
std::uint16_t USGETLISTLENGTH(const char* symbol);
// Item n (1-based) into buffer; answers its whole length, 0 when there is no such item.
std::int16_t CBGETLISTITEM(const char* symbol, std::int16_t n, char* buffer, std::int16_t size);

// A drive letter, ":\", then components of legal DOS characters in 8.3 form, separated by
// single backslashes; a directory may end with a backslash, a path may not and needs one
// component at least.
std::int16_t FVALIDFATDIR(const char* directory);
std::int16_t FVALIDFATPATH(const char* path);

std::int16_t FSETSILENT(std::int16_t flag);
std::int16_t FSETBEEPING(std::int16_t flag);
// The toolkit frees nothing: 0 (the caller gives up).
std::int16_t FHANDLEOOM();

// ---- MSDETSTF: detection -------------------------------------------------------------------
// 1 when the path names an existing file; the mode is not used.
std::int16_t FDOESFILEEXIST(const char* path, std::int16_t mode);
// The file's version "a.b.c.d" and its length; 0 when the file has none (files here carry no
// version resource: only the version hook gives one).
std::int16_t CBGETVERSIONOFFILE(const char* path, char* buffer, std::int16_t size);
// Field n (1 to 4) of a version text; 0 for a missing field or another n.
std::int32_t LGETVERSIONNTHFIELD(const char* version, std::int16_t n);
// The file's DOS date as "YYYY-MM-DD" and its length; 0 when the file cannot be read.
std::int16_t CBGETDATEOFFILE(const char* path, char* buffer, std::int16_t size);
// The file's size in bytes; 0 when it does not exist.
std::int32_t LCBGETSIZEOFFILE(const char* path);
// Free bytes on drive 1 (A) to 26 (Z) of the drive map (the DOS layer's free space of the drive:
// a value set for it, else statvfs of the mapped directory), at most 0x7FFFFFFF; 0 for a drive
// that is not mapped.
std::int32_t LCBFREEDRIVE(std::int16_t drive);

// ---- MSINSSTF: install calls -----------------------------------------------------------------
// 1 when the existing file can be opened for writing.
std::int16_t FISFILEWRITABLE(const char* path);
// Makes the directory with every missing level; 1 also when it exists. The mode is not used.
std::int16_t FCREATEDIR(const char* directory, std::int16_t mode);
// 1 when the existing directory takes new files.
std::int16_t FISDIRWRITABLE(const char* directory);
// Copies the file to the backup name (a plain file name, in the file's directory); 1 when
// backed up, 0 otherwise. The mode is not used.
std::int16_t YNRCBACKUPFILE(const char* file, const char* backup_name, std::int16_t mode);
// Copies source to destination (appending when append is nonzero); 1 on success. The mode is
// not used.
std::int16_t FCOPYONEFILE(const char* source, const char* destination, std::int16_t mode,
                          std::int16_t append);

// ---- MSSHLSTF ---------------------------------------------------------------------------------
// The 16-bit image of the installer's frame window (0 while there is none).
std::uint16_t HWNDFRAME();

// ---- MSCUISTF: the custom user interface -----------------------------------------------------
// Records that the script function name may be called with the context; 0 when accepted.
std::int16_t REGISTERFUNCTION(std::uint32_t context, const char* registration, const char* name);
// The check-list box model: lines whose first character is "1" (checked) or "0".
std::int16_t LCBSETREDRAW(std::uint16_t box, std::int16_t on);
std::int16_t LCBRESETCONTENT(std::uint16_t box);
std::int16_t LCBADDITEM(std::uint16_t box, const char* line);
// Flips the check of item (1-based); nonzero on success.
std::int16_t LCBTOGGLEITEM(std::uint16_t box, std::int16_t item);
// The module handle of MSCUISTF, whose string table holds the chapter strings.
std::uint16_t HINSTCUI();
// Ordinal 41: whether the script runner may pump messages on a yield; always 1.
std::int16_t CUIMAYYIELD();

// The call stack: arguments pushed in order, then a call of a registered script function by
// name in the running script; its 16-bit answer stays for STACKRETURNVALUE.
std::int16_t STACKINIT();
std::int16_t STACKPUSHSTRING(const char* text);
std::int16_t STACKPUSHINT(std::int16_t value);
// 1 when the function ran, 0 when it is not registered or could not be called.
std::int16_t STACKCALLFUNC(const char* name);
std::int16_t STACKRETURNVALUE();

}  // namespace merok::setup
