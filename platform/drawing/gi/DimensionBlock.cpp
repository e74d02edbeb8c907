// The drawn geometry of linear dimensions: dimension and extension lines,
// arrowheads or ticks, the measurement text and the jog, from the dimension's
// points, text and style. Built here, beside the text metrics that size the text.

#include "GiText.h"
#include "OdDbBlockReference.h"
#include "OdDbDatabase.h"
#include "OdDbDimension.h"
#include "OdDbLine.h"
#include "OdDbSolid.h"
#include "OdDbTables.h"
#include "OdDbText.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The style's settings a linear dimension uses, scaled by DIMSCALE where lengths.
struct DimSettings {
    // These defaults stay when the dimension style does not open as a style record; lengths here
    // are unscaled.
    double textHeight = 0.18;
    double arrowSize = 0.18;
    double extensionOffset = 0.0625;
    double extensionBeyond = 0.18;
    double gap = 0.09;
    double fixedLength = 1.0;
    bool fixedLengthOn = false;
    bool separateArrows = false;
    int textAbove = 0; // DIMTAD
    int decimals = 4;  // DIMDEC
    OdDbObjectId arrow1, arrow2, textStyle, lineLinetype, ext1Linetype, ext2Linetype;
    OdInt16 lineColor = 0, extensionColor = 0, textColor = 0; // 0: by block
    OdInt16 lineWeight = OdDb::kLnWtByBlock, extensionWeight = OdDb::kLnWtByBlock;
    double jogAngle = 0.7853981633974483;
};

DimSettings settingsOf(const OdDbDimension& dimension)
{
    DimSettings s;
    OdDbObjectPtr object = dimension.dimensionStyle().openObject();
    double scale = 1.0;
    if (const OdDbDimStyleTableRecord* style = dynamic_cast<const OdDbDimStyleTableRecord*>(object.get())) {
        // A zero, negative, NaN or infinite DIMSCALE falls back to 1.
        scale = style->dimscale() > 0 && std::isfinite(style->dimscale()) ? style->dimscale() : 1.0;
        s.textHeight = style->dimtxt();
        s.arrowSize = style->dimasz();
        s.extensionOffset = style->dimexo();
        // keptValue is given the current default as its fallback, so a value the style does not
        // keep leaves the default.
        s.extensionBeyond = style->keptValue(44, s.extensionBeyond);
        s.gap = style->keptValue(147, s.gap);
        s.fixedLength = style->dimfxl();
        s.fixedLengthOn = style->dimfxlon();
        s.separateArrows = style->dimsah();
        s.textAbove = int(style->keptValue(77, s.textAbove));
        s.decimals = int(style->keptValue(271, s.decimals));
        s.arrow1 = style->dimblk1();
        s.arrow2 = style->dimblk2();
        s.textStyle = style->dimtxsty();
        s.lineLinetype = style->dimltype();
        s.ext1Linetype = style->dimltex1();
        s.ext2Linetype = style->dimltex2();
        s.lineColor = OdInt16(style->keptValue(176, 0));
        s.extensionColor = OdInt16(style->keptValue(177, 0));
        s.textColor = OdInt16(style->keptValue(178, 0));
        s.lineWeight = OdInt16(style->keptValue(371, OdDb::kLnWtByBlock));
        s.extensionWeight = OdInt16(style->keptValue(372, OdDb::kLnWtByBlock));
        s.jogAngle = style->dimjogang();
    }
    // The dimension's own overrides.
    s.fixedLengthOn = dimension.extLineFixLenEnable();
    if (dimension.extLineFixLen() > 0)
        s.fixedLength = dimension.extLineFixLen();
    if (!dimension.dimLinetype().isNull())
        s.lineLinetype = dimension.dimLinetype();
    if (!dimension.dimExt1Linetype().isNull())
        s.ext1Linetype = dimension.dimExt1Linetype();
    if (!dimension.dimExt2Linetype().isNull())
        s.ext2Linetype = dimension.dimExt2Linetype();
    // Scaling comes after the overrides, so a fixed length taken from the dimension is scaled too:
    // DIMSCALE 2 turns a text height of 0.18 into 0.36.
    for (double* length : {&s.textHeight, &s.arrowSize, &s.extensionOffset, &s.extensionBeyond, &s.gap, &s.fixedLength})
        *length *= scale;
    // Clamped to 0 through 8: 12 becomes 8 and -1 becomes 0.
    s.decimals = std::max(0, std::min(8, s.decimals));
    return s;
}

