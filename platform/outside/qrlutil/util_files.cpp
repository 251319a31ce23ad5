// The product's files and paths: the program, auxiliary and working directories, the INI and
// desktop files, the search along the product path, path splitting and the Save As dialog.
#include "platform/outside/qrlutil/qrlutil.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/commdlg/commdlg.h"

namespace fs = std::filesystem;

namespace {

// Builds paths from the running program's own location and hands them back through buffers the
// caller supplies. Put refuses text that does not fit, while PutPart cuts it short, so whole paths
// go through the first and path pieces through the second. A bare name is tried against a row of
// directories, whereas a name that carries a directory is taken as given. The save dialog works on
// one set of file-wide variables, so a later call overwrites the record, path and filter of the
// one before.
constexpr const char* kIniName = "JOR.INI";
constexpr const char* kDesktopName = "JORMGR.CFG";
constexpr std::size_t kDialogPath = 260;

// Copies text with its NUL when it fits; answers its length, else 0 with an empty buffer.
std::uint16_t Put(const std::string& text, char* buffer, std::uint16_t size) {
    if (!buffer || !size) return 0;
    if (text.size() + 1 > size) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<std::uint16_t>(text.size());
}

// Takes the directory from the link to the running executable and keeps the final slash, so a file
// name can be added directly: "/opt/app/run" gives "/opt/app/". A failed read gives an empty
// string.
std::string ProgramDirectory() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    // readlink writes no NUL, which is why one byte of the array was held back above.
    exe[n] = 0;
    const char* slash = std::strrchr(exe, '/');
    return slash ? std::string(exe, static_cast<std::size_t>(slash - exe) + 1) : std::string();
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A colon counts only as the second character, so "C:x" has a directory and "ab:c" does not.
bool HasDirectory(const char* name) {
    for (const char* p = name; *p; ++p)
        if (IsSeparator(*p) || (*p == ':' && p == name + 1)) return true;
    return false;
}

// Empty stays empty, which lets the search skip a directory that is not set.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && !IsSeparator(dir.back())) dir += '/';
    return dir;
}

// The error_code form makes a missing or unreadable path answer false instead of throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Dots are resolved in the text alone, without looking at the disk: "/a/b/../c" becomes "/a/c".
std::string Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    return ec ? p.string() : a.lexically_normal().string();
}

void PutPart(const char* begin, const char* end, char* out, std::uint16_t size) {
    if (!out || !size) return;
    std::size_t n = static_cast<std::size_t>(end - begin);
    // Leaves room for the NUL: "report" into 4 bytes becomes "rep".
    if (n + 1 > size) n = size - 1u;
    std::memcpy(out, begin, n);
    out[n] = 0;
}

// These outlive the call because the record copied to the caller still points into the path and
// filter text.
merok::commdlg::OPENFILENAME g_save_record;
char g_save_path[kDialogPath];
std::string g_save_filter;

}  // namespace

