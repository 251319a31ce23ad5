// The profiler settings and their dialog ("PROFILERBOX"): the sample buffer's size in KB and
// the sample rate in milliseconds, kept by the dialog alone.
#pragma once

#include <cstdint>

#include "platform/user/dialog.h"

namespace merok::manager {

struct ProfilerSettings {
    std::uint16_t buffer_kb = 512;
    std::uint16_t sample_ms = 2;
};
ProfilerSettings& Profiler();

}  // namespace merok::manager

extern "C" {
// #14 The procedure of "PROFILERBOX": OK stores both values when each is within its range
// (buffer 1 to 1064, rate 1 to 1000; a text that is no number reads as 0) and ends the dialog
// with 1; otherwise the user is told and the dialog stays. Cancel ends it with 0.
merok::user::BOOL QLPROFILERSETUPDLGPROC(merok::user::HWND dialog, merok::user::UINT message,
                                         merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}
