/*
 * Keeps a table from each styled class's unqualified name to a function that builds a fresh
 * instance of it; makeStudioWidget looks a name up in that table, and the contract test uses both
 * the lookup and the table itself. Most rows default-construct their class through plain<T>, and
 * others pass null parents and collaborators. The file explorer and the document panel first need
 * a signed-out ACloudWorld: its data location is pointed at a temporary folder, the default style
 * is turned off only while the world is made, and the world is then parented to the page.
 */
#include "StudioFactories.h"

#include "TRVStudio.h"

#include "ACloudWorld.h"
#include "Dialogs/AProgressDialog.h"
#include "Dialogs/AWarningDialog.h"
#include "Explorer/AFileExplorer.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Panel/ADocumentPanel.h"
#include "Share/AShareExplorer.h"
#include "Share/AShareSettingDialog.h"
#include "Share/ZShareDetailView.h"
#include "Transfer/AFileTransferStatusBar.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFavoriteViews.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZMenu.h"
#include "Widgets/ZSysButtons.h"
#include "Workspace/ZWorkspaceContainer.h"
#include "Workspace/ZWorkspaceListView.h"

#include <QTemporaryDir>

namespace Studio = Brevik::Pav::TRVStudio;

namespace StudioTest {

namespace {

// Gives a maker that builds a new default-constructed T on each call, so T must be
// default-constructible and derive from QWidget.
template <typename T>
WidgetMaker plain()
{
    return [] { return std::unique_ptr<QWidget>(new T()); };
}

// The all-files page needs a signed-out world; the page owns it, and its store goes to a
// folder of this run.
std::unique_ptr<QWidget> makeFileExplorer()
{
    // A static folder, so it lasts until the program ends and outlives every page made here. Its
    // location is set before the world is constructed.
    static QTemporaryDir store;
    Studio::ACloudWorld::setDataLocation(store.path());
    // The default-style setting is saved, turned off only while the world is constructed, and then
    // put back, so later makers and tests see the setting as it was.
    const bool styled = Studio::ACloudWorld::isDefaultStyleEnabled();
    Studio::ACloudWorld::setDefaultStyleEnabled(false);
    auto* world = new Studio::ACloudWorld;
    Studio::ACloudWorld::setDefaultStyleEnabled(styled);
    auto page = std::make_unique<Studio::AFileExplorer>(world, nullptr, nullptr);
    // The world is created without a parent and handed to the page afterwards, so that Qt's
    // parent-child ownership deletes it with the page.
    world->setParent(page.get());
    return page;
}

// The document panel on a signed-out world of its own, like the all-files page.
std::unique_ptr<QWidget> makeDocumentPanel()
{
    // This folder is separate from the file explorer's. Each call sets the world's data location
    // again, so whichever of the two makers ran last decides it.
    static QTemporaryDir store;
    Studio::ACloudWorld::setDataLocation(store.path());
    const bool styled = Studio::ACloudWorld::isDefaultStyleEnabled();
    Studio::ACloudWorld::setDefaultStyleEnabled(false);
    auto* world = new Studio::ACloudWorld;
    Studio::ACloudWorld::setDefaultStyleEnabled(styled);
    auto panel = std::make_unique<Studio::ADocumentPanel>(world, nullptr, nullptr);
    world->setParent(panel.get());
    return panel;
}

} // namespace

// The table is a function-local static, built on the first call and then shared. Its order is the
// lookup order, so if a name appeared twice, makeStudioWidget would always return the first row's
// class.
const std::vector<StudioFactory>& studioFactories()
{
    // One row per styled class: {"<Class>", maker}.
    static const std::vector<StudioFactory> table = {
        {QStringLiteral("ZSysCloseButton"), plain<Studio::ZSysCloseButton>()},
        {QStringLiteral("ZSysMinimizeButton"), plain<Studio::ZSysMinimizeButton>()},
        {QStringLiteral("ZSysNormalMaximizeButton"), plain<Studio::ZSysNormalMaximizeButton>()},
        {QStringLiteral("ZSysSettingButton"), plain<Studio::ZSysSettingButton>()},
        {QStringLiteral("ZSysUserButton"), plain<Studio::ZSysUserButton>()},
        {QStringLiteral("ZButton"), plain<Studio::ZButton>()},
        {QStringLiteral("ZHighlightButton"), plain<Studio::ZHighlightButton>()},
        {QStringLiteral("ZCheckBox"), plain<Studio::ZCheckBox>()},
        {QStringLiteral("ZMenu"), plain<Studio::ZMenu>()},
        {QStringLiteral("AWarningDialog"),
         [] { return std::unique_ptr<QWidget>(new Studio::AWarningDialog(QString(), QStringLiteral("内容"), nullptr)); }},
        {QStringLiteral("AProgressDialog"),
         [] { return std::unique_ptr<QWidget>(new Studio::AProgressDialog(QString(), nullptr)); }},
        {QStringLiteral("AFileTransferStatusBar"),
         [] { return std::unique_ptr<QWidget>(new Studio::AFileTransferStatusBar(nullptr, nullptr)); }},
        {QStringLiteral("ZWorkspaceContainer"), plain<Studio::ZWorkspaceContainer>()},
        {QStringLiteral("ZWorkspaceListView"), plain<Studio::ZWorkspaceListView>()},
        {QStringLiteral("ZFileDetailView"), plain<Studio::ZFileDetailView>()},
        {QStringLiteral("ZFileListView"), plain<Studio::ZFileListView>()},
        {QStringLiteral("ZDirectoryTreeView"), plain<Studio::ZDirectoryTreeView>()},
        {QStringLiteral("AShareExplorer"),
         [] { return std::unique_ptr<QWidget>(new Studio::AShareExplorer(nullptr, nullptr, nullptr)); }},
        {QStringLiteral("AShareSettingDialog"),
         [] { return std::unique_ptr<QWidget>(new Studio::AShareSettingDialog(nullptr, {}, nullptr)); }},
        {QStringLiteral("AFavoriteExplorer"),
         [] { return std::unique_ptr<QWidget>(new Studio::AFavoriteExplorer(nullptr, nullptr)); }},
        {QStringLiteral("ZFavoriteDetailView"), plain<Studio::ZFavoriteDetailView>()},
        {QStringLiteral("ZFavoriteListView"), plain<Studio::ZFavoriteListView>()},
        {QStringLiteral("ZFileViewBar"), plain<Studio::ZFileViewBar>()},
        {QStringLiteral("AFileExplorer"), [] { return makeFileExplorer(); }},
        {QStringLiteral("ADocumentPanel"), [] { return makeDocumentPanel(); }},
        {QStringLiteral("ZShareDetailView"), plain<Studio::ZShareDetailView>()},
    };
    return table;
}

// A linear scan with an exact, case-sensitive match on the unqualified name: "ZButton" gives a new
// ZButton, while "Brevik::Pav::TRVStudio::ZButton" gives null.
std::unique_ptr<QWidget> makeStudioWidget(const QString& className)
{
    for (const StudioFactory& factory : studioFactories()) {
        if (factory.className == className)
            return factory.make();
    }
    return nullptr;
}

} // namespace StudioTest
