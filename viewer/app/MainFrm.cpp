#include "MainFrm.h"

#include "dialogs/StringTable.h"

CMainFrame::CMainFrame(QWidget* parent) : Frame::MainFrameBase(parent)
{
    setFrameTitle(Frame::StringTable::text(Frame::StringTable::ApplicationName));
    setAcceptFiles(true);
}

void CMainFrame::FillLayoutTabs(int, const OdDbObjectIdArray&) {}
