#pragma once

#include <QDialog>

class QLabel;

namespace Brevik {
namespace Pav {
namespace TRVStudio {
class ACloudWorld;
class ZWidget;
}
namespace TRVDesktop {

// The first-run layer over the main window: a dimmed, frameless dialog of the window's size
// with a white box that shows the personal workspace the user has and invites them to
// create a free project workspace on the web.
class ATutorDialog : public QDialog
{
    Q_OBJECT
public:
    // The world is not owned and may be null: then the project picture only closes.
    explicit ATutorDialog(TRVStudio::ACloudWorld* world, QWidget* parent = nullptr);
    ~ATutorDialog() override;

    // Runs the tutorial modally over parent, at parent's size (at most the dialog's own).
    static void showTutorial(TRVStudio::ACloudWorld* world, QWidget* parent);

    // The web page that creates a project workspace.
    static QString createWorkspaceUrl();

private slots:
    void slotCreateWorkspace();
    void slotCreateWorkspaceEntered();
    void slotCreateWorkspaceLeaved();

private:
    void setupForm();
    void setCreateHighlighted(bool highlighted);

    TRVStudio::ACloudWorld* mWorld = nullptr;
    TRVStudio::ZWidget* mWsProjectIcon = nullptr;
    QWidget* mWsCreateIcon = nullptr;
    QLabel* mWsCreateLabel = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
