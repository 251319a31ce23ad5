// The connection registry: records, names, levels established and released through the query
// engine, and the DBREG exports that read and change the definitions.
#include "dataobject/connection_registry.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "dataobject/internal.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "platform/user/resource.h"
#include "qrlhost/window_helpers.h"

namespace merok::grid {
namespace {

// Eight bytes with the closing zero, written at both ends of a record. The checks compare both
// copies to tell a valid record from other memory.
constexpr char kRegistryTag[8] = "QlDbReg";
constexpr char kEntryTag[8] = "QlDbCon";
constexpr std::uint16_t kNameCounterLimit = 2000;
constexpr std::size_t kMessageSize = kQrlMqMessageSize;

enum : std::uint16_t {
    kGeneratedNameString = 104,
    kIdAndPasswordString = 106,
    kIdString = 107,
    kPasswordString = 108,
};

// Columns of a definition row; live matrices have the first five only. Level n is row n + 1. In
// row 1 the value column holds the character set, and flag value 1 there lets the stored ID and
// password be used.
enum : std::int32_t { kColumnName = 1, kColumnKind = 2, kColumnValue = 3, kColumnId = 4,
                      kColumnPassword = 5, kColumnFlags = 6 };

// Names, kinds and values all compare without regard to case.
bool SameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string LoadText(std::uint16_t id) {
    char buffer[256];
    if (user::LoadString(LibraryInstance(), id, buffer, sizeof buffer) <= 0)
        return "[LoadString failed]";
    return buffer;
}

// The target must have room for kMessageSize bytes. Longer text is cut to one byte less, so the
// closing zero fits.
void CopyCut(char* out, const std::string& text) {
    const std::size_t n = std::min(text.size(), kMessageSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool EntryValid(const ConnectionEntry* e) {
    return e && std::memcmp(e->tag, kEntryTag, 8) == 0 &&
           std::memcmp(e->tag_end, kEntryTag, 8) == 0;
}

// Reads the stored definition, not the live matrix. An unreadable cell comes back empty, just like
// one that was never set.
std::string Cell(const ConnectionEntry* e, std::int32_t row, std::int32_t column) {
    std::string text;
    MatrixText(e->definition, row, column, text);
    return text;
}

// For a level, flag value 1 means it needs an ID and 2 that it needs a password.
std::uint16_t LevelFlags(const ConnectionEntry* e, std::uint16_t level) {
    return FlagsValue(Cell(e, level + 1, kColumnFlags));
}

// The script session is taken from the output value itself, so the caller must pass one that
// already has it. A null output is an error, which makes the string outputs of the exports
// mandatory.
std::int16_t PutString(ScriptStringValue* out, const std::string& text) {
    if (!out) return kRegBadEntry;
    LangMakeString(out->session, text.c_str(), static_cast<std::int32_t>(text.size()), out);
    return out->string ? 0 : kRegNoString;
}

// A 2 x 2 request of the word for the level.
MatrixHandle LevelRequest(const char* word, std::uint16_t level) {
    MatrixHandle m{};
    if (MatrixCreate(2, 2, 2, -1, -1, &m) != 0) return MatrixHandle{};
    // Releasing level 2, for example, sends {"DECR_REFCOUNT", "1"}, {"LEVEL", "2"}; the numbers
    // travel as text.
    const std::string cells[2][2] = {{word, "1"}, {"LEVEL", std::to_string(level)}};
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t column = 0; column < 2; ++column) {
            const std::string& text = cells[row][column];
            if (MatrixStoreCell(m, row + 1, column + 1, kMatrixString, text.data(),
                                static_cast<std::int32_t>(text.size())) != 0) {
                MatrixDestroy(m);
                return MatrixHandle{};
            }
        }
    return m;
}

// Sends one request over the live matrix and frees the request. With a result pointer the caller
// owns the answer and must destroy it, also after an error status, since EstablishConnection reads
// the rows of a refused request; without one it is destroyed here.
std::uint16_t SendLevel(ConnectionEntry* e, const char* word, std::uint16_t level,
                        MatrixHandle* result, char* message) {
    MatrixHandle request = LevelRequest(word, level);
    if (request == MatrixHandle{}) return kMatrixNoMemory;
    MatrixHandle answer{};
    const std::uint16_t status = RunRequest(e->live, request, &answer, message);
    MatrixDestroy(request);
    if (result) *result = answer;
    else MatrixDestroy(answer);
    return status;
}

// Fills the live row of the level from the definition and empties the rows above it.
void FillLiveLevel(ConnectionEntry* e, std::uint16_t level, bool credentials) {
    for (std::int32_t column = 1; column <= 5; ++column) {
        std::string text;
        // Unless credentials is set, the ID and password are written as empty text, which also
        // clears what an earlier attempt left there.
        if (column <= 3 || credentials) text = Cell(e, level + 1, column);
        SetMatrixText(e->live, level + 1, column, text);
    }
    // For level 1 this empties rows 3 and 4, so the request names no level beyond the one being
    // established.
    for (std::int32_t row = level + 2; row <= 4; ++row)
        for (std::int32_t column = 1; column <= 5; ++column) MatrixInitCell(e->live, row, column);
}

// Credentials typed for a level are wiped when the level is released.
void WipeLiveCredentials(ConnectionEntry* e, std::uint16_t level) {
    // An entry that never tried to connect has no live matrix.
    if (e->live == MatrixHandle{}) return;
    MatrixInitCell(e->live, level + 1, kColumnId);
    MatrixInitCell(e->live, level + 1, kColumnPassword);
}

// Returns the string number for what must be typed, or 0 when neither bit is set. Other bits play
// no part.
std::uint16_t PromptText(std::uint16_t flags) {
    if ((flags & 3) == 3) return kIdAndPasswordString;
    if (flags & 1) return kIdString;
    if (flags & 2) return kPasswordString;
    return 0;
}

// Takes the entry off the list before freeing its parts and spoils both tags before the block
// goes. It sends nothing to the engine, so levels must be released first, as ReleaseAll does for
// its callers.
void DestroyEntry(ConnectionRegistry* r, ConnectionEntry* e) {
    UtilListRemove(r->entries, e);
    MatrixDestroy(e->definition);
    MatrixDestroy(e->live);
    UtilStringFree(&e->name);
    e->tag[0] = '?';
    e->tag_end[0] = '?';
    QLFREE(e);
}

// Returns the first match in list order and skips entries whose tags don't match.
ConnectionEntry* EntryNamed(ConnectionRegistry* r, const std::string& name) {
    for (UtilListNode* n = r->entries->first; n; n = n->next) {
        auto* e = static_cast<ConnectionEntry*>(n->element);
        if (EntryValid(e) && SameText(Text(e->name), name)) return e;
    }
    return nullptr;
}

// The next generated name that no entry has; -1 past the counter's limit.
std::int16_t GeneratedName(ConnectionRegistry* r, std::string& out) {
    const std::string stem = LoadText(kGeneratedNameString);
    while (r->name_counter <= kNameCounterLimit) {
        // The counter moves on even when the name is taken, so a number isn't tried twice. If it
        // stands at 5 and name 5 exists, 6 is returned and the counter is left at 7. The last
        // number tried is 2000.
        std::string name = stem + std::to_string(r->name_counter++);
        if (!EntryNamed(r, name)) {
            out = name;
            return 0;
        }
    }
    return -1;
}

// The registry and the named entry for an export.
std::int16_t Locate(std::uint16_t locator, const char* name, ConnectionRegistry** registry,
                    ConnectionEntry** entry) {
    // When no registry is found, *entry is not written, so callers must test the status before
    // using it.
    std::int16_t status = FindRegistry(registry, locator, nullptr);
    if (status == 0) status = FindConnection(*registry, name, entry);
    return status;
}

// Releases from the highest connected level down to 1; an entry with no connected level needs no
// request. The engine's message is dropped and only the status returned.
std::int16_t ReleaseAll(ConnectionRegistry* r, ConnectionEntry* e) {
    char message[kMessageSize] = "";
    return e->connected_level ? ReleaseConnection(r, e, e->connected_level, 1, message) : 0;
}

// Reports a failure of the short definition calls to the running script.
std::int16_t ReportDefinition(std::int16_t status, std::uint32_t message_number) {
    // The status comes back unchanged, so callers can report and return in one step. Success
    // reports nothing.
    if (status == 0) return 0;
    std::uint16_t answer = 0;
    LangReportError(nullptr, nullptr, 2, 0, 0, kLangFlagMessage, message_number,
                    static_cast<std::uint16_t>(status), "", &answer);
    return status;
}

}  // namespace

// Makes an empty definition of 4 rows and 6 columns and appends the entry to the list. The level
// count starts at 0 and must be set before any level can be established. Null means failure, with
// the parts already made freed again.
ConnectionEntry* CreateConnectionEntry(ConnectionRegistry* r, const std::string& name) {
    void* block = nullptr;
    if (QLALLOC(r->heap, sizeof(ConnectionEntry), &block) != 0 || !block) return nullptr;
    auto* e = static_cast<ConnectionEntry*>(block);
    // Zeroing also stands for "no live matrix" and "no level connected", which OpenLiveMatrix and
    // EstablishConnection rely on.
    std::memset(e, 0, sizeof *e);
    if (MatrixCreate(0, 4, 6, -1, -1, &e->definition) != 0 ||
        MatrixAddRows(e->definition, 0, 4) != 0 || MatrixAddColumns(e->definition, 0, 6) != 0) {
        MatrixDestroy(e->definition);
        QLFREE(e);
        return nullptr;
    }
    e->name = UtilStringNew(r->heap);
    // The append comes last in the chain, so a failure in an earlier step leaves no entry on the
    // list that would then be freed.
    if (!e->name || UtilStringAssign(&e->name, name.c_str()) != 0 ||
        UtilListAppend(r->entries, e) != 0) {
        UtilStringFree(&e->name);
        MatrixDestroy(e->definition);
        QLFREE(e);
        return nullptr;
    }
    // The tags are set once everything else is in place; until then EntryValid refuses the entry.
    std::memcpy(e->tag, kEntryTag, 8);
    std::memcpy(e->tag_end, kEntryTag, 8);
    return e;
}

// Writes the lowest bit first and stops after the highest set one: 6 becomes "011", 1 becomes "1"
// and 0 the empty text.
std::string FlagsText(std::uint16_t flags) {
    std::string text;
    for (int bit = 0; bit < 16 && (flags >> bit); ++bit) text += (flags >> bit) & 1 ? '1' : '0';
    return text;
}

// The reverse of FlagsText: "011" sets bits 1 and 2 and gives 6. Characters other than '1' count
// as 0 and those past the sixteenth are ignored, so an unset cell reads as no flags.
std::uint16_t FlagsValue(const std::string& text) {
    std::uint16_t flags = 0;
    for (std::size_t i = 0; i < text.size() && i < 16; ++i)
        if (text[i] == '1') flags = static_cast<std::uint16_t>(flags | (1u << i));
    return flags;
}

std::uint16_t MatrixText(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                         std::string& out) {
    std::vector<char> buffer(64);
    std::int32_t length = 0;
    std::uint16_t code = MatrixGetCell(matrix, row, column, buffer.data(),
                                       std::int32_t(buffer.size()), kMatrixString, &length);
    // The first try uses 64 bytes. If that is too small, the reported length sizes the second: a
    // text of 100 bytes gets a buffer of 101.
    if (code == kMatrixBufferTooSmall && length >= 0) {
        buffer.assign(std::size_t(length) + 1, '\0');
        code = MatrixGetCell(matrix, row, column, buffer.data(), std::int32_t(buffer.size()),
                             kMatrixString, &length);
    }
    // On failure the output is emptied rather than left alone, which lets LiveText and Cell ignore
    // the code.
    out = code == 0 ? std::string(buffer.data(), length > 0 ? std::size_t(length) : 0)
                    : std::string();
    return code;
}

std::uint16_t SetMatrixText(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                            const std::string& text) {
    return MatrixSetCell(matrix, row, column, kMatrixString, text.data(),
                         static_cast<std::int32_t>(text.size()));
}

// The process's session is looked up on each call, so it takes over as soon as it exists. The
// library's own is made at most once, on the first call that needs it.
std::uint32_t QueryHandle() {
    // The process's query session, once the program has made it; else one of the library's.
    if (const std::uintptr_t process = UtilGetAppGlobals()->query_handle)
        return static_cast<std::uint32_t>(process);
    static std::uint32_t handle = [] {
        std::uint32_t h = 0;
        QrlMqInit(&h, nullptr);
        return h;
    }();
    return handle;
}

// Common path for level requests and the definition refresh. The message buffer must not be null
// and is emptied first, so text from an earlier request can't be taken for this one's. The delay
// indicator is switched off whatever the status.
std::uint16_t RunRequest(MatrixHandle connection, MatrixHandle request, MatrixHandle* result,
                         char* message) {
    message[0] = '\0';
    QLINDICATEDELAY(1);
    const std::uint16_t status = QrlMqExecute(QueryHandle(), connection, request, result, message);
    QLINDICATEDELAY(0);
    return status;
}

// Besides the tags, the heap and the list must be there, so callers may use both without further
// tests once this returns 0.
std::int16_t CheckRegistry(const ConnectionRegistry* r) {
    if (!r || std::memcmp(r->tag, kRegistryTag, 8) != 0 ||
        std::memcmp(r->tag_end, kRegistryTag, 8) != 0 || !r->heap || !r->entries)
        return kRegBadRegistry;
    return 0;
}

// Locator 0 means the application on the design screen, 1 the current one, and kLocatorRecord the
// record passed in; the argument is ignored for the first two. The registry found is checked
// before success is reported.
std::int16_t FindRegistry(ConnectionRegistry** out, std::uint16_t locator,
                          ApplicationRecord* application) {
    *out = nullptr;
    if (locator == 0) {
        ScreenRecord* screen = UtilGetDesignScreen();
        if (!screen) {
            user::MessageBox(0,
                             "Screen of app being authored must be open\nNOTE:  Do not run "
                             "author tool using DbReg in designer mode.",
                             "*** No author mode screen ***", user::MB_OK);
            return kRegNoDesignScreen;
        }
        application = screen->application;
    } else if (locator == 1) {
        application = UtilGetCurrentApplicationRecord();
    } else if (locator != kLocatorRecord) {
        return kRegBadLocator;
    }
    if (!application) return kRegBadRegistry;
    *out = static_cast<ConnectionRegistry*>(application->connections);
    return CheckRegistry(*out);
}

// An unknown name gives kRegNotFound, kept apart from a bad registry or an empty name, and leaves
// *out null.
std::int16_t FindConnection(ConnectionRegistry* r, const char* name, ConnectionEntry** out) {
    *out = nullptr;
    if (const std::int16_t status = CheckRegistry(r)) return status;
    if (!name || !*name) return kRegEmptyName;
    *out = EntryNamed(r, name);
    return *out ? 0 : kRegNotFound;
}

// Creates the live matrix on first use and returns the same one afterwards. The entry owns it
// until DestroyEntry.
std::int16_t OpenLiveMatrix(ConnectionEntry* e, MatrixHandle* out) {
    if (!EntryValid(e)) return kRegBadEntry;
    if (e->live == MatrixHandle{}) {
        MatrixHandle m{};
        std::uint16_t status = MatrixCreate(0, 4, 5, -1, -1, &m);
        if (status == 0) status = MatrixAddRows(m, 0, 4);
        if (status == 0) status = MatrixAddColumns(m, 0, 5);
        // Row 1 is written once, at creation, with the character set from the definition in its
        // value column.
        if (status == 0) status = SetMatrixText(m, 1, 1, "Connect");
        if (status == 0) status = SetMatrixText(m, 1, 2, "0");
        if (status == 0) status = SetMatrixText(m, 1, 3, Cell(e, 1, kColumnValue));
        if (status != 0) {
            MatrixDestroy(m);
            return static_cast<std::int16_t>(status);
        }
        // Stored only when complete, so a failed setup leaves the entry without a live matrix and
        // the next call starts afresh.
        e->live = m;
    }
    *out = e->live;
    return 0;
}

// Climbs level by level from the present one to the target, trying each without asking first. If
// prompt is 1, a refusal opens the dialog and the level is tried again until it succeeds or the
// user cancels. After a failure *reached names the level that was being tried; after full success
// it is 0.
std::int16_t EstablishConnection(ConnectionRegistry* r, const char* name, std::uint16_t prompt,
                                 std::int16_t target, std::int16_t* cancelled,
                                 std::int16_t* reached, char* message) {
    if (!name || !*name) return kRegEmptyName;
    if (prompt > 1) return kRegBadPromptMode;
    if (!cancelled || !reached || !message) return kRegMissingArgument;
    // Both negative targets mean level 3: -1 adds one to the reference count on success, and -2
    // sets the count to -1.
    const bool permanent = target == -2, counted = target == -1;
    if (target < 0) target = 3;
    if (target > 3) return kRegLevelRange;
    *cancelled = 0;
    *reached = -1;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = FindConnection(r, name, &e)) return status;
    // Already high enough: nothing is sent and *reached stays at -1.
    if (e->connected_level >= target) return 0;
    const bool credentials = FlagsValue(Cell(e, 1, kColumnFlags)) & 1;
    // Checked before the first request, so a target beyond the defined levels leaves the
    // connection as it was.
    if (e->level_count < target) return kRegTargetAboveCount;
    MatrixHandle live{};
    if (const std::int16_t status = OpenLiveMatrix(e, &live)) return status;
    bool directory = false;
    // Lower levels stay as they are: with level 1 connected and target 3, only 2 and 3 are
    // established. If 3 fails, 2 remains connected.
    for (std::uint16_t level = e->connected_level + 1; level <= target; ++level) {
        *reached = static_cast<std::int16_t>(level);
        std::uint16_t flags = LevelFlags(e, level);
        // Must stay outside the retry loop: it resets the row from the definition and would
        // overwrite what the dialog has just put there.
        FillLiveLevel(e, level, credentials);
        std::string text;
        for (int attempt = 0;; ++attempt) {
            if (Cell(e, level + 1, kColumnValue).empty()) return kRegValueMissing;
            const std::string kind = Cell(e, level + 1, kColumnKind);
            if (kind.empty()) return kRegKindMissing;
            directory = SameText(kind, "Directory");
            // A "Directory" level takes no engine request and no reference count; it is simply
            // marked as connected below.
            if (directory) break;
            if (attempt > 0) {
                // A refusal without any message still shows what is needed, as far as the flags
                // tell.
                if (text.empty() && PromptText(flags)) text = LoadText(PromptText(flags));
                const std::int16_t answer = AskIdAndPassword(e, level, flags, text.c_str());
                if (answer == kRegDialogFailed) return kRegDialogFailed;
                // Cancelling is not an error: the status is 0, *cancelled is -1 and the last
                // refusal stays in message. The levels connected before this one are kept.
                if (answer == 2) {
                    *cancelled = -1;
                    CopyCut(message, text);
                    return 0;
                }
            }
            MatrixHandle result{};
            const std::uint16_t status = SendLevel(e, "ESTABLISH", level, &result, message);
            if (status == 0) {
                MatrixDestroy(result);
                break;
            }
            std::int32_t rows = 0;
            MatrixGetSize(result, nullptr, &rows, nullptr);
            // A refused request may answer with a sixth row whose ID and password columns say what
            // is wanted: "?" or "1" there sets the matching bit. The bits go into the local flags
            // for the next dialog, not into the definition.
            if (rows > 5) {
                std::string id, password;
                MatrixText(result, 6, kColumnId, id);
                MatrixText(result, 6, kColumnPassword, password);
                if (id == "?" || id == "1") flags |= 1;
                if (password == "?" || password == "1") flags |= 2;
                const std::string wanted = PromptText(flags) ? LoadText(PromptText(flags)) : "";
                // The first refusal shows just the prompt for what is missing. From the second on,
                // the engine's message comes first, then a blank line and the prompt, so the user
                // learns why the typed values failed. With nothing to prompt for, the message
                // stands alone.
                text = attempt == 0 || wanted.empty() ? (wanted.empty() ? message : wanted)
                                                      : std::string(message) + "\r\n\r\n" + wanted;
            } else {
                text = message;
            }
            MatrixDestroy(result);
            // The cut text is copied back, so the dialog shows exactly what the caller would get.
            CopyCut(message, text);
            text = message;
            // Without prompting, the first refusal ends the call with the engine's status.
            if (prompt == 0) return static_cast<std::int16_t>(status);
        }
        if (!directory && level > 1) {
            const std::uint16_t status = SendLevel(e, "INCR_REFCOUNT", level, nullptr, message);
            if (status != 0) return static_cast<std::int16_t>(status);
        }
        // Moved up only after the level's requests have succeeded, so it names the highest level
        // completed.
        e->connected_level = level;
    }
    // An entry counts as fully connected only with level 3 as the target and a last level that
    // isn't a directory; the reference count changes under the same condition.
    if (target == 3 && !directory) {
        e->fully_connected = 1;
        if (counted) ++e->reference_count;
        if (permanent) e->reference_count = -1;
    }
    *reached = 0;
    return 0;
}

// Releases from the higher level, first, down to last. Levels that aren't connected are skipped:
// with 2 connected, first 3 and last 1, requests go out for 2 and then 1.
std::int16_t ReleaseConnection(ConnectionRegistry* r, ConnectionEntry* e, std::uint16_t first,
                               std::uint16_t last, char* message) {
    if (const std::int16_t status = CheckRegistry(r)) return status;
    if (!EntryValid(e)) return kRegBadEntry;
    if (first < 1 || first > 3 || last < 1 || last > 3 || first < last) return kRegLevelRange;
    for (std::uint16_t level = first; level >= last; --level) {
        if (e->connected_level < level) continue;
        // Lowered before the request, so the entry no longer counts this level as connected even
        // if the engine reports an error.
        e->connected_level = static_cast<std::uint16_t>(level - 1);
        e->fully_connected = 0;
        const std::uint16_t status = SendLevel(e, "DECR_REFCOUNT", level, nullptr, message);
        // Done before the status is tested, so the ID and password leave the live matrix in either
        // case.
        WipeLiveCredentials(e, level);
        // An error stops here, with the levels below still connected.
        if (status != 0) return static_cast<std::int16_t>(status);
    }
    return 0;
}

}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// Gives the registry a heap of its own that holds the record, the file name buffer and the list.
// The caller's variable is written only on success.
std::int16_t DBREGINIT(ConnectionRegistry** variable, std::uint32_t) {
    if (!variable) return -1;
    HeapHandle heap = 0;
    if (QLCREATEHEAP(0, &heap) != 0 || !heap) return -1;
    void* block = nullptr;
    void* buffer = nullptr;
    UtilList* list = nullptr;
    if (QLALLOC(heap, sizeof(ConnectionRegistry), &block) != 0 || !block ||
        QLALLOC(heap, 256, &buffer) != 0 || !buffer || !(list = UtilListNewInHeap(heap))) {
        // Destroying the heap takes back whatever was allocated before the failing step.
        QLDESTROYHEAP(heap);
        return -1;
    }
    auto* r = static_cast<ConnectionRegistry*>(block);
    std::memset(r, 0, sizeof *r);
    std::memcpy(r->tag, kRegistryTag, 8);
    std::memcpy(r->tag_end, kRegistryTag, 8);
    r->heap = heap;
    r->file_name = static_cast<char*>(buffer);
    r->file_name[0] = '\0';
    r->entries = list;
    // Generated names are numbered from 1.
    r->name_counter = 1;
    *variable = r;
    return 0;
}

