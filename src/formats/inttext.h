#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kuvo {

// Integer text: optional leading blanks, then an optional sign and decimal digits
// (-2147483647..2147483647), or "$" and at most 8 significant hexadecimal digits, values above
// $7FFFFFFF wrapping to negative; nothing after the digits. Anything else has no value.
std::optional<std::int32_t> parseInteger(QStringView text);
// Plain decimal, but for the smallest value, which only hexadecimal text reads as: "$80000000".
QString formatInteger(std::int32_t value);

} // namespace kuvo
