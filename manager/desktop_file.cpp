/*
 * Keeps the manager's desktop in a versioned binary file and fetches an application's title and
 * icon from its container. LoadDesktop finds the file and calls ReadDesktopFile, which takes all
 * the bytes into memory, has ParseDesktopFile decode them and then moves the result into the
 * ManagerRecord. SaveDesktop goes the other way, through EncodeDesktopFile to a temporary file
 * renamed over the target. Pictures change owner during a load, from DesktopFileContents to the
 * record's icons. The directory override is shared by the whole process, so it must be set before
 * the load or save it is to affect.
 */
#include "manager/desktop_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "manager/command_line.h"
#include "manager/manager_window.h"
#include "merok/bytes.h"
#include "platform/kernel/profile.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/storage.h"

namespace merok::manager {

namespace {

constexpr std::array<std::uint8_t, 5> kMagic = {'Q', 'L', 'M', 'G', 'R'};
// Storage calls count in 16 bits and a read reports failure as 0xFFFF, so longer files go through
// in pieces: 70000 bytes take 32767, 32767 and 4466.
constexpr std::uint16_t kStoragePiece = 32767;
// A desktop file is a few kilobytes; anything far larger is not one.
constexpr std::int32_t kMaxDesktopFile = 64 * 1024 * 1024;
constexpr std::uint16_t kIconDataVersion = 1116;

enum : std::uint8_t { kAppDataObject = 2, kAppDataValue = 8 };

// An empty optional means that the file did not open. A negative or oversized length gives an
// empty buffer, which the parser later reports as kDesktopShort; a failed read keeps the bytes
// that came before it.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const char* path, bool* closed) {
    *closed = true;
    const StorageHandle file = STORAGEOPENEXTENDED(path, 0, 0, 0);
    if (file < 0) return std::nullopt;
    const std::int32_t length = STORAGELENGTH(file);
    std::vector<std::uint8_t> bytes;
    bool ok = length >= 0 && length <= kMaxDesktopFile;
    if (ok) bytes.resize(static_cast<std::size_t>(length));
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const auto piece = static_cast<std::uint16_t>(std::min<std::size_t>(kStoragePiece, bytes.size() - at));
        const std::uint16_t got = STORAGEREAD(file, bytes.data() + at, piece);
        if (got == 0xFFFF || got == 0) {
            bytes.resize(at);
            break;
        }
        // A read may deliver less than was asked, so the position moves by what arrived and the
        // next round asks for the rest.
        at += got;
    }
    // A failed close is tried once more and makes the file count as cut short.
    if (!STORAGECLOSE(file)) {
        STORAGECLOSE(file);
        *closed = false;
    }
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const StorageHandle file = STORAGENEW(path.c_str(), 0);
    if (file < 0) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const auto piece = static_cast<std::uint16_t>(std::min<std::size_t>(kStoragePiece, bytes.size() - at));
        ok = STORAGEWRITE(file, bytes.data() + at, piece) == piece;
        at += piece;
    }
    // The close stands first so that it also runs after a failed write; with the operands swapped,
    // a failed write would leave the handle open.
    return STORAGECLOSE(file) != 0 && ok;
}

std::string FileNameOnly(const char* path) {
    char name[256] = "";
    UtilSplitPath(path, nullptr, 0, nullptr, 0, name, sizeof name, nullptr, 0);
    return name;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined counts as no
    // file, and so does a directory.
    return std::filesystem::is_regular_file(path, error);
}

// Reads count bytes of a container value; false when it came short.
bool ReadValue(ContainerDataHandle value, void* out, std::uint16_t count) {
    return count == 0 || CONTAINERREAD(value, out, count) == static_cast<std::int16_t>(count);
}

bool ReadValueU16(ContainerDataHandle value, std::uint16_t& out) {
    std::array<std::uint8_t, 2> b;
    if (!ReadValue(value, b.data(), 2)) return false;
    out = ByteReader(b.data(), b.size()).u16();
    return true;
}

bool ReadValueString(ContainerDataHandle value, std::string& out) {
    std::uint16_t length = 0;
    if (!ReadValueU16(value, length)) return false;
    out.assign(length, '\0');
    return ReadValue(value, out.data(), length);
}

// Moves forward in a value by reading into a scratch buffer: 18 bytes go as 16 and then 2.
bool SkipValue(ContainerDataHandle value, std::uint16_t count) {
    std::array<std::uint8_t, 16> scratch;
    while (count > 0) {
        const auto piece = static_cast<std::uint16_t>(std::min<std::size_t>(count, scratch.size()));
        if (!ReadValue(value, scratch.data(), piece)) return false;
        count = static_cast<std::uint16_t>(count - piece);
    }
    return true;
}

