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

#include <algorithm>
#include <cmath>

namespace {

// The style's font files; size, width and slant are the caller's.
OdGiTextStyle textStyleOf(const OdDbObjectId& styleId)
{
    // If the id does not open to a text style record, a default-constructed style is returned.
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
    // Without a draw context, an empty family is returned.
    return wd->context() ? wd->context()->textFontFamily().toQString() : QString();
}

double fallbackHeight(const OdDbObject* object, const OdGiTextStyle& style)
{
    // The height comes from the style's fixed size if it is positive, then the database's TEXTSIZE
    // if positive, and otherwise 2.5.
    if (style.textSize() > 0)
        return style.textSize();
    const OdDbDatabase* db = object->database();
    return db && db->getTEXTSIZE() > 0 ? db->getTEXTSIZE() : 2.5;
}

// Below the baseline, as a share of the cap height: where the bottom alignment sits.
constexpr double kDescent = 1.0 / 3.0;

} // namespace

namespace {

// Where a single-line text is drawn: the left end of its baseline, its direction,
// normal, height and width factor, the style to draw with and the drawn length.
struct TextPlacement {
    OdGiTextStyle style;
    OdGePoint3d origin;
    OdGeVector3d normal;
    OdGeVector3d direction;
    double height = 0.0;
    double width = 1.0;
    // The drawn length along the baseline is capWidth × height × width factor.
    double length = 0.0;
};

TextPlacement placeText(const OdDbText& text, const OdString& string, const QString& configured)
{
    TextPlacement p;
    p.style = textStyleOf(text.textStyle());
    // A zero or negative height or width factor is replaced by the fallback height or 1.
    double h = text.height() > 0 ? text.height() : fallbackHeight(&text, p.style);
    double width = text.widthFactor() > 0 ? text.widthFactor() : 1.0;
    p.style.setObliquingAngle(text.oblique());
    p.style.setBackward(text.isMirroredInX());
    p.style.setUpsideDown(text.isMirroredInY());

    const OdGeVector3d n = text.normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : text.normal().normal();
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(n);
    // The rotation is an angle within the text's plane, mapped into world coordinates by the plane
    // matrix.
    OdGeVector3d direction = plane * OdGeVector3d(std::cos(text.rotation()), std::sin(text.rotation()), 0.0);
    const QString family = odgiFontFamily(p.style, configured);
    QString shown;
    // Control codes are decoded first, so the advance measures only the characters actually shown.
    for (const OdGiTextPiece& piece : odgiDecodeTextCodes(string.toQString(), family))
        shown += piece.text;
    const double capWidth = odgiTextAdvance(shown, family); // in cap heights, width factor 1

    OdGePoint3d origin = text.position();
    const OdDb::TextHorzMode horizontal = text.horizontalMode();
    const OdDb::TextVertMode vertical = text.verticalMode();
    // For a span of 10 and capWidth 4: aligned with width 1 gives height 2.5, and fit with height
    // 2 gives width factor 1.25. A zero span or zero advance leaves the rotation direction and the
    // position as they are.
    if (horizontal == OdDb::kTextAlign || horizontal == OdDb::kTextFit) {
        // Between the two points: aligned keeps the proportions, fit keeps the height.
        const OdGeVector3d span = text.alignmentPoint() - text.position();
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
        // For example, right/top at height 2 with a text width of 8 gives dx = −8 and dy = −2.
        // Bottom moves the origin up by h/3, and middle moves it down by h/2.
        if (horizontal == OdDb::kTextMid && vertical == OdDb::kTextBase)
            dy = -h / 2;
        else if (vertical == OdDb::kTextBottom)
            dy = h * kDescent;
        else if (vertical == OdDb::kTextVertMid)
            dy = -h / 2;
        else if (vertical == OdDb::kTextTop)
            dy = -h;
        const OdGeVector3d up = n.crossProduct(direction);
        // Mirroring flips the offsets so they follow the reversed drawing direction.
        const double sx = text.isMirroredInX() ? -1.0 : 1.0, sy = text.isMirroredInY() ? -1.0 : 1.0;
        origin = text.alignmentPoint() + direction * (dx * sx) + up * (dy * sy);
    }
    p.style.setTextSize(h);
    p.style.setXScale(width);
    p.origin = origin;
    p.normal = n;
    p.direction = direction;
    p.height = h;
    p.width = width;
    p.length = capWidth * h * width;
    return p;
}

} // namespace

