/*
 * Finds the template text of a run-time error number by linear search, giving an empty view when
 * no entry matches.
 */
#include "script/core/values/run_error.h"

#include <algorithm>
#include <iterator>

namespace merok::script {

std::string_view RunErrorTemplate(std::uint16_t n) {
    auto it = std::find_if(std::begin(kRunErrorTexts), std::end(kRunErrorTexts),
                           [n](const auto& e) { return e.first == n; });
    return it == std::end(kRunErrorTexts) ? std::string_view() : it->second;
}

}  // namespace merok::script
