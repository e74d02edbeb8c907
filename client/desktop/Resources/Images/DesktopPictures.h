#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QSize;

// Draws one of the program's own pictures (see images.txt) filling a canvas of the
// given size. Returns false for a name it does not know.
bool paintDesktopPicture(QPainter& painter, const QSize& size, const QString& picture, const QColor& ink);