// Releases and destroys each valid entry, then the registry and its heap. The caller's variable is
// cleared first, so it doesn't point to a registry being taken apart.
std::int16_t DBREGTERM(ConnectionRegistry** variable) {
    if (!variable || CheckRegistry(*variable) != 0) return kRegBadRegistry;
    ConnectionRegistry* r = *variable;
    *variable = nullptr;
    // Takes the first element each time; both branches remove it from the list, or the loop would
    // never end.
    while (auto* e = static_cast<ConnectionEntry*>(UtilListFirst(r->entries))) {
        if (EntryValid(e)) {
            // The status is ignored, so a failing release doesn't stop the shutdown.
            ReleaseAll(r, e);
            DestroyEntry(r, e);
        } else {
            UtilListRemove(r->entries, e);
        }
    }
    UtilListDestroy(r->entries);
    QLFREE(r->file_name);
    // The handle is saved because the record that holds it is freed before the heap is destroyed.
    const HeapHandle heap = r->heap;
    r->tag[0] = '?';
    r->tag_end[0] = '?';
    QLFREE(r);
    return QLDESTROYHEAP(heap);
}

// Brings a definition into another registry and tells the name it has there. The same registry or
// a null target needs no copy and returns 0 with an empty name.
std::int16_t DBREGCOPYCONN_(ConnectionRegistry* source, ConnectionRegistry* target,
                            const char* name, char* out_name) {
    if (out_name) out_name[0] = '\0';
    if (!target || target == source) return 0;
    if (!name || !*name) return -1;
    ConnectionEntry* from = nullptr;
    if (const std::int16_t status = FindConnection(source, name, &from)) return status;
    if (const std::int16_t status = CheckRegistry(target)) return status;
    // An entry with the same three level values is reused and its name returned. Kinds, IDs and
    // flags aren't compared, and neither is the character set.
    for (UtilListNode* n = target->entries->first; n; n = n->next) {
        auto* e = static_cast<ConnectionEntry*>(n->element);
        if (!EntryValid(e)) continue;
        bool equal = true;
        for (std::int32_t row = 2; row <= 4 && equal; ++row)
            equal = SameText(Cell(e, row, kColumnValue), Cell(from, row, kColumnValue));
        if (equal) {
            if (out_name) CopyCut(out_name, Text(e->name));
            return 0;
        }
    }
    std::string new_name = Text(from->name);
    // The old name is kept if it is free in the target; otherwise one is generated.
    if (EntryNamed(target, new_name) && GeneratedName(target, new_name) != 0) return -1;
    ConnectionEntry* to = CreateConnectionEntry(target, new_name);
    if (!to) return -1;
    // Copies the whole definition, row 1 and stored credentials included. The live matrix and
    // connected level stay behind, so the copy starts unconnected.
    for (std::int32_t row = 1; row <= 4; ++row)
        for (std::int32_t column = 1; column <= 6; ++column)
            if (const std::uint16_t status =
                    MatrixTransferCell(from->definition, row, column, to->definition, row, column))
                return static_cast<std::int16_t>(status);
    to->level_count = from->level_count;
    to->copied = from->copied;
    to->registered = from->registered;
    to->keep = from->keep;
    if (out_name) CopyCut(out_name, new_name);
    return 0;
}

