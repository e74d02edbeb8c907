#include "GsCamera.h"

#include <cmath>

namespace DrawingRuntime {

namespace {

bool finite(double value)
{
    return std::isfinite(value);
}

bool finite(const OdGePoint3d& p)
{
    return finite(p.x) && finite(p.y) && finite(p.z);
}

bool finite(const OdGeVector3d& v)
{
    return finite(v.x) && finite(v.y) && finite(v.z);
}

// Unit length or zero; never scaled by a length too small to divide by.
OdGeVector3d unit(const OdGeVector3d& v)
{
    const double length = v.length();
    if (!(length > 1e-300) || !finite(length))
        return OdGeVector3d();
    return OdGeVector3d(v.x / length, v.y / length, v.z / length);
}

// The part of `up` perpendicular to the unit vector `z`, unit length; when `up` runs
// along `z`, a perpendicular that keeps world y (or x) as far as it can.
OdGeVector3d perpendicularUp(const OdGeVector3d& up, const OdGeVector3d& z)
{
    OdGeVector3d y = unit(up - z * up.dotProduct(z));
    if (y.length() > 0.5 && std::fabs(unit(up).dotProduct(z)) < 1.0 - 1e-12)
        return y;
    for (const OdGeVector3d& axis : {OdGeVector3d(0.0, 1.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0), OdGeVector3d(1.0, 0.0, 0.0)}) {
        y = unit(axis - z * axis.dotProduct(z));
        if (y.length() > 0.5)
            return y;
    }
    return OdGeVector3d(0.0, 1.0, 0.0);
}

// A view's rectangle keeps its device pixels within this distance of the origin: far
// beyond any device (a viewport drawn that large is seen through the device's part
// of it all the same), and small enough that its sizes, the painter's integer
// rectangles and sums of them never overflow. A viewport of an extreme size on its
// sheet is clamped here, not wrapped.
constexpr double kPixelLimit = double(1L << 29);

double boundedPixel(double value)
{
    if (!(value > -kPixelLimit))
        return -kPixelLimit;
    return value < kPixelLimit ? value : kPixelLimit;
}

} // namespace

bool GsCamera::usableField(double size)
{
    return std::isfinite(size) && size > 1e-12 && size < 1e15;
}

double GsCamera::deviceWidth() const
{
    return double(m_deviceRect.m_max.x) - double(m_deviceRect.m_min.x);
}

double GsCamera::deviceHeight() const
{
    return double(m_deviceRect.m_max.y) - double(m_deviceRect.m_min.y);
}

double GsCamera::pixelWidth() const
{
    const double w = deviceWidth() * (m_upperRight.x - m_lowerLeft.x);
    // A device without a size yet behaves as one pixel, so that the matrices stay
    // invertible.
    return std::fabs(w) < 1e-9 ? 1.0 : w;
}

double GsCamera::pixelHeight() const
{
    const double h = deviceHeight() * (m_upperRight.y - m_lowerLeft.y);
    return std::fabs(h) < 1e-9 ? -1.0 : h;
}

double GsCamera::fieldWidth() const
{
    const double aspect = std::fabs(pixelWidth() / pixelHeight());
    return m_fieldWidth / m_fieldHeight < aspect ? m_fieldHeight * aspect : m_fieldWidth;
}

double GsCamera::fieldHeight() const
{
    const double aspect = std::fabs(pixelWidth() / pixelHeight());
    return m_fieldWidth / m_fieldHeight < aspect ? m_fieldHeight : m_fieldWidth / aspect;
}

double GsCamera::focalLength() const
{
    return fieldWidth() * m_lensLength / 36.0;
}

bool GsCamera::setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& up,
                       double fieldWidth, double fieldHeight, bool perspective)
{
    if (!finite(position) || !finite(target) || !finite(up) || !finite(fieldWidth) || !finite(fieldHeight))
        return false;
    if (!usableField(fieldWidth) || !usableField(fieldHeight))
        return false;
    OdGePoint3d newPosition = position;
    OdGeVector3d z = unit(position - target);
    if (z.length() < 0.5) {
        // No direction: look from the same side as before, at the same distance.
        const double distance = m_position.distanceTo(m_target);
        z = eyeZ();
        newPosition = target + z * (distance > 0.0 ? distance : 1.0);
    }
    m_position = newPosition;
    m_target = target;
    m_up = perpendicularUp(up, z);
    m_fieldWidth = fieldWidth;
    m_fieldHeight = fieldHeight;
    m_perspective = perspective;
    return true;
}

bool GsCamera::setLensLength(double lensLength)
{
    if (!finite(lensLength) || !(lensLength > 0.0))
        return false;
    m_lensLength = lensLength;
    return true;
}

bool GsCamera::zoom(double factor)
{
    if (!finite(factor) || !(factor > 0.0))
        return false;
    const double width = m_fieldWidth / factor;
    const double height = m_fieldHeight / factor;
    if (!usableField(width) || !usableField(height))
        return false;
    m_fieldWidth = width;
    m_fieldHeight = height;
    return true;
}