void OdDbText::drawString(OdGiWorldDraw* wd, const OdString& string) const
{
    assertReadEnabled();
    // An empty string draws nothing.
    if (string.isEmpty())
        return;
    const TextPlacement p = placeText(*this, string, configuredFamily(wd));
    wd->geometry().text(p.origin, p.normal, p.direction, string, -1, false, &p.style);
}

void OdDbText::adjustAlignment(OdDbDatabase*, bool)
{
    assertWriteEnabled();
    const OdDb::TextHorzMode horizontal = horizontalMode();
    // Default-aligned, aligned and fit texts keep their stored position, so nothing is recomputed.
    if (isDefaultAlignment() || horizontal == OdDb::kTextAlign || horizontal == OdDb::kTextFit)
        return;
    // The text is measured with no configured font family, so the style's own family decides the
    // advance.
    const TextPlacement p = placeText(*this, textString(), QString());
    // A mirrored text is drawn from its origin backwards or downwards; its position
    // stays the origin it is drawn from.
    setPosition(p.origin);
}

OdResult OdDbText::getBoundingPoints(OdGePoint3dArray& points) const
{
    assertReadEnabled();
    const TextPlacement p = placeText(*this, textString(), QString());
    // Mirroring reverses the along and up vectors so that the box covers the side the text is
    // drawn on.
    const OdGeVector3d along = p.direction * (p.length * (isMirroredInX() ? -1.0 : 1.0));
    const OdGeVector3d up = p.normal.crossProduct(p.direction) * (p.height * (isMirroredInY() ? -1.0 : 1.0));
    // The corners are appended in this order: top-left, top-right, bottom-left, bottom-right of
    // the unmirrored frame.
    points.clear();
    points.append(p.origin + up);
    points.append(p.origin + up + along);
    points.append(p.origin);
    points.append(p.origin + along);
    return eOk;
}

bool OdDbText::subWorldDraw(OdGiWorldDraw* wd) const
{
    drawString(wd, textString());
    return true;
}

