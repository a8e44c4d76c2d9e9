#include "screen/screenpixels.h"

#include <cstdlib>

namespace {

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

bool showsPicture(const std::vector<QRgb> &shown, const std::vector<QRgb> &picture,
                  const std::vector<QRgb> &before)
{
    if (shown.size() != picture.size() || before.size() != picture.size())
        return false;
    // Compositors may round a little differently from the X server (glx backends).
    constexpr int Tolerance = 3 * 24;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int off = distance(shown[i], picture[i]);
        if (off > Tolerance && off >= distance(shown[i], before[i]))
            return false;
    }
    return true;
}
