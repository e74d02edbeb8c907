// How single-line texts, attributes and multi-line texts draw themselves.

#include "GiText.h"
#include "MTextLayout.h"
#include "OdDbAttribute.h"
#include "OdDbAttributeDefinition.h"
#include "OdDbDatabase.h"
#include "OdDbMText.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdGiWorldDraw.h"

#include <cmath>

namespace {

// The style's font files; size, width and slant are the caller's.
OdGiTextStyle textStyleOf(const OdDbObjectId& styleId)
{
    OdGiTextStyle style;
    OdDbObjectPtr object = styleId.openObject();
    if (const OdDbTextStyleTableRecord* record = dynamic_cast<const OdDbTextStyleTableRecord*>(object.get())) {
        style.setFileName(record->fileName());
        style.setBigFontFileName(record->bigFontFileName());
        style.setTextSize(record->textSize());
        style.setXScale(record->xScale());
        style.setObliquingAngle(record->obliquingAngle());
    }
    return style;
}

QString configuredFamily(OdGiWorldDraw* wd)
{
    return wd->context() ? wd->context()->textFontFamily().toQString() : QString();
}

double fallbackHeight(const OdDbObject* object, const OdGiTextStyle& style)
{
    if (style.textSize() > 0)
        return style.textSize();
    const OdDbDatabase* db = object->database();
    return db && db->getTEXTSIZE() > 0 ? db->getTEXTSIZE() : 2.5;
}

// Below the baseline, as a share of the cap height: where the bottom alignment sits.
constexpr double kDescent = 1.0 / 3.0;

} // namespace

void OdDbText::drawString(OdGiWorldDraw* wd, const OdString& string) const
{
    assertReadEnabled();
    if (string.isEmpty())
        return;
    OdGiTextStyle style = textStyleOf(textStyle());
    double h = height() > 0 ? height() : fallbackHeight(this, style);
    double width = widthFactor() > 0 ? widthFactor() : 1.0;
    style.setObliquingAngle(oblique());
    style.setBackward(isMirroredInX());
    style.setUpsideDown(isMirroredInY());

    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(n);
    OdGeVector3d direction = plane * OdGeVector3d(std::cos(rotation()), std::sin(rotation()), 0.0);
    const QString family = odgiFontFamily(style, configuredFamily(wd));
    QString shown;
    for (const OdGiTextPiece& piece : odgiDecodeTextCodes(string.toQString(), family))
        shown += piece.text;
    const double capWidth = odgiTextAdvance(shown, family); // in cap heights, width factor 1

    OdGePoint3d origin = position();
    const OdDb::TextHorzMode horizontal = horizontalMode();
    const OdDb::TextVertMode vertical = verticalMode();
    if (horizontal == OdDb::kTextAlign || horizontal == OdDb::kTextFit) {
        // Between the two points: aligned keeps the proportions, fit keeps the height.
        const OdGeVector3d span = alignmentPoint() - position();
        const double length = span.length();
        if (length > 1e-12 && capWidth > 0) {
            direction = span / length;
            if (horizontal == OdDb::kTextAlign)
                h = length / (capWidth * width);
            else
                width = length / (capWidth * h);
        }
    } else if (horizontal != OdDb::kTextLeft || vertical != OdDb::kTextBase) {
        const double textWidth = capWidth * h * width;
        double dx = 0.0, dy = 0.0;
        if (horizontal == OdDb::kTextCenter || horizontal == OdDb::kTextMid)
            dx = -textWidth / 2;
        else if (horizontal == OdDb::kTextRight)
            dx = -textWidth;
        if (horizontal == OdDb::kTextMid && vertical == OdDb::kTextBase)
            dy = -h / 2;
        else if (vertical == OdDb::kTextBottom)
            dy = h * kDescent;
        else if (vertical == OdDb::kTextVertMid)
            dy = -h / 2;
        else if (vertical == OdDb::kTextTop)
            dy = -h;
        const OdGeVector3d up = n.crossProduct(direction);
        const double sx = isMirroredInX() ? -1.0 : 1.0, sy = isMirroredInY() ? -1.0 : 1.0;
        origin = alignmentPoint() + direction * (dx * sx) + up * (dy * sy);
    }
    style.setTextSize(h);
    style.setXScale(width);
    wd->geometry().text(origin, n, direction, string, -1, false, &style);
}

bool OdDbText::subWorldDraw(OdGiWorldDraw* wd) const
{
    drawString(wd, textString());
    return true;
}

bool OdDbAttribute::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    if (!isInvisible())
        drawString(wd, textString());
    return true;
}

bool OdDbAttributeDefinition::subWorldDraw(OdGiWorldDraw* wd) const
{
    // Outside a block reference a definition shows its tag.
    drawString(wd, tag());
    return true;
}

bool OdDbMText::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    const OdString text = contents();
    if (text.isEmpty())
        return true;
    const OdGiTextStyle style = textStyleOf(textStyle());
    MTextParameters parameters;
    parameters.contents = text.toQString();
    parameters.base.family = odgiFontFamily(style, configuredFamily(wd));
    parameters.base.height = textHeight() > 0 ? textHeight() : fallbackHeight(this, style);
    parameters.base.widthFactor = style.xScale() > 0 ? style.xScale() : 1.0;
    parameters.base.oblique = style.obliquingAngle();
    parameters.referenceWidth = width() > 0 && std::isfinite(width()) ? width() : 0.0;
    parameters.attachment = attachment();
    parameters.lineSpacingFactor = lineSpacingFactor();
    const std::vector<MTextFragment> fragments = layoutMText(parameters, measureMTextRun);

    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    OdGeVector3d xAxis = direction() - n * n.dotProduct(direction());
    if (xAxis.isZeroLength())
        xAxis = OdGeMatrix3d::planeToWorld(n).getCsXAxis();
    xAxis.normalize();
    const OdGeVector3d yAxis = n.crossProduct(xAxis);
    const OdGePoint3d origin = location();

    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    const OdCmColor entityColor = traits.trueColor();
    for (const MTextFragment& fragment : fragments) {
        traits.setTrueColor(fragment.format.color ? *fragment.format.color : entityColor);
        const OdGePoint3d at = origin + xAxis * fragment.x + yAxis * fragment.y;
        if (fragment.text.isEmpty()) {
            const OdGePoint3d line[2] = {at, origin + xAxis * fragment.x2 + yAxis * fragment.y2};
            wd->geometry().polyline(2, line, nullptr, -1);
            continue;
        }
        OdGiTextStyle runStyle;
        runStyle.setFont(fragment.format.family, fragment.format.bold, fragment.format.italic);
        runStyle.setTextSize(fragment.format.height);
        runStyle.setXScale(fragment.format.widthFactor * fragment.format.tracking);
        runStyle.setObliquingAngle(fragment.format.oblique);
        runStyle.setUnderlined(fragment.format.underline);
        runStyle.setOverlined(fragment.format.overline);
        runStyle.setStriked(fragment.format.strikeOut);
        wd->geometry().text(at, n, xAxis, fragment.text, -1, true, &runStyle);
    }
    traits.setTrueColor(entityColor);
    return true;
}
