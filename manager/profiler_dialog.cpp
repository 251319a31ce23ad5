/*
 * Loads the two profiler settings into the dialog's edits and takes them back on OK. The settings
 * live in one static object that the dialog procedure reaches through a reference, so a dialog
 * opened again starts with the values last stored. Both edits are read and checked before either
 * setting is written, so a refused entry changes nothing.
 */
#include "manager/profiler_dialog.h"

#include "platform/kernel/win_types.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"

namespace merok::manager {

ProfilerSettings& Profiler() {
    static ProfilerSettings settings;
    return settings;
}

}  // namespace merok::manager

namespace {

using namespace merok;

enum : int { kBufferEdit = 101, kRateEdit = 102 };

// The edit's value, 0 for a text that is no number (or beyond 16 bits).
unsigned ReadValue(user::HWND dialog, int id) {
    // The flag tells a typed 0 from a text that could not be read, but both end as 0 here, and so
    // does 70000, which is above 0xFFFF.
    user::BOOL translated = kernel::kFalse;
    const user::UINT value = user::GetDlgItemInt(dialog, id, &translated, kernel::kFalse);
    return translated && value <= 0xFFFF ? value : 0;
}

bool InRange(user::HWND dialog, unsigned value, unsigned most, const char* text) {
    if (value >= 1 && value <= most) return true;
    user::MessageBox(user::HwndImage(dialog), text, "Profiler Settings", user::MB_OK | user::MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

extern "C" {

user::BOOL QLPROFILERSETUPDLGPROC(user::HWND dialog, user::UINT message, user::WPARAM wParam,
                                  user::LPARAM) {
    manager::ProfilerSettings& settings = manager::Profiler();
    switch (message) {
        case user::WM_INITDIALOG:
            user::SetDlgItemInt(dialog, kBufferEdit, settings.buffer_kb, kernel::kFalse);
            user::SetDlgItemInt(dialog, kRateEdit, settings.sample_ms, kernel::kFalse);
            return kernel::kTrue;
        case user::WM_COMMAND:
            if (wParam == user::IDOK) {
                const unsigned buffer = ReadValue(dialog, kBufferEdit);
                // Unreadable text arrives as 0 and so fails the lower bound: an empty edit gets
                // the same message as 1065 does.
                if (!InRange(dialog, buffer, 1064, "The buffer size must be >= 1 and <= 1064")) return kernel::kTrue;
                const unsigned rate = ReadValue(dialog, kRateEdit);
                if (!InRange(dialog, rate, 1000, "The sample rate must be >= 1 and <= 1000")) return kernel::kTrue;
                // The casts lose nothing, since the checks above leave at most 1064 and 1000.
                settings.buffer_kb = static_cast<std::uint16_t>(buffer);
                settings.sample_ms = static_cast<std::uint16_t>(rate);
                user::EndDialog(dialog, 1);
                return kernel::kTrue;
            }
            if (wParam == user::IDCANCEL) {
                user::EndDialog(dialog, 0);
                return kernel::kTrue;
            }
            return kernel::kFalse;
        default:
            return kernel::kFalse;
    }
}

}  // extern "C"
