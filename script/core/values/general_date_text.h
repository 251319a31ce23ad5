// The text of a DATE value under the general date form: the short date when the serial has
// a day, the long time when it has a time of day (or no day).
#pragma once

#include <string>

#include "script/core/values/value_session.h"

namespace merok::script {

std::string GeneralDateText(ValueSession& s, double serial);

}  // namespace merok::script
