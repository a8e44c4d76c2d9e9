#pragma once

#include <cstdint>
#include <limits>

namespace kuvo {

// Checked 32-bit arithmetic: a result that does not fit raises an error instead of wrapping.
std::int32_t checkedMultiply(std::int32_t a, std::int32_t b);
std::int32_t checkRange(std::int64_t value, std::int64_t low, std::int64_t high);

} // namespace kuvo
