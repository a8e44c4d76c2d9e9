// Any text as an integer: no crash, and a value read is written so that it reads back the same.
#include "inttext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto value = kuvo::parseInteger(text)) {
        if (kuvo::parseInteger(kuvo::formatInteger(*value)) != value)
            std::abort();
    }
    return 0;
}
