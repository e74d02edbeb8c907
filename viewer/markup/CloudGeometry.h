#pragma once

// Revision-cloud outlines: scallops laid along a box or the ellipse inscribed in it,
// each a quadratic Bezier curve drawn as ten straight segments of a polyline.

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

#include <vector>

class OdDbPolyline;

struct CloudArc {
    OdGePoint2d start;
    OdGePoint2d end;
    OdGePoint2d apex; // the control point of the curve
};

// Scallops along one side of a rectangular cloud at most; a very thin box would
// otherwise ask for hundreds of thousands on each long side.
constexpr int kMaxCloudArcsPerSide = 500;

std::vector<CloudArc> layoutRectCloudArcs(const std::vector<OdGePoint2d>& corners, double alpha);
std::vector<CloudArc> layoutEllipseCloudArcs(const std::vector<OdGePoint2d>& corners, double alpha);
OdGePoint2d cloudArcApex(const OdGePoint2d& from, const OdGePoint2d& to);
std::vector<OdGePoint2d> sampleBezier(const OdGePoint2d* points, int count, float step);
OdGePoint2d bezierPointAt(float t, const OdGePoint2d* points, int count);
int binomialCoefficient(int n, int k);

// The four corners (min,min), (max,min), (max,max), (min,max) of the box of two points.
std::vector<OdGePoint2d> cloudBoxCorners(const OdGePoint3d& first, const OdGePoint3d& second);

// Both leave the polyline (and the layout, when given) as they were for a box without
// width or height. The layout receives the scallops the outline was made from.
void setRectCloudGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline,
                          std::vector<CloudArc>* layout = nullptr);
void setEllipseCloudGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline,
                             double width = -1.0, std::vector<CloudArc>* layout = nullptr);
