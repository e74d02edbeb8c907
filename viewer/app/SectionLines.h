#pragma once

// Command 32860: one line per calculation-edge segment of every stretch's section,
// 1000 above the stretch, each end moved to where it comes closest to the matching
// line of the stretch that meets it there, so that the lines of a run join up.

#include "OdDbDatabase.h"
#include "OdGePoint3d.h"

namespace SectionLines {

// Where two segments' lines come closest. classA and classB: -1 when the lines are
// farther apart than the tolerance (closest is then left alone), else where the
// closest point lies on its segment: 1 at its first point, 2 at its second, 3 between
// them, 0 outside.
void ClosestApproach(const OdGePoint3d& a0, const OdGePoint3d& a1, const OdGePoint3d& b0, const OdGePoint3d& b1,
                     double tolerance, OdGePoint3d& closest, int& classA, int& classB);

// Draws the lines into the model space; the current layer ends as "section-other".
void run(OdDbDatabase* database);

} // namespace SectionLines
