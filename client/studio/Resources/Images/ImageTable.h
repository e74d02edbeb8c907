#pragma once

// Draws every picture of a table (images.txt) into files under an output folder: PNG, or
// JPEG for a path ending in ".jpg". Each row is <path> <width>x<height> <picture> [<colour>].
// The shared painters draw what a library's own painters do not.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>

struct ImageTablePainters {
    // A whole picture of its own making (null when it makes none of that name).
    QImage (*whole)(const QString& picture) = nullptr;
    // Paints a picture of its own; false when it knows none of that name.
    bool (*paint)(QPainter& painter, const QSize& size, const QString& picture, const QColor& ink) = nullptr;
};

// The body of an image generator: <program> <table> <output folder>. 0 when every row was
// drawn and written.
int runImageTable(int argc, char* argv[], const ImageTablePainters& own);
