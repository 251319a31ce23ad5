// The compile error texts as data, indexed by CompileErrorId (0 and unused ids are empty).
#pragma once

#include <array>
#include <string_view>

namespace merok::script {

inline constexpr int kCompileErrorTextCount = 195;

extern const std::array<std::string_view, kCompileErrorTextCount> kCompileErrorTexts;

}  // namespace merok::script
