#include "settingsfile.h"

#include "characters.h"
#include "inttext.h"

namespace {

const QString MessageKey = QStringLiteral("Message=\"");

std::optional<ReadNumber> readNumber(const QString &line, const QString &key)
{
    const qsizetype p = line.indexOf(key);
    const QString text = line.mid(p + key.size());
    const auto value = kuvo::parseInteger(text);
    if (!value)
        return std::nullopt;
    return ReadNumber{*value, text};
}

} // namespace

ReadSettings parseSettings(const QStringList &lines)
{
    const QString saveKey = QStringLiteral("SaveSettings=");
    const QString intervalKey = QStringLiteral("Interval=");
    const QString durationKey = QStringLiteral("Duration=");
    ReadSettings invalid;
    invalid.valid = false;

    ReadSettings read;
    for (QString line : lines) {
        // A line of the shape the program writes holds nothing but the message, so a message
        // with quotes, semicolons or other keys in it comes back whole.
        if (line.size() > MessageKey.size() && line.startsWith(MessageKey) && line.endsWith(u'"')) {
            read.Message = line.sliced(MessageKey.size(), line.size() - MessageKey.size() - 1);
            continue;
        }
        if (line.contains(u';'))
            continue;
        if (const qsizetype p = line.indexOf(saveKey); p >= 0) {
            const qsizetype at = p + saveKey.size();
            if (line.mid(at, 4) == u"true")
                read.SaveOnExit = true;
            else if (line.mid(at, 5) == u"false")
                read.SaveOnExit = false;
            else
                return invalid;
        }
        if (line.contains(MessageKey)) {
            // The key's length is dropped from the start of the line, wherever the key stands;
            // in characters, so that one outside the Basic Multilingual Plane is never halved.
            line.remove(0, kuvo::cutToLength(line, int(MessageKey.size())).size());
            const qsizetype close = line.indexOf(u'"');
            if (close < 0)
                return invalid;
            read.Message = line.left(close);
        }
        if (line.contains(intervalKey)) {
            read.Interval = readNumber(line, intervalKey);
            if (!read.Interval)
                return invalid;
        }
        if (line.contains(durationKey)) {
            read.Duration = readNumber(line, durationKey);
            if (!read.Duration)
                return invalid;
        }
    }
    return read;
}

QStringList formatSettings(const Settings &settings)
{
    return {
        QStringLiteral(";"),
        QStringLiteral(";  Settings for Quorvane V1.0"),
        QStringLiteral(";"),
        QStringLiteral("SaveSettings=") + QLatin1String(settings.SaveOnExit ? "true" : "false"),
        MessageKey + settings.Message + u'"',
        QStringLiteral("Interval=") + kuvo::formatInteger(settings.Interval),
        QStringLiteral("Duration=") + kuvo::formatInteger(settings.Duration),
    };
}