void styleLine(OdDbEntity* entity, OdInt16 color, OdInt16 weight, const OdDbObjectId& linetype)
{
    entity->setColorIndex(color);
    entity->setLineWeight(OdDb::LineWeight(weight));
    // A null linetype leaves the entity's own linetype.
    if (!linetype.isNull())
        entity->setLinetype(linetype);
}

OdDbEntityPtr line(const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& normal)
{
    OdDbLinePtr result = OdDbLine::createObject();
    result->setNormal(normal);
    result->setStartPoint(a);
    result->setEndPoint(b);
    return result;
}

// The arrowhead at `tip`, pointing along `outward`: the style's block (the tick
// of "_OBLIQUE" among them) placed at the arrow size, or a closed filled arrow.
OdDbEntityPtr arrowhead(const DimSettings& s, const OdDbObjectId& block, const OdGePoint3d& tip,
                        const OdGeVector3d& outward, const OdGeVector3d& normal)
{
    if (!block.isNull()) {
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(block);
        reference->setNormal(normal);
        reference->setPosition(tip);
        const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
        // The rotation is measured in the plane's own axes, so the block's x axis lies along
        // outward.
        reference->setRotation(std::atan2(outward.dotProduct(plane.getCsYAxis()), outward.dotProduct(plane.getCsXAxis())));
        reference->setScaleFactors(OdGeVector3d(s.arrowSize, s.arrowSize, s.arrowSize));
        return reference;
    }
    // A filled triangle arrowSize long and a third of that wide. With arrowSize 0.18 the base is
    // 0.18 behind the tip and its corners lie 0.03 to either side. The fourth corner repeats the
    // third because a solid takes four points.
    const OdGeVector3d side = normal.crossProduct(outward) * (s.arrowSize / 6.0);
    const OdGePoint3d base = tip - outward * s.arrowSize;
    OdDbSolidPtr solid = OdDbSolid::createObject();
    solid->setNormal(normal);
    solid->setPointAt(0, tip);
    solid->setPointAt(1, base + side);
    solid->setPointAt(2, base - side);
    solid->setPointAt(3, base - side);
    return solid;
}

QString measurementText(const OdString& userText, double measurement, int decimals)
{
    // Fixed decimals: 2.5 with 4 decimals gives "2.5000".
    const QString number = QString::number(measurement, 'f', decimals);
    const QString text = userText.toQString();
    if (text.isEmpty())
        return number;
    if (text == QLatin1String(" "))
        return QString(); // a blank suppresses the text
    // Every "<>" is replaced with the number; a text without one is shown as it is.
    QString shown = text;
    return shown.replace(QLatin1String("<>"), number);
}

