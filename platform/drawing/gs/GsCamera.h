#pragma once

// A view's camera and where it lands on its device: the matrices that take world
// points to eye coordinates, to normalised device coordinates and to pixels.
//
// - viewing: world to eye. Origin at the target, z toward the camera, y along the
//   up vector (made perpendicular to the direction), x = y x z.
// - projection: eye to normalised coordinates, -1..1 across the field. Parallel:
//   x / (w/2), y / (h/2), z kept. Perspective: the same at the target plane, with the
//   camera at the focal distance w * lens / 36 (a 36 mm frame) in front of it.
// - screen: normalised coordinates to the pixels of the view's rectangle; y follows
//   the rectangle from its bottom to its top, so on a window it grows downward.
//
// Pixels stay square: the field grows in one direction to the aspect of the
// rectangle. Nothing here lets a zero, infinite or NaN value into a matrix: calls
// with such values leave the camera as it was.

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGsDCRect.h"

namespace DrawingRuntime {

class GsCamera {
public:
    GsCamera() = default;

    const OdGePoint3d& position() const { return m_position; }
    const OdGePoint3d& target() const { return m_target; }
    const OdGeVector3d& upVector() const { return m_up; }
    // The field as set (before it grows to the aspect of the view's rectangle).
    double requestedFieldWidth() const { return m_fieldWidth; }
    double requestedFieldHeight() const { return m_fieldHeight; }
    // The field shown: the requested one grown to the pixel aspect.
    double fieldWidth() const;
    double fieldHeight() const;
    bool isPerspective() const { return m_perspective; }
    double lensLength() const { return m_lensLength; }
    // Eye distance of the perspective camera from the target plane.
    double focalLength() const;

    // False, and nothing changed, for a degenerate or non-finite camera. A zero
    // direction keeps the previous one; an up vector along the direction is replaced
    // by the nearest perpendicular one.
    bool setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& up, double fieldWidth,
                 double fieldHeight, bool perspective);
    bool setLensLength(double lensLength);
    // Divides the field by factor (> 0 and finite).
    bool zoom(double factor);
    // Moves position and target by an eye-coordinate vector.
    bool dolly(const OdGeVector3d& eyeVector);

    // The device rectangle as onSize gave it (bottom-left to top-right) and the part
    // of it the view takes, in 0..1 with y up.
    void setDeviceRect(const OdGsDCRect& rect) { m_deviceRect = rect; }
    const OdGsDCRect& deviceRect() const { return m_deviceRect; }
    // Its signed extent, taken in doubles: corners at opposite ends of the range have
    // no difference in long.
    double deviceWidth() const;
    double deviceHeight() const;
    bool setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight);
    const OdGePoint2d& viewportLowerLeft() const { return m_lowerLeft; }
    const OdGePoint2d& viewportUpperRight() const { return m_upperRight; }
    // The view's rectangle in pixels, bottom-left to top-right like the device's.
    // Both forms stay within 2^29 pixels of the origin (the matrices do not: what
    // the device shows of a larger view is drawn as it is).
    OdGsDCRect viewportRect() const;
    // Fractional pixel bounds of the view (x0 <= x1 and y0 <= y1 on the device).
    void viewportPixels(double& x0, double& y0, double& x1, double& y1) const;

    // The direction from the target toward the camera, unit length.
    OdGeVector3d eyeZ() const;
    OdGeVector3d eyeY() const;
    OdGeVector3d eyeX() const;

    OdGeMatrix3d viewingMatrix() const;
    OdGeMatrix3d projectionMatrix() const;
    OdGeMatrix3d screenMatrix() const;
    OdGeMatrix3d worldToDeviceMatrix() const;
    OdGeMatrix3d eyeToWorldMatrix() const;

    // Pixels per drawing unit at a point (x and y alike: pixels are square).
    double pixelsPerUnit(const OdGePoint3d& worldPoint) const;

    // A field the matrices can divide by and multiply with without overflowing; a
    // camera takes no other.
    static bool usableField(double size);

private:
    // Signed pixel extent of the view's rectangle.
    double pixelWidth() const;
    double pixelHeight() const;

    OdGePoint3d m_position{0.0, 0.0, 1.0};
    OdGePoint3d m_target{0.0, 0.0, 0.0};
    OdGeVector3d m_up{0.0, 1.0, 0.0};
    double m_fieldWidth = 1.0;
    double m_fieldHeight = 1.0;
    double m_lensLength = 50.0;
    bool m_perspective = false;
    OdGsDCRect m_deviceRect;
    OdGePoint2d m_lowerLeft{0.0, 0.0};
    OdGePoint2d m_upperRight{1.0, 1.0};
};

} // namespace DrawingRuntime
