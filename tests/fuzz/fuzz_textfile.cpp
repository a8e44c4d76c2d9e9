// Any bytes read as a text file: no crash, and what was read, written and read again is the
// same lines.
#include "textfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines =
        kuvo::parseTextLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (kuvo::parseTextLines(kuvo::formatTextLines(lines)) != lines)
        std::abort();
    return 0;
}
