#pragma once

// The thumbnail of a drawing in the open dialog: read from the file itself (no import
// of the drawing), a PNG thumbnail turned into a bitmap, drawn fitted into a rectangle;
// without a bitmap, a metafile thumbnail played into the fitted rectangle.

#include "OdThumbnailImage.h"
#include "dialogs/FileDialogs.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

class CPreviewDIB : public Frame::FilePreview
{
public:
    CPreviewDIB() = default;
    ~CPreviewDIB() override = default;

    void load(const QString& path) override { LoadFile(path); }
    void draw(QPainter& painter, const QRect& area) override
    {
        Draw(&painter, area.x(), area.y(), area.width(), area.height());
    }

    // Empties the thumbnail, then reads the one of a ".dwg" or ".dxf" file (any letter
    // case). A file that cannot be read, or has no thumbnail, leaves it empty.
    void LoadFile(const QString& path);
    // Draws the bitmap part fitted into the rectangle, else the metafile part; nothing
    // without either, or when the part there is malformed.
    void Draw(QPainter* painter, int x, int y, int width, int height) const;

    const OdThumbnailImage& thumbnail() const { return m_thumbnail; }
    OdThumbnailImage& thumbnail() { return m_thumbnail; }

    // An image of w x h fitted into cw x ch: never enlarged, centred; empty for an
    // image of no width or height.
    static QRect fit(int w, int h, int cw, int ch);
    // The bitmap part as an image; null when its header, bit count or palette does not
    // match the bytes held.
    static QImage bitmapImage(const OdBinaryData& dib);

private:
    OdThumbnailImage m_thumbnail;
};
