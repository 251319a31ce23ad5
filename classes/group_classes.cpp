// The Group class (fill pattern and colour, its window, FindObject over its members), the
// StaticText class (the common properties only) and the TimerObject class (interval,
// AutoDisable and Enabled; the timer of a running screen restarted or stopped to match).
#include <strings.h>

#include <algorithm>
#include <vector>

#include "classes/class_operations.h"
#include "classes/common_properties.h"
#include "classes/control_classes.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/timers.h"

namespace merok::adt {
namespace {

constexpr std::uint16_t kIdEnabled = 10, kIdHwnd = 19;
// The largest value a 16-bit interval can hold, 65535.
constexpr std::uint32_t kMaxInterval = 0xFFFF;
constexpr std::uint32_t kExtraFindObject = 2034;

// The four values are contiguous, and GROUPADTFINDOBJECT checks the range by its ends, kNext and
// kFirst; a new direction must keep both facts true.
enum : std::int16_t { kFirst = -1, kLast = -2, kPrevious = -3, kNext = -4 };

// False for an object without a screen, so code that runs after this test may use o.screen.
bool Running(const ScreenObjectRecord& o) {
    return o.screen && o.screen->mode == kScreenRun;
}

// Reads o.screen without a test, so call it only after Running has answered true.
void StopTimer(ScreenObjectRecord& o) {
    merok::user::KillTimer(merok::user::HWND{o.screen->window}, ScreenTimerId(o.screen, &o));
}

// Starts the timer; while it cannot be started, 5064 is reported with a retry offered, and a
// retry sets the enabled flag again and tries once more.
void StartTimer(ScreenObjectRecord& o) {
    // DrawStartTimer answers 0 once the timer has started, which ends the loop.
    while (DrawStartTimer(&o) != 0) {
        std::uint16_t answer = 0;
        const std::uint16_t r =
            LangReportError(nullptr, &o, 2, 0, 0, kLangFlagRequest, 0, kErrTimerRefused, "", &answer);
        // Only an explicit retry goes round again; an unwinding script or another answer leaves
        // the timer unstarted.
        if (r == kLangUnwind || answer != kLangAnswerRetry) return;
        o.enabled = 1;
    }
}

// A new interval takes effect at once on a running screen's enabled timer.
void RestartTimer(ScreenObjectRecord& o) {
    // Otherwise the new interval is just stored in the object.
    if (!Running(o) || !o.enabled) return;
    StopTimer(o);
    StartTimer(o);
}

void SetTimerEnabled(ScreenObjectRecord& o, std::int32_t value) {
    // Only the low byte counts: -1 gives 255 and means on, while 256 gives 0 and means off.
    const bool on = (value & 0xFF) != 0;
    // Setting the state it already has does nothing, so a running timer is not restarted.
    if (on == (o.enabled != 0)) return;
    o.enabled = on ? 1 : 0;
    if (!Running(o)) return;
    if (on)
        StartTimer(o);
    else
        StopTimer(o);
}

const char* FindMember(ScreenObjectRecord& group, const char* name, std::int16_t mode) {
    const bool named = name && *name;
    // Without a name there is no starting point, so next begins at the first member and previous
    // at the last.
    if (!named && mode == kNext) mode = kFirst;
    if (!named && mode == kPrevious) mode = kLast;
    // A name unknown to the screen is an error only for previous and next; first and last ignore
    // the name.
    if (named && !ScreenFindObject(group.screen, name) && (mode == kPrevious || mode == kNext)) {
        LangReportError(nullptr, &group, 2, 0, 0, kLangFlagMethod, kExtraFindObject,
                        kErrNoSuchObject, "", nullptr);
        return "";
    }
    const std::vector<ScreenObjectRecord*>* list = DrawGetGroupMembers(&group);
    const std::vector<ScreenObjectRecord*> members = list ? *list : std::vector<ScreenObjectRecord*>{};
    // Needed before the switch: front and back are undefined on an empty vector.
    if (members.empty()) return "";
    const ScreenObjectRecord* found = nullptr;
    switch (mode) {
        case kFirst:
            found = members.front();
            break;
        case kLast:
            found = members.back();
            break;
        default:
            // Only previous and next with a name arrive here. Case is ignored and the first match
            // ends the search. There is no wrapping: with members A, B, C, next after "b" is C and
            // next after C is the empty text. So is the answer for a name that is on the screen
            // but not in the group.
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (strcasecmp(members[i]->name.c_str(), name) != 0) continue;
                if (mode == kNext && i + 1 < members.size()) found = members[i + 1];
                if (mode == kPrevious && i > 0) found = members[i - 1];
                break;
            }
            break;
    }
    return found ? KeepText(found->name) : "";
}

const PropertyOperationsRegistrar kGroups{{kObjectGroup}, &GROUPADTGET, &GROUPADTSET};
const PropertyOperationsRegistrar kStatics{{kObjectStaticText}, &STATICADTGET, &STATICADTSET};
const PropertyOperationsRegistrar kTimers{{kObjectTimer}, &TIMERADTGET, &TIMERADTSET};

}  // namespace