bool OdDbAttribute::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // An invisible attribute draws nothing but still reports success.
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
    // A width that is zero, negative or not finite is passed as 0.
    parameters.referenceWidth = width() > 0 && std::isfinite(width()) ? width() : 0.0;
    parameters.attachment = attachment();
    parameters.lineSpacingFactor = lineSpacingFactor();
    const std::vector<MTextFragment> fragments = layoutMText(parameters, measureMTextRun);

    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    // The direction is projected into the plane. A direction parallel to the normal falls back to
    // the plane's own X axis.
    OdGeVector3d xAxis = direction() - n * n.dotProduct(direction());
    if (xAxis.isZeroLength())
        xAxis = OdGeMatrix3d::planeToWorld(n).getCsXAxis();
    xAxis.normalize();
    const OdGeVector3d yAxis = n.crossProduct(xAxis);
    const OdGePoint3d origin = location();

    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    // Runs may carry their own colour. The entity colour is saved here and restored after the
    // loop.
    const OdCmColor entityColor = traits.trueColor();
    for (const MTextFragment& fragment : fragments) {
        traits.setTrueColor(fragment.format.color ? *fragment.format.color : entityColor);
        const OdGePoint3d at = origin + xAxis * fragment.x + yAxis * fragment.y;
        // A fragment without text is a drawn line from (x, y) to (x2, y2).
        if (fragment.text.isEmpty()) {
            const OdGePoint3d line[2] = {at, origin + xAxis * fragment.x2 + yAxis * fragment.y2};
            wd->geometry().polyline(2, line, nullptr, -1);
            continue;
        }
        OdGiTextStyle runStyle;
        runStyle.setFont(fragment.format.family, fragment.format.bold, fragment.format.italic);
        runStyle.setTextSize(fragment.format.height);
        // Tracking is folded into the horizontal scale.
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

OdResult OdDbMText::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    const OdString text = contents();
    // Empty contents yield eNotApplicable and leave entitySet untouched.
    if (text.isEmpty())
        return eNotApplicable;
    const OdGiTextStyle style = textStyleOf(textStyle());
    MTextParameters parameters;
    parameters.contents = text.toQString();
    // The layout is measured with no configured font family, unlike subWorldDraw.
    parameters.base.family = odgiFontFamily(style, QString());
    parameters.base.height = textHeight() > 0 ? textHeight() : fallbackHeight(this, style);
    parameters.base.widthFactor = style.xScale() > 0 ? style.xScale() : 1.0;
    parameters.base.oblique = style.obliquingAngle();
    parameters.referenceWidth = width() > 0 && std::isfinite(width()) ? width() : 0.0;
    parameters.attachment = attachment();
    parameters.lineSpacingFactor = lineSpacingFactor();
    const std::vector<MTextFragment> fragments = layoutMText(parameters, measureMTextRun);

    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    OdGeVector3d xAxis = direction() - n * n.dotProduct(direction());
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(n);
    if (xAxis.isZeroLength())
        xAxis = plane.getCsXAxis();
    xAxis.normalize();
    const OdGeVector3d yAxis = n.crossProduct(xAxis);
    // This is the X axis's angle measured in the plane's own axes. That is the form placeText
    // turns back into a direction.
    const double rotation = std::atan2(xAxis.dotProduct(plane.getCsYAxis()), xAxis.dotProduct(plane.getCsXAxis()));

    // One text for each line as laid out: the runs of one baseline joined, in the
    // look of its first run. Fraction bars and other drawn lines are left out.
    std::vector<std::vector<const MTextFragment*>> lines;
    for (const MTextFragment& fragment : fragments) {
        if (fragment.text.isEmpty())
            continue;
        // Fragments are grouped by baseline y, with a tolerance of 1e-9 × max(1, base height), so
        // a height of 2.5 gives 2.5e-9. The first fragment of each group is the key.
        auto line = std::find_if(lines.begin(), lines.end(), [&](const std::vector<const MTextFragment*>& l) {
            return std::fabs(l.front()->y - fragment.y) <= 1e-9 * std::max(1.0, parameters.base.height);
        });
        if (line == lines.end())
            lines.push_back({&fragment});
        else
            line->push_back(&fragment);
    }
    for (std::vector<const MTextFragment*>& line : lines) {
        // A stable sort keeps runs with equal x in layout order.
        std::stable_sort(line.begin(), line.end(), [](const MTextFragment* a, const MTextFragment* b) { return a->x < b->x; });
        QString joined;
        for (const MTextFragment* fragment : line)
            joined += fragment->text;
        const MTextFragment& first = *line.front();
        OdDbTextPtr part = OdDbText::createObject();
        part->setPropertiesFrom(this);
        part->setNormal(n);
        // The part is default-aligned, so its position is the left end of the first run's
        // baseline.
        part->setPosition(location() + xAxis * first.x + yAxis * first.y);
        part->setRotation(rotation);
        part->setHeight(first.format.height);
        part->setWidthFactor(first.format.widthFactor);
        part->setOblique(first.format.oblique);
        part->setTextStyle(textStyle());
        part->setTextString(OdString(joined));
        // The new text is only appended to entitySet here and is not added to any database.
        entitySet.append(OdRxObjectPtr(part.get()));
    }
    return eOk;
}