std::string ProductPath(const char* name, bool* exists) {
    char path[kMaxPath + 1] = "";
    const std::int16_t found = UtilMakeProductPath(0, name, path, sizeof path);
    // The caller may pass null for exists, as SaveDesktop does, because a file about to be written
    // need not be there yet.
    if (exists) *exists = found != 0;
    return path;
}

// Holds the override set by SetDesktopFileDirectory. The reference lets that function assign to
// it; an empty string selects the product path.
std::string& DesktopDirectory() {
    static std::string directory;
    return directory;
}

// The desktop file's path: beside the program, or in the directory set instead.
std::string DesktopFilePath(const char* name, bool* exists) {
    if (DesktopDirectory().empty()) return ProductPath(name, exists);
    std::string path = DesktopDirectory() + "/" + name;
    std::error_code error;
    if (exists) *exists = std::filesystem::is_regular_file(path, error);
    return path;
}


}  // namespace

// Frees the pictures that nobody took. ReadDesktopFile resets each one it takes, so that this loop
// does not free it under the icon now using it.
DesktopFileContents::~DesktopFileContents() {
    for (DesktopFileIcon& icon : icons) QLDELETEPICTURE(&icon.picture);
}

// Each version test adds a field that older files lack, and an absent option stays an empty
// optional so that the record keeps its own value. Before the first icon a version 1 file has 17
// bytes (magic 5, version 2, rectangle 8, count 2), a version 10 file 29. Running out of bytes
// throws ByteRangeError, which becomes kDesktopShort, so even a file too short for the magic is
// reported as short.
std::int16_t ParseDesktopFile(std::span<const std::uint8_t> bytes, DesktopFileContents& out) {
    ByteReader r(bytes);
    try {
        const auto magic = r.bytes(kMagic.size());
        if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return kDesktopBadMagic;
        const std::uint16_t v = out.version = r.u16();
        if (v < 1 || v > kDesktopFileVersion) return kDesktopBadMagic;
        // These eight bytes are not used, but they must be passed over or every later field would
        // be read from the wrong place.
        if (v >= 5 && v <= 8) r.skip(8);
        out.rect.left = r.i16();
        out.rect.top = r.i16();
        out.rect.right = r.i16();
        out.rect.bottom = r.i16();
        if (v >= 5) out.show = r.u16();
        if (v >= 2) out.minimize_on_use = r.u16();
        if (v >= 4) out.desktop_option = r.u16();
        if (v >= 7) out.show_file_names = r.u16();
        if (v >= 3) {
            out.selected_column = r.i16();
            out.selected_row = r.i16();
        }
        const std::uint16_t count = r.u16();
        for (std::uint16_t i = 0; i < count; ++i) {
            DesktopFileIcon icon;
            // Initialised before anything can throw, because the failure paths below delete the
            // picture even when none has been read.
            QLINITPICTURE(&icon.picture);
            try {
                icon.path = r.pstr16();
                if (v >= 10) icon.title = r.pstr16();
                if (v >= 6) {
                    std::size_t used = 0;
                    // The picture's length is not known beforehand: the decoder gets all the
                    // remaining bytes and reports in used how many it took, and column and row
                    // follow right after those.
                    if (!host::PictureFromStorageBytes(bytes.subspan(r.pos()), &icon.picture, &used)) {
                        QLDELETEPICTURE(&icon.picture);
                        return kDesktopShort;
                    }
                    r.skip(used);
                }
                icon.column = r.i16();
                icon.row = r.i16();
            } catch (const ByteRangeError&) {
                QLDELETEPICTURE(&icon.picture);
                throw;
            }
            // The list's copy now owns the picture; the local one goes out of scope without
            // deleting it.
            out.icons.push_back(icon);
        }
    } catch (const ByteRangeError&) {
        return kDesktopShort;
    }
    return kDesktopOk;
}

