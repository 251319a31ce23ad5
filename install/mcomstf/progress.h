// The copy engine's windows: the percentage gauge (class MComStfGauge), the modeless progress
// dialog (template 3), and the modal prompts for the next disk (template 4) and for a shared
// file in use (template 5). The four procedures are the library's exports 2 to 5.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "install/mcomstf/inf_model.h"
#include "mcomstf.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/user_types.h"

namespace merok::mcomstf {

using merok::user::BOOL;
using merok::user::HWND;
using merok::user::LPARAM;
using merok::user::LRESULT;
using merok::user::UINT;
using merok::user::WPARAM;

// Templates and controls.
inline constexpr std::uint16_t kProgressTemplate = 3, kNewDiskTemplate = 4, kSharedTemplate = 5;
inline constexpr int kIdDiskText = 100, kIdPathText = 101, kIdGaugePlace = 102, kIdSourceEdit = 103,
                     kIdNewDiskText = 104;
// The commands GAUGE_SETPOS, GAUGE_SETMIN, GAUGE_SETMAX and PROGRESS_SHOWFILE are in mcomstf.h.
inline constexpr const char* kGaugeClass = "MComStfGauge";
inline constexpr int kGaugeExtraBytes = 26;
inline constexpr std::size_t kSourceEditMax = 80;

// The gauge's percentage of value in the range low to high (either way round), clamped.
int GaugePercent(std::int32_t low, std::int32_t high, std::int32_t value);

// Shortens a path for a control by putting "..." for its leading components (c:\...\rest)
// until fits answers true or one component follows the "...".
std::string ShortenPath(std::string path, const std::function<bool(const std::string&)>& fits);

// The library's module instance (its templates and the gauge class).
std::uint16_t LibraryInstance();
// The library's own definition for the module loader. Every module exports MerokModuleDefinition
// under that one name, so a call to it from here could bind to another library's.
const kernel::ModuleDefinition* OwnModuleDefinition();
// Registers the gauge class when the window system does not know it (yet, or again).
bool RegisterGaugeClass();

// The progress dialog over the frame window: 0 when it cannot be made. Shown unless silent.
HWND CreateProgressDialog();
void CloseProgressDialog();
// The gauge's position and the file shown (when the dialog exists).
void SetProgress(std::uint32_t position);
void ShowFile(const FileDescriptionEntry& entry);

enum class PromptAnswer { kOk, kExit, kNoDialog };
// The new-disk prompt for the entry: OK leaves the typed directory, lower case, in the scratch
// buffer.
PromptAnswer AskForDisk(const FileDescriptionEntry& entry);
// The prompt for a shared file in use.
PromptAnswer AskAboutSharedFile(const std::string& path);
// The same two prompts where no screen shows dialogs: written to out and, when a person sits
// at a terminal, answered from in (the end of input is Exit Install); otherwise the question
// is written and the answer is Exit Install, which stops the copy cleanly.
PromptAnswer AskForDiskAtTerminal(const FileDescriptionEntry& entry, std::FILE* in,
                                  std::FILE* out, bool person);
PromptAnswer AskAboutSharedFileAtTerminal(const std::string& path, std::FILE* in, std::FILE* out,
                                          bool person);

// "Install is not yet complete. ... Exit Install?": true for Yes or a box that could not be
// shown.
bool ConfirmExit(HWND owner);

LRESULT GAUGEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PROGRESSDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL NEWDISKDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SHAREDDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace merok::mcomstf
