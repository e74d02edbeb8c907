#pragma once

#include "MainFrameBase.h"
#include "OdDbObjectId.h"

// The viewer's main frame: documents in tabs; drawings dropped on it open.
class CMainFrame : public Frame::MainFrameBase
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    // The layout tabs of the launch drawing; the output pane that shows them comes
    // with the frame's panes.
    void FillLayoutTabs(int count, const OdDbObjectIdArray& layoutIds);
};