// The order of the fields must match what ParseDesktopFile reads for kDesktopFileVersion. A new
// field needs a higher version there and a test for it in the parser, or existing files would be
// misread.
std::vector<std::uint8_t> EncodeDesktopFile(const ManagerRecord& record, const user::RECT& saved,
                                            std::uint16_t show, std::uint16_t desktop_option) {
    ByteWriter w;
    w.bytes(kMagic);
    w.u16(kDesktopFileVersion);
    w.i16(static_cast<std::int16_t>(saved.left)).i16(static_cast<std::int16_t>(saved.top));
    w.i16(static_cast<std::int16_t>(saved.right)).i16(static_cast<std::int16_t>(saved.bottom));
    w.u16(show).u16(record.minimize_on_use).u16(desktop_option).u16(record.show_file_names);
    // The selection is stored as a grid place; -1 in both fields stands for none.
    w.i16(record.selected ? record.selected->column : -1);
    w.i16(record.selected ? record.selected->row : -1);
    w.u16(static_cast<std::uint16_t>(record.icons.size()));
    for (const DesktopIcon* icon : record.icons) {
        w.pstr16(icon->path).pstr16(icon->title);
        if (auto picture = host::PictureToStorageBytes(icon->picture))
            w.bytes(*picture);
        else
            w.u8(kPictureNone);  // an unreadable bitmap is kept as no picture
        w.i16(icon->column).i16(icon->row);
    }
    return w.take();
}

std::int16_t ReadDesktopFile(ManagerRecord& record, const char* path) {
    bool closed = true;
    const auto bytes = ReadWholeFile(path, &closed);
    if (!bytes) return kDesktopNoFile;
    DesktopFileContents contents;
    std::int16_t result = ParseDesktopFile(*bytes, contents);
    if (result == kDesktopOk && !closed) result = kDesktopShort;
    // Returns before the record is touched, so a foreign file changes nothing. A short one goes
    // on, and what was read from it is used.
    if (result == kDesktopBadMagic) return result;
    const std::uint16_t v = contents.version;
    // The version is still 0 when the file ended before that field; the record then keeps its
    // rectangle and show command.
    if (v >= 1) {
        record.saved_rect = contents.rect;
        if (v >= 8) UtilRectFromSaved(&contents.rect, &record.saved_rect);
        record.saved_show = contents.show;
    }
    if (contents.minimize_on_use) record.minimize_on_use = *contents.minimize_on_use;
    if (contents.desktop_option) UtilGetAppGlobals()->desktop_option = *contents.desktop_option;
    if (contents.show_file_names) record.show_file_names = *contents.show_file_names;
    for (DesktopFileIcon& stored : contents.icons) {
        // If memory runs out the loop ends here, and the pictures not yet taken are freed with
        // contents.
        auto* icon = new (std::nothrow) DesktopIcon;
        if (!icon) break;
        icon->serial = ++record.icon_serial;
        icon->path = stored.path;
        if (stored.title) {
            icon->title = *stored.title;
        } else if (FileExists(icon->path)) {
            // Older files keep no title: it comes from the application, its picture does not.
            Picture scratch;
            QLINITPICTURE(&scratch);
            ReadIconFromApplication(icon->path.c_str(), icon->title, &scratch);
            QLDELETEPICTURE(&scratch);
        }
        icon->picture = stored.picture;
        // The icon owns the picture from here on; without this reset the destructor of contents
        // would delete it as well.
        QLINITPICTURE(&stored.picture);
        icon->column = stored.column;
        icon->row = stored.row;
        MakeIconLabel(record, *icon);
        record.icons.push_back(icon);
    }
    if (contents.selected_column != -1)
        for (DesktopIcon* icon : record.icons)
            if (icon->column == contents.selected_column && icon->row == contents.selected_row) {
                // The icon is found again by its place, and the first match in list order wins. If
                // none sits there, the selection stays as it was.
                record.selected = icon;
                break;
            }
    return result;
}

std::int16_t WriteDesktopFile(ManagerRecord& record, const char* path) {
    user::RECT normal = record.saved_rect;
    std::uint16_t show = record.saved_show;
    // An open window gives its current normal rectangle and show command; without one, the values
    // last read from the file are written back.
    if (record.window) {
        user::WINDOWPLACEMENT placement;
        user::GetWindowPlacement(record.window, &placement);
        normal = placement.rcNormalPosition;
        show = static_cast<std::uint16_t>(placement.showCmd);
    }
    user::RECT saved;
    UtilRectToSaved(&normal, &saved);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeDesktopFile(record, saved, show, UtilGetAppGlobals()->desktop_option);
    } catch (const ByteRangeError&) {
        return kDesktopShort;  // a path or title too long for its count
    }
    const std::string target = path;
    const std::string temporary = target + ".new";
    if (!WriteWholeFile(temporary, bytes)) {
        std::error_code error;
        // Must be asked before the removal below: a temporary file that exists means the write
        // came short, a missing one that it could not be created.
        const bool created = std::filesystem::exists(temporary, error);
        std::filesystem::remove(temporary, error);
        return created ? kDesktopShort : kDesktopNoFile;
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return kDesktopNoFile;
    }
    return kDesktopOk;
}

