#include "screenpixels.h"

#include <cstdlib>

namespace {

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Compositors may round a little differently from the X server (glx backends).
constexpr int Tolerance = 3 * 24;

} // namespace

PictureShown pictureShown(const std::vector<QRgb> &shown, const std::vector<QRgb> &picture,
                          const std::vector<QRgb> &before)
{
    if (shown.size() != picture.size() || before.size() != picture.size())
        return PictureShown::No;
    PictureShown result = PictureShown::Exactly;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int off = distance(shown[i], picture[i]);
        if (off <= Tolerance)
            continue;
        if (off >= distance(shown[i], before[i]))
            return PictureShown::No;
        result = PictureShown::Toward;
    }
    return result;
}

bool sameColours(const std::vector<QRgb> &a, const std::vector<QRgb> &b)
{
    // A fade moves the colours by a few steps at a time.
    constexpr int Unchanged = 3;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (distance(a[i], b[i]) > Unchanged)
            return false;
    return true;
}