std::uint16_t TimerInterval(std::int32_t value) {
    // A negative value keeps its low 16 bits: -1 becomes 65535 and -65535 becomes 1. A large
    // positive one is capped instead: 70000 becomes 65535.
    if (value < 0) return static_cast<std::uint16_t>(value & 0xFFFF);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) > kMaxInterval ? kMaxInterval
                                                                                       : value);
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::uint16_t GROUPADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &GROUPADTGET, id, value);
        // GetFill answers true when it has dealt with the id; only then is the work finished here.
        if (!o || GetFill(*o, id, *value)) return 0;
        if (id != kIdHwnd) return OBJADTGET(reference, id, value);
        value->integer = static_cast<std::int32_t>(DrawGetObjectWindow(o));
        return 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t GROUPADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &GROUPADTSET, id, value);
        if (!o) return 0;
        bool handled = false;
        const std::uint16_t code = SetFill(*o, id, value->integer, handled);
        // Test handled before code: if the id is not a fill property, the common setter has to
        // take it.
        if (!handled) return OBJADTSET(reference, id, value);
        return code ? ReportSetError(o, id, code) : 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t STATICADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return OBJADTGET(reference, id, value);
}

std::uint16_t STATICADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        // The target is only tested here; OBJADTSET receives the reference and not the record.
        if (!SetTarget(reference, &STATICADTSET, id, value)) return 0;
        return OBJADTSET(reference, id, value);
    } catch (...) {
        return 0;
    }
}

std::uint16_t TIMERADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &TIMERADTGET, id, value);
        if (!o) return 0;
        switch (id) {
            case kIdInterval:
                // An interval read from a file may be wider than a timer keeps.
                value->integer = static_cast<std::int32_t>(std::min(o->interval, kMaxInterval));
                return 0;
            case kIdAutoDisable:
                // True is always read back as -1, whatever nonzero byte was stored. Enabled has no
                // case here and is read through OBJADTGET.
                value->integer = o->auto_disable ? -1 : 0;
                return 0;
            default:
                return OBJADTGET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

std::uint16_t TIMERADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &TIMERADTSET, id, value);
        if (!o) return 0;
        switch (id) {
            case kIdInterval:
                // Store first, then restart, so that the timer starts with the new interval
                // already in the record.
                o->interval = TimerInterval(value->integer);
                RestartTimer(*o);
                return 0;
            case kIdAutoDisable:
                // Only the low byte is kept, so 256 is stored as 0 and reads back as false.
                o->auto_disable = static_cast<std::uint8_t>(value->integer & 0xFF);
                return 0;
            case kIdEnabled:
                SetTimerEnabled(*o, value->integer);
                return 0;
            default:
                return OBJADTSET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

const char* GROUPADTFINDOBJECT(std::uint32_t reference, const char* name, std::int16_t mode) {
    try {
        AdtCell* cell;
        ScreenObjectRecord* o;
        const Held held = Hold(reference, cell, o);
        if (held == Held::kEmpty) return "";
        // Checked before the class branch, so a bad direction is reported once and not for each
        // target in the designer.
        if (mode < kNext || mode > kFirst) {
            LangReportError(nullptr, o, 2, 0, 0, kLangFlagMethod, kExtraFindObject,
                            kErrBadDirection, "", nullptr);
            return "";
        }
        // A class reference is sent through the designer with this same function as the method. It
        // is entered again with a temporary reference to a live object and then reaches
        // FindMember.
        if (held == Held::kClass)
            return ThroughDesigner(*cell, 1, AUTHORS_SI, &GROUPADTFINDOBJECT, reference, name, mode);
        return FindMember(*o, name, mode);
    } catch (...) {
        return "";
    }
}

}  // extern "C"
