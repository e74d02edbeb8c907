#pragma once

// The preview pictures a drawing file keeps beside the drawing: the header part
// and the picture as a device-independent bitmap (BMP part, without the file
// header a .bmp file has), a Windows metafile or a PNG. Reading them needs no
// import of the drawing.

#include "OdArray.h"
#include "OdResult.h"

class OdStreamBuf;

using OdBinaryData = OdUInt8Array;

class OdThumbnailImage {
public:
    OdBinaryData header;
    OdBinaryData bmp;
    OdBinaryData wmf;
    OdBinaryData png;

    bool isEmpty() const { return bmp.isEmpty() && wmf.isEmpty() && png.isEmpty(); }
    void clear()
    {
        header = OdBinaryData();
        bmp = OdBinaryData();
        wmf = OdBinaryData();
        png = OdBinaryData();
    }
    // Makes the BMP part from the PNG part (which stays), as a drawing-exchange file keeps one:
    // palette and grey PNGs into 8-bit indexed bitmaps, colour ones into 24-bit
    // bitmaps with their alpha laid over white. Only 8-bit PNGs without
    // interlacing of at most 4096 x 4096 pixels (what drawings carry) are turned;
    // false leaves the parts as they were (no PNG part, or one that is damaged or
    // of another kind).
    bool convPngToBmp();
};

// Reads the preview of a drawing file straight from its stream: a DWG file's
// preview section (R13 and later) or a DXF file's THUMBNAILIMAGE section. The
// image is emptied first. eOk with the parts found; eNotApplicable for a file
// without preview (a DWG older than R13 among them); eInvalidInput when the
// preview is damaged (cut short, sizes beyond the file or the limits), which
// leaves the image empty. Reads never go past the stream's end.
OdResult odDbGetPreviewBitmap(OdStreamBuf* stream, OdThumbnailImage* image);
