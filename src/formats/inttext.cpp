/*
 * Converts between text and 32-bit integers, written in decimal or, after "$", in hexadecimal.
 * Text that is not wholly a number in range gives nullopt rather than an exception. Leading spaces
 * are skipped, but trailing ones make the text invalid.
 */
#include "inttext.h"

#include <limits>

namespace kuvo {

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // Also turns down a digit too large for the base: "a" is 10, which base 10 refuses.
    return value < base ? value : -1;
}

// The digits alone, accumulated with a ceiling so that any number of leading zeros is fine.
std::optional<std::uint64_t> parseDigits(QStringView digits, int base, std::uint64_t ceiling)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const int d = digitValue(c, base);
        if (d < 0)
            return std::nullopt;
        // Cannot overflow: the check after each digit keeps value within the 32-bit ceiling, and
        // 16 times that plus 15 fits in 64 bits.
        value = value * base + d;
        if (value > ceiling)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> parseInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    text = text.mid(i);
    if (text.startsWith(u'$')) {
        const auto value = parseDigits(text.mid(1), 16, 0xFFFFFFFFu);
        if (!value)
            return std::nullopt;
        // Hexadecimal gives the bit pattern, so "$FFFFFFFF" is -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    // The ceiling holds for both signs, so the negation below cannot overflow, and "-2147483648"
    // is refused.
    const auto value = parseDigits(text, 10, 2147483647u);
    if (!value)
        return std::nullopt;
    const auto magnitude = static_cast<std::int32_t>(*value);
    return negative ? -magnitude : magnitude;
}

// The lowest value is written as "$80000000", which parseInteger reads back unchanged.
QString formatInteger(std::int32_t value)
{
    // A settings file holding it would be refused as a whole at the next start.
    if (value == std::numeric_limits<std::int32_t>::min())
        return QStringLiteral("$80000000");
    return QString::number(value);
}

} // namespace kuvo
