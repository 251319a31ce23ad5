// The session's international settings and current date from the PLAT service.
#include <chrono>
#include <string>

#include "script/core/values/intl_settings.h"
#include "script/core/values/value_session.h"
#include "zas_plat.h"

namespace merok::script {

// The callback returned here answers one setting per call: indexes 0 to 6 come back as a number in
// `value`, higher ones as text in `text`, and false leaves both outputs untouched. It keeps the
// bare `plat` pointer, so the service object must outlive it.
IntlSource PlatIntlSource(ServiceObject* plat) {
    return [plat](int index, std::int32_t& value, std::string& text) {
        char buffer[PF_PROFILE_BUFFER] = {};
        if (index < 7) {
            std::uint16_t v = 0;
            if (!ZASPFGETPROFILE(plat, static_cast<std::uint16_t>(index), &v, buffer)) return false;
            value = v;
            return true;
        }
        const char* answer = nullptr;
        if (!ZASPFGETPROFILE(plat, static_cast<std::uint16_t>(index), &answer, buffer) || !answer)
            return false;
        // The copy is made while `buffer` still exists, and its length stops at PF_PROFILE_BUFFER
        // even without a terminator.
        text.assign(answer, strnlen(answer, PF_PROFILE_BUFFER));
        return true;
    };
}

int LoadIntlSettings(ValueSession& s) {
    return LoadIntlSettings(s.intl, s.intlSource ? s.intlSource : PlatIntlSource(s.platform));
}

// The session's own year source wins, then the platform's date, then the system clock, whose day
// is counted in UTC.
std::int16_t SessionCurrentYear(const ValueSession& s) {
    if (s.currentYear) return s.currentYear();
    PfDate today{};
    if (ZASPFGETDATE(s.platform, &today)) return static_cast<std::int16_t>(today.year);
    // Without the platform service: the machine's clock.
    auto ymd = std::chrono::year_month_day(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    return static_cast<std::int16_t>(static_cast<int>(ymd.year()));
}

}  // namespace merok::script
