#pragma once

// Which graphics view shows which database viewport (a viewport table record or a
// viewport entity) while a layout is set up on a device. Views unlink themselves when
// they go.

class OdGsView;
class OdDbStub;

namespace DrawingRuntime {

void linkViewportView(OdDbStub* viewport, OdGsView* view);
OdGsView* linkedViewportView(OdDbStub* viewport);
void unlinkViewportViews(OdGsView* view);

} // namespace DrawingRuntime
