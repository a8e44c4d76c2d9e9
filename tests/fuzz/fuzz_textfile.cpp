// Any bytes read as a text file: no crash, what was read, written and read again is the same
// lines, and written over the bytes it was read from, every line comes back as it was.
#include "textfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = kuvo::parseTextLines(bytes);
    if (kuvo::parseTextLines(kuvo::formatTextLines(lines)) != lines)
        std::abort();
    if (kuvo::splitTextLines(kuvo::formatTextLines(lines, bytes)) != kuvo::splitTextLines(bytes))
        std::abort();
    return 0;
}
