/*
 * Test doubles for the frame layer: a document, a view, a main frame and an application subclass.
 * Each overrides hooks to append what reached it to public lists or counters, and returns results
 * a test sets beforehand. Tests drive the frame layer and then read those lists. They set the
 * public flags (openResult, allowFrameClose, allowClose, startResult, endResult) to script
 * refusals and failures. The view's destroy count is a process-wide static, so a test resets it
 * before the step it measures.
 */
#pragma once

// Small document, view and frame classes on the frame layer that record what reaches them.

#include "ChildFrameBase.h"
#include "DocumentBase.h"
#include "FrameApplication.h"
#include "MainFrameBase.h"
#include "ViewBase.h"

#include <QPainter>
#include <QStringList>

#include <functional>

namespace FrameTest {

class RecordingDocument : public Frame::DocumentBase
{
    Q_OBJECT
public:
    // Scripted result of the open step. failedOpenLeavesNothing sets it false for its "fail" row.
    bool openResult = true;
    // Runs inside the open step, where a real document may show messages and run loops.
    std::function<void(RecordingDocument&)> duringOpen;
    // When false, canCloseFrame refuses before the base class is asked, so the child frame stays
    // open.
    bool allowFrameClose = true;
    QStringList steps;

    bool onNewDocument() override
    {
        steps << QStringLiteral("new");
        return DocumentBase::onNewDocument();
    }
    bool onOpenDocument(const QString& path) override
    {
        steps << QStringLiteral("open ") + path;
        if (duringOpen)
            duringOpen(*this);
        // With openResult false, the && skips the base open entirely. Only the recorded step shows
        // that an open was attempted.
        return openResult && DocumentBase::onOpenDocument(path);
    }
    bool canCloseFrame(Frame::ChildFrameBase* frame) override
    {
        // Recorded even when the close is then refused, so a test can tell the document was asked.
        steps << QStringLiteral("can close");
        return allowFrameClose && DocumentBase::canCloseFrame(frame);
    }
};

class RecordingView : public Frame::ViewBase
{
    Q_OBJECT
public:
    QStringList events;
    // Counts onInitialUpdate calls. Tests expect one per view, and no second one when an already
    // open file is opened again.
    int initialUpdates = 0;
    QList<QSize> sizes;
    QList<int> updates;

    void onUpdate(Frame::ViewBase* sender, int hint) override
    {
        updates << hint;
        ViewBase::onUpdate(sender, hint);
    }
    // Per-view count, readable only while the view lives; the static destroyCount below survives
    // it.
    int destroys = 0;
    // Shared by every view: destroy steps run while the view goes, so the test keeps the count.
    static int& destroyCount()
    {
        // Function-local static that lives for the whole process. Tests set it to 0 before the
        // close or failed open they measure.
        static int count = 0;
        return count;
    }

protected:
    void onInitialUpdate() override { ++initialUpdates; }
    void onSize(int width, int height) override { sizes << QSize(width, height); }
    void onDestroy() override
    {
        ++destroys;
        ++destroyCount();
    }
    void onPaint(QPainter& painter) override
    {
        painter.setPen(Qt::darkGray);
        // With no document attached the view draws an empty string instead of a title.
        painter.drawText(rect(), Qt::AlignCenter, document() ? document()->title() : QString());
    }
    void onLButtonDown(int flags, const QPoint& p) override { record("LDown", flags, p); }
    void onLButtonUp(int flags, const QPoint& p) override { record("LUp", flags, p); }
    void onRButtonDown(int flags, const QPoint& p) override { record("RDown", flags, p); }
    void onMButtonDown(int flags, const QPoint& p) override { record("MDown", flags, p); }
    void onMouseMove(int flags, const QPoint& p) override { record("Move", flags, p); }
    bool onMouseWheel(int flags, int delta, const QPoint& p) override
    {
        events << QStringLiteral("Wheel %1 %2 %3,%4").arg(flags).arg(delta).arg(p.x()).arg(p.y());
        return true;
    }
    void onChar(int code, int repeat, int flags) override
    {
        Q_UNUSED(flags)
        events << QStringLiteral("Char %1 %2").arg(code).arg(repeat);
    }

private:
    void record(const char* what, int flags, const QPoint& p)
    {
        // Produces entries such as "LDown 1 30,40": handler name, flags value, then x and y.
        events << QStringLiteral("%1 %2 %3,%4").arg(QLatin1String(what)).arg(flags).arg(p.x()).arg(p.y());
    }
};

class RecordingFrame : public Frame::MainFrameBase
{
    Q_OBJECT
public:
    QStringList categories;
    bool allowClose = true;

protected:
    void onRibbonCategoryChanged(const QString& name) override { categories << name; }
    // Returning false keeps the main frame, and the documents in it, open (see
    // closingFrameClosesDocuments).
    bool canClose() override { return allowClose; }
};

// The application object of the tests: its start and end steps are scripted.
class ScriptedApplication : public Frame::FrameApplication
{
    Q_OBJECT
public:
    using FrameApplication::FrameApplication;

    bool startResult = true;
    int endResult = 0;
    QStringList steps;

protected:
    bool initInstance() override
    {
        steps << QStringLiteral("start");
        return startResult;
    }
    int exitInstance() override
    {
        // Records whether a main frame still existed when the end step ran.
        // runOrdersStartLoopAndEnd expects plain "end", so the frame must already be gone.
        steps << (mainFrame() ? QStringLiteral("end with frame") : QStringLiteral("end"));
        return endResult;
    }
};

} // namespace FrameTest
