#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ZNavigationBar;

// The 26-pixel toolbar above the file list: up, the breadcrumb, refresh, the tree toggle
// and the list/icon mode pair. It wires only its tree button; the explorer takes the
// others through the accessors. The buttons' pictures come from the style sheet by
// object name.
class ZFileViewBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZFileViewBar(QWidget* parent = nullptr);
    ~ZFileViewBar() override;

    QPushButton* upwardButton() const { return mUpwardButton; }
    ZNavigationBar* navigationBar() const { return mNavigationBar; }
    QPushButton* refreshButton() const { return mRefreshButton; }
    QPushButton* directoryTreeButton() const { return mDirectoryTreeButton; }
    QPushButton* listModeButton() const { return mListModeButton; }
    QPushButton* iconModeButton() const { return mIconModeButton; }

public slots:
    // Also called by the explorer to force the state; keeps the tool tip in step.
    void slotDirectoryTreeButtonToggled(bool checked);

private:
    QPushButton* createButton(const char* objectName, const QString& toolTip);

    QPushButton* mUpwardButton = nullptr;
    ZNavigationBar* mNavigationBar = nullptr;
    QPushButton* mRefreshButton = nullptr;
    QPushButton* mDirectoryTreeButton = nullptr;
    QPushButton* mListModeButton = nullptr;
    QPushButton* mIconModeButton = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
