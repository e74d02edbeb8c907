#pragma once

// Whether a line drawn from one pixel toward another shows in a picture: compared with a
// picture where the line goes elsewhere from the same start, the share of samples along
// the middle part of the way (away from both ends, where two such lines lie apart) with a
// changed pixel within one pixel of them.

#include <QImage>
#include <QPoint>

#include <cmath>

inline double drawnShare(const QImage& along, const QImage& other, const QPoint& from, const QPoint& to)
{
    if (along.size() != other.size())
        return 0.0;
    int drawn = 0;
    int samples = 0;
    for (double t = 0.3; t <= 0.701; t += 0.02) {
        const QPoint at(int(std::lround(from.x() + t * (to.x() - from.x()))),
                        int(std::lround(from.y() + t * (to.y() - from.y()))));
        ++samples;
        bool changed = false;
        for (int dy = -1; dy <= 1 && !changed; ++dy)
            for (int dx = -1; dx <= 1 && !changed; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                changed = along.rect().contains(p) && along.pixel(p) != other.pixel(p);
            }
        drawn += changed ? 1 : 0;
    }
    return samples ? double(drawn) / samples : 0.0;
}