bool finite(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

OdResult buildLinear(const OdDbDimension& dim, const OdGePoint3d& x1, const OdGePoint3d& x2, OdGeVector3d along,
                     const OdGePoint3d& onLine, bool jog, const OdGePoint3d& jogPosition, double jogHeight,
                     std::vector<OdDbEntityPtr>& geometry, double& measurement, OdGePoint3d& textPosition)
{
    if (!finite(x1) || !finite(x2) || !finite(onLine) || along.isZeroLength() || x1.isEqualTo(x2))
        return eInvalidInput;
    const DimSettings s = settingsOf(dim);
    const OdGeVector3d n = dim.normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : dim.normal().normal();
    // Projects along into the dimension's plane; a direction along the normal becomes zero and is
    // rejected.
    along = (along - n * n.dotProduct(along));
    if (along.isZeroLength())
        return eInvalidInput;
    along.normalize();
    const OdGeVector3d across = n.crossProduct(along);
    // The feet of the measured points on the dimension line.
    const OdGePoint3d p1 = onLine + along * (x1 - onLine).dotProduct(along);
    const OdGePoint3d p2 = onLine + along * (x2 - onLine).dotProduct(along);
    measurement = p1.distanceTo(p2);
    // Points that differ only across the line have feet that coincide.
    if (measurement <= 0.0)
        return eInvalidInput;
    const OdGeVector3d inward = (p2 - p1) / measurement; // from the first foot to the second
    std::vector<OdDbEntityPtr> parts;

    // Extension lines, from DIMEXO off the measured point (or a fixed length
    // before the dimension line) to DIMEXE beyond the line.
    const OdGePoint3d measured[2] = {x1, x2};
    const OdGePoint3d feet[2] = {p1, p2};
    for (int i = 0; i < 2; ++i) {
        OdGeVector3d up = feet[i] - measured[i];
        const double reach = up.length();
        // A measured point already on the dimension line has no direction to it, so the extension
        // line runs across the dimension line.
        up = reach > 1e-12 ? up / reach : across;
        const OdGePoint3d end = feet[i] + up * s.extensionBeyond;
        const OdGePoint3d start = s.fixedLengthOn ? feet[i] - up * s.fixedLength : measured[i] + up * s.extensionOffset;
        if (start.isEqualTo(end))
            continue;
        OdDbEntityPtr extension = line(start, end, n);
        styleLine(extension, s.extensionColor, s.extensionWeight, i == 0 ? s.ext1Linetype : s.ext2Linetype);
        parts.push_back(extension);
    }

    // The text, at the middle above the line (DIMTAD) or in it, or where the user put it.
    const QString text = measurementText(dim.dimensionText(), measurement, s.decimals);
    const OdGePoint3d middle = p1 + inward * (measurement / 2.0);
    // Flipped when it points to the plane's left, or straight down: inward (-1, 0, 0) reads as (1,
    // 0, 0), so the text is never upside down.
    OdGeVector3d reading = inward; // texts read from the left or from below
    if (reading.dotProduct(OdGeMatrix3d::planeToWorld(n).getCsXAxis()) < -1e-12
        || (std::fabs(reading.dotProduct(OdGeMatrix3d::planeToWorld(n).getCsXAxis())) <= 1e-12
            && reading.dotProduct(OdGeMatrix3d::planeToWorld(n).getCsYAxis()) < 0))
        reading = -reading;
    const OdGeVector3d readingUp = n.crossProduct(reading);
    double textWidth = 0.0;
    if (!text.isEmpty()) {
        OdGiTextStyle style;
        textWidth = odgiTextAdvance(text, odgiFontFamily(style, QString())) * s.textHeight;
    }
    // The computed default is reported even when the user placed the text elsewhere; the label
    // itself goes to textAt.
    textPosition = s.textAbove != 0 ? middle + readingUp * (s.gap + s.textHeight / 2.0) : middle;
    const bool userPlaced = !dim.isUsingDefaultTextPosition();
    const OdGePoint3d textAt = userPlaced ? dim.textPosition() : textPosition;
    if (!text.isEmpty()) {
        OdDbTextPtr label = OdDbText::createObject();
        label->setNormal(n);
        label->setTextString(OdString(text));
        label->setHeight(s.textHeight);
        if (!s.textStyle.isNull())
            label->setTextStyle(s.textStyle);
        const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(n);
        label->setRotation(std::atan2(reading.dotProduct(plane.getCsYAxis()), reading.dotProduct(plane.getCsXAxis())));
        label->setHorizontalMode(OdDb::kTextMid);
        label->setAlignmentPoint(textAt);
        label->setPosition(textAt);
        label->setColorIndex(s.textColor);
        label->adjustAlignment();
        parts.push_back(label);
    }

    // The dimension line, broken around a text in it when the text fits between
    // the arrows, and around the jog.
    std::vector<std::pair<double, double>> gaps; // along the line, from the first foot
    const double textSpan = textWidth / 2.0 + s.gap;
    // The gap is made only for text in the line that fits. For a measurement of 1, width 0.5 and
    // gap 0.09, textSpan is 0.34, 0.68 < 1 holds, and the line breaks from 0.16 to 0.84.
    if (!text.isEmpty() && !userPlaced && s.textAbove == 0 && 2 * textSpan < measurement)
        gaps.emplace_back(measurement / 2.0 - textSpan, measurement / 2.0 + textSpan);
    if (jog) {
        // Counted in arrow sizes, 1.5 when not positive: 0.27 for an arrow size of 0.18.
        const double h = (jogHeight > 0 ? jogHeight : 1.5) * s.arrowSize;
        // A position at the origin counts as unset and puts the jog a quarter of the way along.
        // The clamp keeps it at least h from each foot; when the measurement is below 2h, the max
        // wins and the jog sits at h.
        double at = jogPosition.isEqualTo(OdGePoint3d::kOrigin) ? measurement / 4.0 : (jogPosition - p1).dotProduct(inward);
        at = std::max(h, std::min(measurement - h, at));
        gaps.emplace_back(at - h / 2.0, at + h / 2.0);
        // The jog: a zigzag across the line at the style's jog angle.
        const OdGePoint3d a = p1 + inward * (at - h / 2.0);
        const OdGePoint3d b = p1 + inward * (at + h / 2.0);
        // A tangent near zero or negative gives no slant, so the middle stroke runs straight
        // across.
        const double slant = std::tan(s.jogAngle) > 1e-6 ? h / 2.0 / std::tan(s.jogAngle) : 0.0;
        const OdGePoint3d c = p1 + inward * (at - slant / 2.0) + across * (h / 2.0);
        const OdGePoint3d d = p1 + inward * (at + slant / 2.0) - across * (h / 2.0);
        for (const auto& stroke : {std::make_pair(a, c), std::make_pair(c, d), std::make_pair(d, b)}) {
            OdDbEntityPtr piece = line(stroke.first, stroke.second, n);
            styleLine(piece, s.lineColor, s.lineWeight, s.lineLinetype);
            parts.push_back(piece);
        }
    }
    // Sorting by start and only ever moving from forward merges overlapping gaps; the sentinel at
    // the measurement draws the last piece up to the second foot. Gaps (0.16, 0.84) and (0.2,
    // 0.47) give pieces 0–0.16 and 0.84–1.
    std::sort(gaps.begin(), gaps.end());
    double from = 0.0;
    gaps.emplace_back(measurement, measurement);
    for (const auto& gap : gaps) {
        const double to = std::max(from, gap.first);
        if (to - from > 1e-12) {
            OdDbEntityPtr piece = line(p1 + inward * from, p1 + inward * to, n);
            styleLine(piece, s.lineColor, s.lineWeight, s.lineLinetype);
            parts.push_back(piece);
        }
        from = std::max(from, gap.second);
    }

    // Arrowheads pointing out at both feet.
    const OdDbObjectId blocks[2] = {s.separateArrows ? s.arrow1 : OdDbObjectId(), s.separateArrows ? s.arrow2 : OdDbObjectId()};
    for (int i = 0; i < 2; ++i) {
        // At the first foot, outward is the direction away from the second foot.
        OdDbEntityPtr head = arrowhead(s, blocks[i], feet[i], i == 0 ? -inward : inward, n);
        styleLine(head, s.lineColor, s.lineWeight, OdDbObjectId());
        parts.push_back(head);
    }
    // geometry is replaced only on success; the earlier returns leave it as it was.
    geometry.swap(parts);
    return eOk;
}

} // namespace

OdResult OdDbAlignedDimension::buildGeometry(std::vector<OdDbEntityPtr>& geometry, double& measurement,
                                             OdGePoint3d& textPosition) const
{
    assertReadEnabled();
    // Aligned: the direction runs from the first measured point to the second, so the measurement
    // is their distance within the plane.
    return buildLinear(*this, xLine1Point(), xLine2Point(), xLine2Point() - xLine1Point(), dimLinePoint(), jogSymbolOn(),
                       jogSymbolPosition(), jogSymbolHeight(), geometry, measurement, textPosition);
}

OdResult OdDbRotatedDimension::buildGeometry(std::vector<OdDbEntityPtr>& geometry, double& measurement,
                                             OdGePoint3d& textPosition) const
{
    assertReadEnabled();
    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(n);
    // Rotated: the direction is the rotation angle taken from the plane's x axis, so the
    // measurement is the extent along that direction.
    const OdGeVector3d along = plane * OdGeVector3d(std::cos(rotation()), std::sin(rotation()), 0.0);
    return buildLinear(*this, xLine1Point(), xLine2Point(), along, dimLinePoint(), jogSymbolOn(), jogSymbolPosition(),
                       jogSymbolHeight(), geometry, measurement, textPosition);
}