// Gives the entry a new name and marks it to be kept. If another entry has that name, it returns 0
// with nothing changed; a change in letter case alone is allowed.
std::int16_t DBREGREGISTER(std::uint16_t locator, const char* name, const char* new_name) {
    ConnectionRegistry* r = nullptr;
    if (const std::int16_t status = FindRegistry(&r, locator, nullptr)) return status;
    if (!name || !*name || !new_name || !*new_name) return kRegEmptyName;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = FindConnection(r, name, &e)) return status;
    if (!SameText(name, new_name) && EntryNamed(r, new_name)) return 0;
    if (UtilStringAssign(&e->name, new_name) != 0) return -1;
    // Set only for the application on the design screen; any other locator clears it.
    e->registered = locator == 0 ? 1 : 0;
    e->keep = 1;
    return 0;
}

std::int16_t DBREGUNREGISTER(std::uint16_t locator, const char* name) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    // If the release fails, the entry stays in the registry, less the levels already released.
    if (const std::int16_t status = ReleaseAll(r, e)) return status;
    DestroyEntry(r, e);
    return 0;
}

// Adds an empty entry under a generated name and returns the name. Its level count is 0, so
// connecting to level 1 gives kRegTargetAboveCount until DBREGSETNUMLEVELS is called.
std::int16_t DBREGMAKETEMPCONN(std::uint16_t locator, ScriptStringValue* out) {
    ConnectionRegistry* r = nullptr;
    if (const std::int16_t status = FindRegistry(&r, locator, nullptr)) return status;
    std::string name;
    if (GeneratedName(r, name) != 0) return -1;
    if (!CreateConnectionEntry(r, name)) return -1;
    return PutString(out, name);
}

