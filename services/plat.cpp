// The "PLAT" service: the operating-system functions of the interpreter's run-time library.
#include "zas_plat.h"

#include <cstring>
#include <utility>

#include "platform/kernel/ansi.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/spawn.h"
#include "platform/user/message_box.h"
#include "platform/user/top_windows.h"
#include "services/builtin_creator.h"
#include "services/creators.h"
#include "services/service_object.h"

namespace merok::services {
namespace {

// Answers calls for date, time, profile, program start, windows and environment by calling the
// platform layer and reducing the outcome to a 16-bit result. Each export goes through Pf and
// Dispatch to a function in the method table. The functions keep no state between calls, and only
// Environ reads the object, to borrow memory from the "MEM " service it was made with. That
// service must therefore outlive this one.
constexpr ServiceId kPlatId = merok::zas::MakeServiceId("PLAT");

struct PlatObject : ServiceObject {
    ServiceObject* mem;
    std::uint16_t refs;
};

// Gives back the memory without running a destructor, so PlatObject must not gain members that
// need one.
void DestroyPlat(PlatObject* p) {
    merok::zas::FreeServiceObject(p);
}
using Common = CommonSlots<PlatObject, kPlatId, DestroyPlat>;

// The keys of section "intl" of WIN.INI, by item number; 0 to 6 are integers.
constexpr const char* kIntlKeys[PF_PROFILE_ITEMS] = {
    "iTLZero", "iTime",     "iCurrency",  "iCurrDigits", "iNegCurr", "iDigits",
    "iLZero",  "sDecimal",  "sThousand",  "sDate",       "sTime",    "s1159",
    "s2359",   "sCurrency", "sShortDate", "sLongDate"};
// Splits kIntlKeys by type: item 6, "iLZero", is the last integer and item 7, "sDecimal", the
// first text. A key added on either side must keep this border true.
constexpr std::uint16_t kFirstTextItem = 7;

// Results of the program start below 32, as the run time reports them.
struct ShellResult {
    std::uint16_t platform;
    std::uint16_t answer;
};
// Searched from the front by the first number of each pair; several platform codes share one
// answer. A code not listed, such as 5, becomes kShellOther.
constexpr ShellResult kShellResults[] = {{0, 4},  {6, 4},  {8, 4},  {2, 2},  {3, 3},  {11, 5},
                                         {14, 5}, {15, 5}, {16, 5}, {19, 5}, {20, 5}, {21, 5}};
constexpr std::uint16_t kShellOther = 1;
constexpr std::uint16_t kShowMinimized = 2;
constexpr std::size_t kCaptionBytes = 80;

std::uint16_t GetDate(ServiceObject*, PfDate* out) {
    if (!out) return 0;
    // One reading fills all three fields, so they belong to the same day. GetTime takes its own
    // reading, and midnight can fall between the two calls.
    merok::kernel::DosDateTime now = merok::kernel::DosGetDateTime();
    *out = {static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
            static_cast<std::uint16_t>(now.day)};
    return 1;
}

// A null date gives 0 without reaching the platform, because the condition stops at its first
// false part.
std::uint16_t SetDate(ServiceObject*, const PfDate* date) {
    return date && merok::kernel::DosSetDate(date->year, date->month, date->day) ? 1 : 0;
}

std::uint16_t GetTime(ServiceObject*, PfTime* out) {
    if (!out) return 0;
    merok::kernel::DosDateTime now = merok::kernel::DosGetDateTime();
    *out = {static_cast<std::uint16_t>(now.hour), static_cast<std::uint16_t>(now.minute),
            static_cast<std::uint16_t>(now.second), static_cast<std::uint16_t>(now.hundredths)};
    return 1;
}

std::uint16_t SetTime(ServiceObject*, const PfTime* time) {
    return time && merok::kernel::DosSetTime(time->hour, time->minute, time->second,
                                             time->hundredths)
               ? 1
               : 0;
}

// The item decides what out must point to: a 16-bit integer below kFirstTextItem, a string pointer
// from there on. For integers the result matters as much as the value: a stored 0 writes 0 and
// returns 1, a missing key writes 0 and returns 0.
std::uint16_t GetProfile(ServiceObject*, std::uint16_t item, void* out, char* buffer) {
    if (item >= PF_PROFILE_ITEMS || !out) return 0;
    if (item < kFirstTextItem) {
        int value = merok::kernel::GetProfileInt("intl", kIntlKeys[item], -1);
        // A stored -1 cannot be told from a missing key: both count as absent.
        auto* slot = static_cast<std::uint16_t*>(out);
        *slot = value == -1 ? 0 : static_cast<std::uint16_t>(value);
        return value == -1 ? 0 : 1;
    }
    auto* text = static_cast<const char**>(out);
    *text = nullptr;
    if (!buffer) return 0;
    // The buffer must hold PF_PROFILE_BUFFER bytes, as no length comes from the caller.
    merok::kernel::GetProfileString("intl", kIntlKeys[item], "", buffer, PF_PROFILE_BUFFER);
    // Empty text counts as absent: the caller's pointer stays null although the buffer was
    // written.
    if (!*buffer) return 0;
    *text = buffer;
    return 1;
}

std::uint16_t Shell(ServiceObject*, const char* command_line, std::uint16_t show) {
    // A show value of 0 would start the program hidden; it is started minimized instead.
    std::uint16_t r = merok::kernel::WinExec(command_line, show == 0 ? kShowMinimized : show);
    // Values from 32 up mean success and pass unchanged. The mapped answers run from 1 to 5, so
    // callers can keep testing against 32.
    if (r >= 32) return r;
    for (const auto& m : kShellResults)
        if (m.platform == r) return m.answer;
    return kShellOther;
}

// Tries only the first window whose caption matches, ignoring case. Captions are read into 80
// bytes, so at most 79 characters and the terminator take part in the comparison.
std::uint16_t AppActivate(ServiceObject*, const char* title) {
    if (!title) return 0;
    for (merok::user::HWND w : merok::user::TopWindows()) {
        char caption[kCaptionBytes];
        merok::user::GetWindowText(w, caption, sizeof caption);
        if (merok::kernel::lstrcmpi(caption, title) == 0) {
            merok::user::SetActiveWindow(w);
            // Success is judged by which window is active afterwards, not by what SetActiveWindow
            // returned.
            return merok::user::GetActiveWindow() == w ? 1 : 0;
        }
    }
    return 0;
}

// Works in two ways: without a name it returns the entry at index, and 0 when there is none; with
// a name, index is ignored.
std::uint16_t Environ(ServiceObject* self, std::uint16_t index, const char* name,
                      const char** out) {
    if (!out) return 0;
    if (!name) {
        const char* entry = merok::kernel::GetEnvironmentEntry(index);
        if (!entry) return 0;
        *out = entry;
        return 1;
    }
    // Variables are looked up by their upper-case name, in a copy from the task's heap.
    ServiceObject* mem = static_cast<PlatObject*>(self)->mem;
    const auto& mm = *TableOf<MemMethodTable>(mem);
    std::size_t len = std::strlen(name);
    // The length plus its terminator must fit 16 bits: 65534 asks for 65535 bytes, while 65535
    // would wrap to 0.
    if (len >= 0xFFFF) return 0;
    auto* copy =
        static_cast<char*>(mm.BlkAlloc(mem, nullptr, static_cast<std::uint16_t>(len + 1), 0));
    if (!copy) return 0;
    std::memcpy(copy, name, len + 1);
    // Changes the string in place, which the caller's const name does not allow.
    merok::kernel::AnsiUpper(copy);
    *out = merok::kernel::GetEnvironmentValue(copy);
    mm.BlkFree(mem, copy);
    // Returns 1 once the lookup was made, whatever GetEnvironmentValue gave.
    return 1;
}

std::uint16_t MsgBox(ServiceObject*, const char* text, std::uint16_t style, const char* caption) {
    // The box has no owner window, so task-modal style is what blocks the task's other windows. A
    // system-modal request is left as it is: 0x0021 becomes 0x2021, but 0x1021 stays.
    if (!(style & merok::user::MB_SYSTEMMODAL)) style |= merok::user::MB_TASKMODAL;
    return static_cast<std::uint16_t>(merok::user::MessageBox(0, text, caption, style));
}

// A fixed answer; no platform call is made.
std::uint16_t ImeStatus(ServiceObject*) {
    return 2;
}
std::uint16_t ImeSetMode(ServiceObject*, std::uint16_t) {
    return 0;
}

// Filled by position, so the order must follow PlatMethodTable.
constexpr PlatMethodTable kPlatTable{
    Common::table, GetDate,     SetDate, GetTime, SetTime,   GetProfile,
    Shell,         AppActivate, Environ, MsgBox,  ImeStatus, ImeSetMode,
};

}  // namespace

ServiceObject* CreatePlatService(ServiceObject* mem) {
    return CreateInTryBlock<PlatObject>(mem, &kPlatTable.common);
}

}  // namespace merok::services

