// Cell values in other types: texts read as numbers and dates, numbers and dates written as
// text, and the literals of criteria.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outside/qrlmat/matrix_store.h"

namespace merok::qrlmat {

// The forms of a date-time double in text.
enum class DateForm {
    kCompactDate,
    kCompactTime,
    kCompactDateTime,
    kIsoDate,
    kIsoTime,
    kIsoDateTime
};

// A text that reads whole as a finite number (spaces around it allowed).
std::optional<double> ParseNumber(std::string_view text);
// A text that reads whole as a date, a time or both (see qrlmat.h), as a date-time double.
std::optional<double> ParseDateTime(std::string_view text);
// Room enough for any number or date form below.
inline constexpr std::size_t kFormBuffer = 32;
// The shortest text that reads back to the same double, written into out (kFormBuffer
// bytes, not terminated); answers its length.
std::size_t FormatNumber(double value, char* out);
std::string NumberText(double value);
// As FormatNumber; 0 (or the empty text) when the date lies outside the years 1 to 9999.
std::size_t FormatDate(double serial, DateForm form, char* out);
std::string DateText(double serial, DateForm form);

// Reads cell (row) of the column as the wanted type into buffer (size bytes); the statuses
// and length of MatrixGetCell.
std::uint16_t ReadCell(const Column& column, std::size_t row, std::uint16_t wanted, void* buffer,
                       std::int32_t size, std::int32_t* length);

// The criterion literal of a text value for the kind (see MatrixFormatCriterion).
std::string CriterionLiteral(std::string_view value, std::uint16_t kind);

}  // namespace merok::qrlmat