// Steps through the names: an empty name gives the first, and each result passed back gives the
// one after it. The last name and an unknown one both give the empty text, which ends the walk.
std::int16_t DBREGNEXTCONNNAME(std::uint16_t locator, const char* name, ScriptStringValue* out) {
    if (!out) return -1;
    ConnectionRegistry* r = nullptr;
    if (const std::int16_t status = FindRegistry(&r, locator, nullptr)) return status;
    UtilListNode* n = r->entries->first;
    if (name && *name) {
        while (n && !SameText(Text(static_cast<ConnectionEntry*>(n->element)->name), name))
            n = n->next;
        if (n) n = n->next;
    }
    return PutString(out, n ? Text(static_cast<ConnectionEntry*>(n->element)->name) : "");
}

std::int16_t DBREGGETNUMLEVELS(std::uint16_t locator, const char* name, std::uint16_t* out) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    if (!out) return kRegBadEntry;
    *out = e->level_count;
    return 0;
}

std::int16_t DBREGSETNUMLEVELS(std::uint16_t locator, const char* name, std::uint16_t count) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    if (count > 3) return kRegLevelRange;
    // Levels beyond the new count are released first: with 3 connected and a count of 1, levels 3
    // and 2 go. If that fails, the old count stays.
    if (e->connected_level > count) {
        char message[kMessageSize] = "";
        if (const std::int16_t status = ReleaseConnection(
                r, e, e->connected_level, static_cast<std::uint16_t>(count + 1), message))
            return status;
    }
    e->level_count = count;
    return 0;
}

