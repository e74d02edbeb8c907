#pragma once

#include "OdEdInputTracker.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "ViewBase.h"

// The view of a drawing document. The document asks it for prompts' answers, hides
// its prompt and has it redraw after a command.
class CSketvonView : public Frame::ViewBase
{
    Q_OBJECT
public:
    explicit CSketvonView(QWidget* parent = nullptr) : Frame::ViewBase(parent) {}

    // Without a command line of its own the view cancels every prompt (OdEdCancel).
    virtual OdString getString(const OdString& prompt, int options, OdEdStringTracker* tracker);
    virtual OdGePoint3d getPoint(const OdString& prompt, int options, OdEdPointTracker* tracker);
    virtual void ShowPrompt(bool show);
    virtual void Refresh();
};