extern "C" {

std::uint16_t UtilGetProgramDirectory(char* buffer, std::uint16_t size) {
    return Put(ProgramDirectory(), buffer, size);
}

std::uint16_t UtilGetAuxDirectory(char* buffer, std::uint16_t size) {
    return Put(ProgramDirectory(), buffer, size);
}

std::uint16_t UtilGetIniFileName(char* buffer, std::uint16_t size) {
    const char* ini = UtilGetAppGlobals()->product_ini;
    return Put(ini ? std::string(ini) : ProgramDirectory() + kIniName, buffer, size);
}

const char* UtilGetDesktopFileName() {
    return kDesktopName;
}

char* UtilGetWorkDirectory() {
    return UtilGetAppGlobals()->work_directory;
}

// Answers 1 only when the file exists; a path that fits is written even when it does not.
std::int16_t UtilMakeProductPath(std::uint16_t, const char* name, char* path, std::uint16_t size) {
    if (!name || !*name) {
        Put({}, path, size);
        return 0;
    }
    const std::string full = HasDirectory(name) ? Absolute(name) : ProgramDirectory() + name;
    if (full.size() + 1 > size || !Put(full, path, size)) return 0;
    return IsFile(full) ? 1 : 0;
}

std::int16_t UtilSearchFile(std::uint16_t, const char* name, char* path, std::uint16_t size) {
    Put({}, path, size);
    if (!name || !*name) return 0;
    if (HasDirectory(name)) {
        if (!IsFile(name)) return 0;
        return Put(Absolute(name), path, size) ? 1 : 0;
    }
    std::error_code ec;
    // Earlier entries win: the current directory, then the work directory if set, then the
    // program's.
    std::string dirs[4] = {
        WithSlash(fs::current_path(ec).string()), {}, ProgramDirectory(), ProgramDirectory()};
    if (const char* work = UtilGetWorkDirectory(); work && *work) dirs[1] = WithSlash(work);
    for (const std::string& dir : dirs) {
        if (dir.empty()) continue;
        const std::string full = dir + name;
        if (IsFile(full)) return Put(Absolute(full), path, size) ? 1 : 0;
    }
    return 0;
}

// "C:\DOC\A.B.TXT" splits into "C:", "\DOC\", "A.B" and ".TXT"; the separators and the dot stay
// with their parts.
void UtilSplitPath(const char* path, char* drive, std::uint16_t drive_size, char* directory,
                   std::uint16_t directory_size, char* name, std::uint16_t name_size,
                   char* extension, std::uint16_t extension_size) {
    const char* p = path ? path : "";
    const char* end = p + std::strlen(p);
    const char* rest = p;
    if (p[0] && p[1] == ':') rest = p + 2;
    PutPart(p, rest, drive, drive_size);
    const char* base = rest;
    for (const char* q = rest; q < end; ++q)
        if (IsSeparator(*q)) base = q + 1;
    PutPart(rest, base, directory, directory_size);
    const char* dot = end;
    // Searches backwards no further than the base name, so a dot in a directory is not taken for
    // an extension.
    for (const char* q = end; q > base;)
        if (*--q == '.') {
            dot = q;
            break;
        }
    PutPart(base, dot, name, name_size);
    PutPart(dot, end, extension, extension_size);
}

std::int16_t UtilSaveFileDialog(std::uint32_t owner, const char* filter, const char*,
                                std::uint32_t filter_index, std::uint32_t, std::uint32_t,
                                const char* proposed, std::uint32_t flags, std::uintptr_t hook,
                                std::uintptr_t custom_data, const char* template_name,
                                const char* initial_directory, const char* default_extension,
                                const char* title, void* out) {
    namespace cd = merok::commdlg;
    try {
        g_save_filter = filter ? filter : "";
        for (char& c : g_save_filter)
            if (c == '|') c = 0;
        // With the string's own NUL this makes the double NUL that ends a filter list:
        // "Text|*.txt" becomes "Text", NUL, "*.txt", NUL, NUL.
        g_save_filter.push_back(0);
    } catch (...) {
        return 0;
    }
    g_save_path[0] = 0;
    if (proposed) PutPart(proposed, proposed + std::strlen(proposed), g_save_path, kDialogPath);
    g_save_record = cd::OPENFILENAME{};
    g_save_record.hwndOwner = merok::user::HWND{owner};
    g_save_record.hInstance = merok::user::HINSTANCE{UtilGetMainInstance()};
    g_save_record.lpstrFilter = filter ? g_save_filter.c_str() : nullptr;
    g_save_record.nFilterIndex = filter_index;
    g_save_record.lpstrFile = g_save_path;
    g_save_record.nMaxFile = kDialogPath;
    g_save_record.lpstrInitialDir = initial_directory;
    g_save_record.lpstrTitle = title;
    g_save_record.Flags = flags;
    g_save_record.lpstrDefExt = default_extension;
    g_save_record.lCustData = static_cast<merok::kernel::LPARAM>(custom_data);
    g_save_record.lpfnHook = reinterpret_cast<cd::HookProc>(hook);
    g_save_record.lpTemplateName = template_name;
    const bool chosen = cd::GetSaveFileName(&g_save_record) != 0;
    // Copied after a cancel as well; out must point to a whole OPENFILENAME.
    if (out) *static_cast<cd::OPENFILENAME*>(out) = g_save_record;
    return chosen ? 1 : 0;
}
}
