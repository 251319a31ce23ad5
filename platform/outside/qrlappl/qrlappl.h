// The outside application module QRLAPPL: application files (docs/application-format.md)
// opened for running or designing, found, checked, closed, halted and terminated; their header
// read and written; their name for messages. An application that ends is sent to the
// manager window as message 1025 (lParam its ApplicationRecord, which the manager frees with
// ApplFree).
#pragma once

#include <cstdint>

#include "platform/outside/qrlscrn/screen_records.h"
#include "qrlhost/container.h"

extern "C" {

constexpr std::uint32_t kMessageApplicationEnded = 1025;

// The application's header: three heap strings (title, main screen, description) that the
// caller frees with UtilStringFree, a 32-bit value and the locked flag (1: may be run, not
// designed).
struct ApplicationHeader {
    char* title;
    char* main_screen;
    char* description;
    std::uint32_t value;
    std::uint16_t locked;
};

struct ZSIHOSTCALLBLOCK;

// True (low byte) when the header was read; heap is where the strings were wanted (the
// utility module keeps every string in its own memory).
std::uint16_t ApplReadHeader(ContainerHandle container, ApplicationHeader* header, void* heap);
// Rewrites the application data's header fields, keeping its icon; true when written.
std::uint16_t ApplWriteHeader(ContainerHandle container, const ApplicationHeader* header);
// Registers the module's links with the screen and script modules; nonzero.
std::uint16_t ApplRegister(std::uint16_t instance);
// Opens the file for running (mode 1) or designing (2; a null path makes a new application):
// the whole file is read and checked first, and a damaged file is refused (the user is told
// its name and what is wrong) before anything is built; design refuses a locked file. For a
// run: the connections (DBREGINIT, DBREGLOAD), one script session, the object classes
// registered (through the language module, which has them from ADTREGISTER), the global module and each screen's module compiled (or
// loaded from the compiled-module cache beside the file) and their module-level statements run, the main screen realised, its Load event, DBACTIVATE of its
// data objects. Null on failure. manager: the manager's record, kept in the record.
ApplicationRecord* ApplOpen(void* manager, const char* path, std::uint16_t mode);
// Frees the record of an ended application (ending it first, without a message, when it runs).
void ApplFree(ApplicationRecord* application);
// The open application of the file, null when none.
ApplicationRecord* ApplFind(void* manager, const char* path, std::uint16_t);
// Nonzero when the file may be opened in that mode; otherwise the user is told why.
std::uint16_t ApplCheckRun(const char* path, void* manager);
std::uint16_t ApplCheckDesign(const char* path, void* manager);
// Nonzero when the application agrees to close: no script of it runs.
std::uint16_t ApplQueryClose(ApplicationRecord* application);
// Closes every screen of the application; it ends (message 1025).
void ApplCloseWindows(ApplicationRecord* application);
void ApplMinimize(ApplicationRecord* application);
// Ends the application (both: its screens closed, message 1025); called while a script of it
// runs, the runs are told to stop and the main window is asked to close (WM_CLOSE posted), so
// that the end comes once they have returned. 0, -1 for an unknown record.
std::int16_t ApplHalt(ApplicationRecord* application, std::uint16_t code);
std::int16_t ApplTerminate(ApplicationRecord* application);

// The application's name for messages: the file name without directory and extension, at most
// size - 1 characters (size 32 in every caller).
void ApplDisplayName(char* buffer, const char* path, std::uint16_t size);
}

namespace merok::qrlappl {

// Host procedures that a library adds to every application's script session: `opened` is told
// of each new session (where it registers them with ZSIPROCREGISTER as host procedures), and
// `call` runs one when a script calls it (event 30 of the interpreter), with its number and the
// call's block: 0, or nonzero for a failed call. The object classes reach the sessions through
// the language module instead (LangServeSession).
struct HostProcedureLinks {
    void (*opened)(std::uint32_t session) = nullptr;
    std::uint16_t (*call)(std::uint32_t session, std::uint16_t number,
                          ZSIHOSTCALLBLOCK* block) = nullptr;
};
void ApplSetHostProcedureLinks(const HostProcedureLinks& links);
// ApplOpen with the text that followed the file on the command line, which the application's
// scripts read as COMMAND$ (null: the empty text). The application's PRINT output goes to
// standard output and its message boxes through the window system's message boxes.
ApplicationRecord* OpenWithCommand(void* manager, const char* path, std::uint16_t mode,
                                   const char* command);
// How many modules the runs of this process compiled, and how many they loaded from the
// compiled-module caches beside their files instead.
struct ModuleCounts {
    std::uint32_t compiled = 0;
    std::uint32_t loaded = 0;
    bool operator==(const ModuleCounts&) const = default;
};
ModuleCounts ApplModuleCounts();
// What the last refusal or handler error said.
const char* ApplLastErrorText();

}  // namespace merok::qrlappl
