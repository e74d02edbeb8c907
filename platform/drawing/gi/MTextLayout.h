#pragma once

// Multi-line text: its formatting codes read into runs of one look, broken into
// lines at the reference width, and placed by the attachment point. Positions are
// in the text's own plane: x along its direction, y up, the attachment point at
// the origin.

#include "OdCmColor.h"

#include <QString>

#include <optional>
#include <vector>

struct MTextFormat {
    QString family;
    // Cap height in drawing units.
    double height = 1.0;
    double widthFactor = 1.0;
    // Slant in radians.
    double oblique = 0.0;
    // Extra space between characters, as a factor of the normal spacing.
    double tracking = 1.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikeOut = false;
    std::optional<OdCmColor> color;
};

// One placed piece of text, or (with an empty text) a line such as a fraction bar.
struct MTextFragment {
    QString text;
    MTextFormat format;
    double x = 0.0;
    double y = 0.0;
    // A line from (x, y) to (x2, y2) when text is empty.
    double x2 = 0.0;
    double y2 = 0.0;
};

struct MTextParameters {
    QString contents;
    MTextFormat base;
    // 0 for no wrapping.
    double referenceWidth = 0.0;
    // 1 top left .. 9 bottom right, as MText attachment points.
    int attachment = 1;
    double lineSpacingFactor = 1.0;
};

// Measures a text's advance in drawing units for a format.
using MTextMeasure = double (*)(const QString& text, const MTextFormat& format);

std::vector<MTextFragment> layoutMText(const MTextParameters& parameters, MTextMeasure measure);

// The default measure: Qt fonts (odgiTextAdvance) scaled by height, width factor and tracking.
double measureMTextRun(const QString& text, const MTextFormat& format);
