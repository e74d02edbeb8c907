#pragma once

#include <QDockWidget>

namespace Frame {

// A docking pane of the main frame: a QDockWidget with the pane's id, caption and icon.
class DockPane : public QDockWidget
{
    Q_OBJECT
public:
    DockPane(int id, const QString& caption, QWidget* parent = nullptr);

    int paneId() const { return m_id; }

    // The pane's content; the pane owns it.
    void setContent(QWidget* content) { setWidget(content); }
    // With the gripper off the pane shows no caption bar.
    void setGripper(bool on);
    bool hasGripper() const { return m_gripper; }

private:
    int m_id;
    bool m_gripper = true;
};

} // namespace Frame
