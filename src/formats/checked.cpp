/*
 * Integer checks that throw Error, so a caller never goes on with a wrong number.
 */
#include "checked.h"

#include "error.h"

namespace kuvo {

std::int32_t checkedMultiply(std::int32_t a, std::int32_t b)
{
    std::int32_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw Error(QStringLiteral("Integer overflow: %1 × %2 does not fit in 32 bits").arg(a).arg(b));
    return product;
}

std::int32_t checkRange(std::int64_t value, std::int64_t low, std::int64_t high)
{
    if (value < low || value > high)
        throw Error(QStringLiteral("Range check error: %1 is outside %2..%3").arg(value).arg(low).arg(high));
    // The cast keeps the value only if the caller's bounds themselves fit in 32 bits.
    return static_cast<std::int32_t>(value);
}

} // namespace kuvo
