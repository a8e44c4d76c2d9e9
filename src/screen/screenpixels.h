#pragma once

#include <QRgb>

#include <vector>

// How far the screen shows a window's picture, from a few of its points.
enum class PictureShown {
    No,
    // Every point nearer to the picture than to what it showed before the window was mapped:
    // a compositor draws the window translucent, or is still fading it in or painting it.
    Toward,
    Exactly,
};

// All three lists are of the same points, in the same order.
PictureShown pictureShown(const std::vector<QRgb> &shown, const std::vector<QRgb> &picture,
                          const std::vector<QRgb> &before);

// Whether two readings of the same points show the same colours.
bool sameColours(const std::vector<QRgb> &a, const std::vector<QRgb> &b);