// The character set has no field of its own: it is the value cell of definition row 1.
std::int16_t DBREGGETCHARSET(std::uint16_t locator, const char* name, ScriptStringValue* out) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    return PutString(out, Cell(e, 1, kColumnValue));
}

std::int16_t DBREGSETCHARSET(std::uint16_t locator, const char* name, const char* charset) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    // A null character set is stored as empty text.
    return static_cast<std::int16_t>(SetMatrixText(e->definition, 1, kColumnValue, Text(charset)));
}

// These are the flags of the whole connection, from row 1; those of the single levels come from
// DBREGGETLEVEL.
std::int16_t DBREGGETFLAGS(std::uint16_t locator, const char* name, std::uint16_t* out) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    if (!out) return kRegBadEntry;
    *out = FlagsValue(Cell(e, 1, kColumnFlags));
    return 0;
}

// Value 1 makes EstablishConnection fill in the stored ID and password. A level that is already
// connected isn't affected.
std::int16_t DBREGSETFLAGS(std::uint16_t locator, const char* name, std::uint16_t flags) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    return static_cast<std::int16_t>(SetMatrixText(e->definition, 1, kColumnFlags, FlagsText(flags)));
}

std::int16_t DBREGGETLEVEL(std::uint16_t locator, const char* name, std::uint16_t level,
                           ScriptStringValue* kind, ScriptStringValue* value,
                           ScriptStringValue* id, ScriptStringValue* password,
                           std::uint16_t* flags) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    if (level < 1 || level > 3) return kRegLevelRange;
    if (!flags) return kRegBadEntry;
    const std::int32_t row = level + 1;
    // The outputs are filled in turn, and a failure leaves the later ones untouched.
    std::int16_t status = PutString(kind, Cell(e, row, kColumnKind));
    if (status == 0) status = PutString(value, Cell(e, row, kColumnValue));
    if (status == 0) status = PutString(id, Cell(e, row, kColumnId));
    // The password output is always empty; a stored password is not given out.
    if (status == 0) status = PutString(password, "");
    if (status == 0) *flags = LevelFlags(e, level);
    return status;
}