using namespace merok::services;
namespace {
constexpr ServiceId kPlat = merok::zas::MakeServiceId("PLAT");
// Fixes the table type, service id and fallback of 0 for all exports below, which supply only the
// call itself.
template <class F>
std::uint16_t Pf(ServiceObject* o, F&& f) {
    return Dispatch<PlatMethodTable>(o, kPlat, std::uint16_t{0}, std::forward<F>(f));
}
}  // namespace

extern "C" {

std::uint16_t ZASPFGETDATE(ServiceObject* o, PfDate* out) {
    return Pf(o, [&](auto& t, auto* s) { return t.GetDate(s, out); });
}
std::uint16_t ZASPFSETDATE(ServiceObject* o, const PfDate* date) {
    return Pf(o, [&](auto& t, auto* s) { return t.SetDate(s, date); });
}
std::uint16_t ZASPFGETTIME(ServiceObject* o, PfTime* out) {
    return Pf(o, [&](auto& t, auto* s) { return t.GetTime(s, out); });
}
std::uint16_t ZASPFSETTIME(ServiceObject* o, const PfTime* time) {
    return Pf(o, [&](auto& t, auto* s) { return t.SetTime(s, time); });
}
std::uint16_t ZASPFGETPROFILE(ServiceObject* o, std::uint16_t item, void* out, char* buffer) {
    return Pf(o, [&](auto& t, auto* s) { return t.GetProfile(s, item, out, buffer); });
}
// The Shell above never returns 0, since platform code 0 maps to 4; a 0 from it here is the
// fallback of Pf.
std::uint16_t ZASPFSHELL(ServiceObject* o, const char* command_line, std::uint16_t show) {
    return Pf(o, [&](auto& t, auto* s) { return t.Shell(s, command_line, show); });
}
std::uint16_t ZASPFAPPACTIVATE(ServiceObject* o, const char* title) {
    return Pf(o, [&](auto& t, auto* s) { return t.AppActivate(s, title); });
}
std::uint16_t ZASPFENVIRON(ServiceObject* o, std::uint16_t index, const char* name,
                           const char** out) {
    return Pf(o, [&](auto& t, auto* s) { return t.Environ(s, index, name, out); });
}
std::uint16_t ZASPFMSGBOX(ServiceObject* o, const char* text, std::uint16_t style,
                          const char* caption) {
    return Pf(o, [&](auto& t, auto* s) { return t.MsgBox(s, text, style, caption); });
}
std::uint16_t ZASPFIMESTATUS(ServiceObject* o) {
    return Pf(o, [&](auto& t, auto* s) { return t.ImeStatus(s); });
}
// The mode has no effect in the function above, and its answer of 0 equals the fallback, so the
// two look alike to a caller.
std::uint16_t ZASPFIMESETMODE(ServiceObject* o, std::uint16_t mode) {
    return Pf(o, [&](auto& t, auto* s) { return t.ImeSetMode(s, mode); });
}

}  // extern "C"

ZAS_EXPORT_ALIAS(ZASPFGETDATE)
ZAS_EXPORT_ALIAS(ZASPFSETDATE)
ZAS_EXPORT_ALIAS(ZASPFGETTIME)
ZAS_EXPORT_ALIAS(ZASPFSETTIME)
ZAS_EXPORT_ALIAS(ZASPFGETPROFILE)
ZAS_EXPORT_ALIAS(ZASPFSHELL)
ZAS_EXPORT_ALIAS(ZASPFAPPACTIVATE)
ZAS_EXPORT_ALIAS(ZASPFENVIRON)
ZAS_EXPORT_ALIAS(ZASPFMSGBOX)
ZAS_EXPORT_ALIAS(ZASPFIMESTATUS)
ZAS_EXPORT_ALIAS(ZASPFIMESETMODE)
