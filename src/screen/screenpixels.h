#pragma once

#include <QRgb>

#include <vector>

// Whether the screen shows a window's picture, from a few of its points: each one shows the
// picture's colour, or one nearer to it than to what the point showed before the window was
// mapped (a compositor may draw the window translucent, or be fading it in). All three lists
// are of the same points, in the same order.
bool showsPicture(const std::vector<QRgb> &shown, const std::vector<QRgb> &picture,
                  const std::vector<QRgb> &before);