std::int16_t DBREGSETLEVEL(std::uint16_t locator, const char* name, std::uint16_t level,
                           const char* kind, const char* value, const char* id,
                           const char* password, std::uint16_t flags) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    if (level < 1 || level > 3) return kRegLevelRange;
    if (!kind || !*kind) return kRegKindMissing;
    if (!value || !*value) return kRegValueMissing;
    // A connected level can't keep running on a changed definition, so it is released along with
    // those above it: setting level 2 with 3 connected releases 3 and 2 and keeps 1. If that
    // fails, the definition stays as it was.
    if (e->connected_level >= level) {
        char message[kMessageSize] = "";
        if (const std::int16_t status =
                ReleaseConnection(r, e, e->connected_level, level, message))
            return status;
    }
    const std::int32_t row = level + 1;
    // In the order of columns 2 to 6, so item i is written to column i + 2. Column 1 is left
    // alone.
    const std::string cells[] = {kind, value, Text(id), Text(password), FlagsText(flags)};
    for (std::int32_t i = 0; i < 5; ++i)
        if (const std::uint16_t status = SetMatrixText(e->definition, row, i + 2, cells[i]))
            return static_cast<std::int16_t>(status);
    return 0;
}

// Wraps EstablishConnection for scripts: the message is gathered in a local buffer and turned into
// a script string, on failure as well. It may be null if the caller doesn't want it.
std::int16_t DBREGCONNECTX(std::uint16_t locator, const char* name, std::uint16_t prompt,
                           std::int16_t target, std::int16_t* cancelled, std::int16_t* reached,
                           ScriptStringValue* message) {
    ConnectionRegistry* r = nullptr;
    if (const std::int16_t status = FindRegistry(&r, locator, nullptr)) return status;
    char text[kMessageSize] = "";
    const std::int16_t status =
        EstablishConnection(r, name, prompt, target, cancelled, reached, text);
    if (message) {
        const std::int16_t made = PutString(message, text);
        // A connection error takes precedence over a failure to make the string.
        if (status == 0 && made != 0) return made;
    }
    return status;
}

