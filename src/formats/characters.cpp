/*
 * Counts and cuts text by whole characters in UTF-16 and UTF-8, and replaces what could break a
 * printed line.
 */
#include "characters.h"

namespace kuvo {

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair is not counted; a surrogate without its partner
        // counts as one character.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

QString cutToLength(const QString &text, int limit)
{
    qsizetype i = 0;
    for (int taken = 0; i < text.size() && taken < limit; ++taken)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

QString printable(QStringView text)
{
    QString shown = text.toString();
    for (QChar &c : shown) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return shown;
}

QByteArrayView cutToLength(QByteArrayView utf8, int limit)
{
    // A character is a lead byte and the continuation bytes after it.
    if (utf8.size() <= limit)
        return utf8;
    int taken = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Only a lead byte advances taken. With limit 2, "aéb" (4 bytes) reaches the lead byte of
        // "b" with taken at 2 and returns the first 3 bytes, so "é" stays whole.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && taken++ == limit)
            return utf8.first(i);
    }
    return utf8;
}

} // namespace kuvo
