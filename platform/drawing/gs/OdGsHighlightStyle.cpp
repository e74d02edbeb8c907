#include "OdGsHighlightStyle.h"

#include <QVector>

QPen odgsHighlightPen(const QPen& normal)
{
    QPen pen(normal);
    // Dash lengths count in pen widths; a thin pen still shows dashes of a few pixels.
    pen.setStyle(Qt::CustomDashLine);
    pen.setDashPattern(QVector<qreal>{4.0, 3.0});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QBrush odgsHighlightBrush(const QBrush& normal)
{
    if (normal.style() == Qt::NoBrush)
        return normal;
    QBrush brush(normal.color(), Qt::Dense4Pattern);
    brush.setTransform(normal.transform());
    return brush;
}