// Same as DBREGCONNECTX, but a cancelled dialog comes back as the status kRegCancelled instead of
// through an output.
std::int16_t DBREGCONNECT(std::uint16_t locator, const char* name, std::uint16_t prompt,
                          std::int16_t target, std::int16_t* reached, ScriptStringValue* message) {
    std::int16_t cancelled = 0;
    const std::int16_t status =
        DBREGCONNECTX(locator, name, prompt, target, &cancelled, reached, message);
    if (status == 0 && cancelled) return kRegCancelled;
    return status;
}

std::int16_t DBREGDISCONNECT(std::uint16_t locator, const char* name, std::int16_t confirm) {
    if (confirm == 0) return kRegMissingArgument;
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    if (const std::int16_t status = Locate(locator, name, &r, &e)) return status;
    char message[kMessageSize] = "";
    // Releases level 3 alone, so levels 1 and 2 stay connected. If level 3 isn't connected,
    // nothing is sent and the result is 0.
    return ReleaseConnection(r, e, 3, 3, message);
}

// Short form for the current application: three values plus the flags of levels 2 and 3. A failure
// is also reported to the running script.
std::int16_t DBREGGETCONNDEF(const char* name, ScriptStringValue* level1, ScriptStringValue* level2,
                             std::uint16_t* flags2, ScriptStringValue* level3,
                             std::uint16_t* flags3) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    std::int16_t status = Locate(1, name, &r, &e);
    // Both flag pointers are tested before any output is written.
    if (status == 0 && (!flags2 || !flags3)) status = kRegBadEntry;
    if (status == 0) status = PutString(level1, Cell(e, 2, kColumnValue));
    if (status == 0) status = PutString(level2, Cell(e, 3, kColumnValue));
    if (status == 0) status = PutString(level3, Cell(e, 4, kColumnValue));
    if (status == 0) {
        *flags2 = LevelFlags(e, 2);
        *flags3 = LevelFlags(e, 3);
    }
    return ReportDefinition(status, 4004);
}

