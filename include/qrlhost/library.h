// QRLHOST library entries: the start, which keeps the instance and the Windows version,
// registers the ruler class and hands the common font dialog to the host's font dialogs, and
// the exit procedure.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

extern "C" {

// 1, or 0 when the ruler class cannot be registered. data_segment and heap_size describe the
// caller's data segment; a local heap there needs no unlocking here.
std::int16_t QRLHOSTLIBMAIN(merok::user::HINSTANCE instance, std::uint16_t data_segment,
                            std::uint16_t heap_size);
// The exit procedure: answers 1.
std::int16_t QRLHOSTWEP(std::int16_t exit_type);
}

namespace merok::host {

// The instance the library started with (0 before its start).
merok::user::HINSTANCE LibraryInstance();
// The Windows version as kept at the start, major in the high byte and minor in the low
// (3.10 is 778); before the start, the version as the system gives it now.
std::uint16_t WindowsVersionWord();
// Hands platform/commdlg's ChooseFont to the host's font dialogs (the library start does it).
void UseCommonFontDialog();

}  // namespace merok::host
