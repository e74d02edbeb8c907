#pragma once

#include "ChildFrameBase.h"

// The frame of one drawing's view in the main frame's tabs.
class CChildFrame : public Frame::ChildFrameBase
{
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr) : Frame::ChildFrameBase(parent) {}
};