bool GsCamera::dolly(const OdGeVector3d& eyeVector)
{
    const OdGeVector3d world = eyeX() * eyeVector.x + eyeY() * eyeVector.y + eyeZ() * eyeVector.z;
    if (!finite(world) || !finite(m_position + world) || !finite(m_target + world))
        return false;
    m_position += world;
    m_target += world;
    return true;
}

bool GsCamera::setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight)
{
    // A view may lie far beyond its device (a viewport of a sheet zoomed far in), never
    // so far that its size in pixels, or a field grown to its aspect, overflows.
    constexpr double kFarthest = 1e100;
    const auto within = [](double value) { return std::fabs(value) <= kFarthest; };
    if (!within(lowerLeft.x) || !within(lowerLeft.y) || !within(upperRight.x) || !within(upperRight.y))
        return false;
    if (!(upperRight.x > lowerLeft.x) || !(upperRight.y > lowerLeft.y))
        return false;
    m_lowerLeft = lowerLeft;
    m_upperRight = upperRight;
    return true;
}

OdGsDCRect GsCamera::viewportRect() const
{
    const double dx = deviceWidth(), dy = deviceHeight();
    const auto pixel = [](double value) { return long(std::lround(boundedPixel(value))); };
    return OdGsDCRect(pixel(m_deviceRect.m_min.x + m_lowerLeft.x * dx), pixel(m_deviceRect.m_min.x + m_upperRight.x * dx),
                      pixel(m_deviceRect.m_min.y + m_lowerLeft.y * dy), pixel(m_deviceRect.m_min.y + m_upperRight.y * dy));
}

void GsCamera::viewportPixels(double& x0, double& y0, double& x1, double& y1) const
{
    const double dx = deviceWidth(), dy = deviceHeight();
    const double ax = boundedPixel(m_deviceRect.m_min.x + m_lowerLeft.x * dx);
    const double bx = boundedPixel(m_deviceRect.m_min.x + m_upperRight.x * dx);
    const double ay = boundedPixel(m_deviceRect.m_min.y + m_lowerLeft.y * dy);
    const double by = boundedPixel(m_deviceRect.m_min.y + m_upperRight.y * dy);
    x0 = std::min(ax, bx);
    x1 = std::max(ax, bx);
    y0 = std::min(ay, by);
    y1 = std::max(ay, by);
}

OdGeVector3d GsCamera::eyeZ() const
{
    const OdGeVector3d z = unit(m_position - m_target);
    return z.length() < 0.5 ? OdGeVector3d(0.0, 0.0, 1.0) : z;
}

OdGeVector3d GsCamera::eyeY() const
{
    return perpendicularUp(m_up, eyeZ());
}

OdGeVector3d GsCamera::eyeX() const
{
    return unit(eyeY().crossProduct(eyeZ()));
}

OdGeMatrix3d GsCamera::eyeToWorldMatrix() const
{
    OdGeMatrix3d m;
    m.setCoordSystem(m_target, eyeX(), eyeY(), eyeZ());
    return m;
}

OdGeMatrix3d GsCamera::viewingMatrix() const
{
    // The inverse of an orthonormal frame: the transposed axes, then the origin.
    const OdGeVector3d x = eyeX(), y = eyeY(), z = eyeZ();
    OdGeMatrix3d m;
    const OdGeVector3d axes[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        m.entry[row][0] = axes[row].x;
        m.entry[row][1] = axes[row].y;
        m.entry[row][2] = axes[row].z;
        m.entry[row][3] = -axes[row].dotProduct(m_target.asVector());
    }
    return m;
}

OdGeMatrix3d GsCamera::projectionMatrix() const
{
    OdGeMatrix3d m;
    m.entry[0][0] = 2.0 / fieldWidth();
    m.entry[1][1] = 2.0 / fieldHeight();
    if (m_perspective)
        m.entry[3][2] = -1.0 / focalLength();
    return m;
}

OdGeMatrix3d GsCamera::screenMatrix() const
{
    const double dx = deviceWidth(), dy = deviceHeight();
    const double x0 = m_deviceRect.m_min.x + m_lowerLeft.x * dx;
    const double y0 = m_deviceRect.m_min.y + m_lowerLeft.y * dy;
    const double w = pixelWidth(), h = pixelHeight();
    OdGeMatrix3d m;
    m.entry[0][0] = w / 2.0;
    m.entry[0][3] = x0 + w / 2.0;
    m.entry[1][1] = h / 2.0;
    m.entry[1][3] = y0 + h / 2.0;
    return m;
}

OdGeMatrix3d GsCamera::worldToDeviceMatrix() const
{
    return screenMatrix() * projectionMatrix() * viewingMatrix();
}

double GsCamera::pixelsPerUnit(const OdGePoint3d& worldPoint) const
{
    const double parallel = std::fabs(pixelWidth()) / fieldWidth();
    if (!m_perspective)
        return parallel;
    const double eyeZValue = (worldPoint - m_target).dotProduct(eyeZ());
    const double f = focalLength();
    const double w = 1.0 - eyeZValue / f;
    return w > 1e-12 ? parallel / w : parallel;
}

} // namespace DrawingRuntime
