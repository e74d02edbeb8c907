/*
 * Registers the snap-info point tracker's run-time class as a kind of point tracker.
 */
#include "OdEdPointTrackerWithSnapInfo.h"

DRX_DEFINE_ABSTRACT(OdEdPointTrackerWithSnapInfo, OdEdPointTracker)
