// Any bytes as a settings file: no crash, and what was read, written and read again is the same
// settings.
#include "settingsfile.h"
#include "textfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadSettings read = parseSettings(kuvo::parseTextLines(bytes));
    if (!read.valid)
        return 0;
    const Settings settings{read.SaveOnExit.value_or(true), read.Message.value_or(QString()),
                            read.Interval ? read.Interval->value : 30,
                            read.Duration ? read.Duration->value : 40};
    const ReadSettings again =
        parseSettings(kuvo::parseTextLines(kuvo::formatTextLines(formatSettings(settings))));
    if (!again.valid || again.SaveOnExit != settings.SaveOnExit || again.Message != settings.Message
        || again.Interval->value != settings.Interval || again.Duration->value != settings.Duration)
        std::abort();
    return 0;
}