void SetDesktopFileDirectory(const std::string& directory) {
    DesktopDirectory() = directory;
}

// A missing file is no error and shows no message; only a file of the wrong format does. A file
// cut short also returns false, though its icons are on the desktop.
bool LoadDesktop(ManagerRecord& record) {
    const char* name = UtilGetDesktopFileName();
    if (!name) return false;
    bool exists = false;
    const std::string path = DesktopFilePath(name, &exists);
    if (!exists) return false;
    const std::int16_t result = ReadDesktopFile(record, path.c_str());
    if (result == kDesktopOk) {
        RebuildIconGrid(record);
        return true;
    }
    if (result == kDesktopBadMagic) {
        char text[kMaxPath + 64];
        std::snprintf(text, sizeof text, "%s is not a valid file.", path.c_str());
        user::MessageBox(0, text, "Invalid JORMGR.CFG File", user::MB_TASKMODAL | user::MB_ICONSTOP);
    }
    // Icons read before a failure stay on the desktop.
    RebuildIconGrid(record);
    return false;
}

bool SaveDesktop(ManagerRecord& record) {
    const char* name = UtilGetDesktopFileName();
    if (!name) return false;
    const std::string path = DesktopFilePath(name, nullptr);
    // On failure desktop_changed keeps its value, so the unsaved state is not forgotten.
    if (WriteDesktopFile(record, path.c_str()) != kDesktopOk) return false;
    record.desktop_changed = 0;
    return true;
}

void AddSampleApplications(ManagerRecord& record, user::HWND window) {
    bool exists = false;
    const std::string list = ProductPath(kSamplesList, &exists);
    if (!exists) return;
    char keys[1024] = "";
    // A null key asks for the names of all keys in the section, each ended by a zero byte and the
    // list by one more. The loop below steps over name and terminator until it meets the empty
    // name.
    kernel::GetPrivateProfileString("Samples", nullptr, "", keys, sizeof keys, list.c_str());
    char directory[kMaxPath + 1] = "";
    UtilGetProgramDirectory(directory, sizeof directory);
    for (const char* key = keys; *key; key += std::strlen(key) + 1) {
        char value[130] = "";
        kernel::GetPrivateProfileString("Samples", key, "", value, sizeof value, list.c_str());
        if (!*value) continue;
        // No separator is put between the two, so the directory text or the value has to supply
        // it.
        const std::string path = std::string(directory) + value;
        if (!FileExists(path) || !CheckApplicationFile(user::HWND{}, path.c_str(), 0)) continue;
        if (DesktopIcon* icon = AddDesktopIcon(record, window, path.c_str())) SelectIcon(record, icon);
    }
    std::error_code error;
    // Removed even when no entry was usable, so the next call finds no list and returns at once.
    std::filesystem::remove(list, error);
}

// The title is set as soon as it is read, so it can be valid although the result is false;
// ReadDesktopFile relies on this and ignores the result. If the container does not open, title is
// left alone.
bool ReadIconFromApplication(const char* path, std::string& title, Picture* picture) {
    ContainerHandle container = CONTAINEROPEN(path, 1);
    if (!container) return false;
    bool icon_read = false;
    ContainerObjectHandle object = CONTAINEROBJECTOPEN(container, kAppDataObject, nullptr);
    if (!object) {
        title = FileNameOnly(path);
    } else {
        ContainerDataHandle value = CONTAINERDATAOPEN(object, kAppDataValue, 0);
        std::uint16_t version = 0;
        if (value && ReadValueU16(value, version) && version != 0) {
            std::string scratch;
            // The title comes first; the two strings after it are read only to get past them.
            bool ok = ReadValueString(value, title) && ReadValueString(value, scratch) &&
                      ReadValueString(value, scratch);
            if (ok && version == 1) ok = SkipValue(value, 8);
            if (ok && version >= 2) {
                // Data below version 1137 has eight more bytes here. Up to the picture, version 5
                // skips 8 + 10 + 2 = 20 bytes and version 1137 skips 12.
                if (version < 1137) ok = SkipValue(value, 8);
                ok = ok && SkipValue(value, 8 + 2);
            }
            if (ok && version >= 3)
                icon_read = SkipValue(value, 2) && QLRESTOREPICTURE(value, picture, kIconDataVersion);
        }
        if (value) CONTAINERDATACLOSE(value);
        CONTAINEROBJECTCLOSE(object);
    }
    // Failures above only clear ok rather than return, so the handles opened are closed on every
    // path, innermost first.
    CONTAINERCLOSE(container, 0);
    return icon_read;
}

}  // namespace merok::manager