// Changes the values of all three levels and the flags of levels 2 and 3, keeping kinds and stored
// credentials. It needs an entry with exactly three levels and no empty value.
std::int16_t DBREGSETCONNDEF(const char* name, const char* level1, const char* level2,
                             std::uint16_t flags2, const char* level3, std::uint16_t flags3) {
    ConnectionRegistry* r = nullptr;
    ConnectionEntry* e = nullptr;
    std::int16_t status = Locate(1, name, &r, &e);
    if (status == 0 && e->level_count != 3) status = kRegLevelRange;
    const char* values[] = {level1, level2, level3};
    for (const char* v : values)
        if (status == 0 && (!v || !*v)) status = kRegValueMissing;
    for (std::uint16_t level = 1; status == 0 && level <= 3; ++level) {
        // Only a changed value at a connected level forces a release, from the top down to it.
        // With 3 connected and a new level 2 value, 3 and 2 go; a new level 3 value then finds
        // nothing left to release.
        if (!SameText(values[level - 1], Cell(e, level + 1, kColumnValue)) &&
            e->connected_level >= level) {
            char message[kMessageSize] = "";
            status = ReleaseConnection(r, e, e->connected_level, level, message);
        }
    }
    // Writing starts after all releases have succeeded, so a failing release leaves the definition
    // unchanged.
    for (std::uint16_t level = 1; status == 0 && level <= 3; ++level)
        status = static_cast<std::int16_t>(
            SetMatrixText(e->definition, level + 1, kColumnValue, values[level - 1]));
    // Rows 3 and 4 are levels 2 and 3. A change of flags alone releases nothing and takes effect
    // when the level is next established.
    if (status == 0) status = static_cast<std::int16_t>(SetMatrixText(e->definition, 3, kColumnFlags, FlagsText(flags2)));
    if (status == 0) status = static_cast<std::int16_t>(SetMatrixText(e->definition, 4, kColumnFlags, FlagsText(flags3)));
    return ReportDefinition(status, 4005);
}

}  // extern "C"
