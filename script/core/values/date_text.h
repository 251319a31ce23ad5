// Reading a date and time from text under the session's international settings.
#pragma once

#include <string_view>

#include "script/core/values/value_session.h"

namespace merok::script {

// Answers true and stores the serial, or false (serial untouched). pattern: the order of
// the date numbers (null: the session's short date format). retry: allow one second reading
// of a bad month or day in another field order.
bool ParseDateText(ValueSession& s, std::string_view text, const char* pattern, int retry,
                   double& serial);

}  // namespace merok::script
