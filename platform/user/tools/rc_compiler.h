// The resource compiler: a library's readable resource source becomes its resources in their
// Windows 3.1 byte layouts.
//
// The source language (close to the Windows resource scripts):
//   #define NAME expression          a number for later use (to the end of the line)
//   #include "file"                  another source (relative to this one), read once
//   STRINGTABLE BEGIN id, "text" ... END
//   name MENU BEGIN
//     MENUITEM "text", id [, CHECKED | GRAYED | INACTIVE | MENUBARBREAK | MENUBREAK | HELP]...
//     MENUITEM SEPARATOR
//     POPUP "text" [, options] BEGIN ... END
//   END
//   name ACCELERATORS BEGIN key, id [, VIRTKEY | ASCII] [, NOINVERT] [, SHIFT] [, CONTROL]
//     [, ALT] ... END         key: "a", "^A" (a control character) or a number or VK_ name
//   name BITMAP | CURSOR | ICON "file" | BEGIN picture END
//     picture: COLOR "c", red, green, blue | COLOR "c", TRANSPARENT | COLOR "c", INVERT,
//     HOTSPOT x, y (cursors), BITS n (bitmaps: 1, 4 or 8), then one string per pixel row
//     (top row first, one character per pixel); a file holds the picture's statements alone.
//   name DIALOG x, y, cx, cy [STYLE s] [CAPTION "t"] [MENU m] [CLASS "c"] [FONT size, "face"]
//     BEGIN controls END
// A name is a number or a text (kept in upper case); BEGIN/END may be written { and }.
// Expressions combine numbers and names with |, +, - and ~ (and NOT in control styles).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/user/tools/rc_scanner.h"

namespace merok::user::rc {

// A resource type or name: a number when text is empty.
struct Key {
    std::uint16_t id = 0;
    std::string text;
    friend bool operator==(const Key&, const Key&) = default;
};

struct CompiledResource {
    Key type;
    Key name;
    std::vector<std::uint8_t> bytes;
};

struct Compilation {
    std::vector<CompiledResource> resources;   // in source order; images before their groups
    std::vector<std::filesystem::path> files;  // every file read, the source first
};

// Compiles a source file; RcError names the file and line of the first fault.
Compilation CompileFile(const std::filesystem::path& source);
// Compiles source text; file names in it are relative to dir.
Compilation CompileText(const std::string& text, const std::string& name,
                        const std::filesystem::path& dir);

}  // namespace merok::user::rc
