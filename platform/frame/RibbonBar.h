#pragma once

#include "RibbonTables.h"

#include <QHash>
#include <QWidget>

class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace Frame {

class CommandRouter;
class Profile;

// The ribbon built from a ribbon table: the application button with its menu (commands
// and the recent files) and one page per category with its panels of buttons. Every
// button is an action of the command router carrying its command id and label.
class RibbonBar : public QWidget
{
    Q_OBJECT
public:
    RibbonBar(const RibbonTable& table, CommandRouter& router, QWidget* parent = nullptr);
    ~RibbonBar() override;

    int tableId() const { return m_tableId; }

    // The button action of command `id`, or null when the ribbon has none.
    QAction* findById(int id) const;
    QList<QAction*> buttonActions() const;
    // The edit box (QLineEdit) or combo box (QComboBox) of element `id`; null for a
    // plain button or an id the ribbon does not have.
    QWidget* findWidget(int id) const;

    QStringList categoryNames() const;
    QString activeCategoryName() const;
    int activeCategory() const;
    // Makes category `index` active; emits activeCategoryChanged when it changes.
    void setActiveCategory(int index);

    QToolButton* applicationButton() const { return m_applicationButton; }
    QMenu* applicationMenu() const { return m_applicationMenu; }
    // Fills the recent-file entries of the application menu (ids 57616...).
    void setRecentFiles(const QStringList& paths);
    QList<QAction*> recentFileActions() const { return m_recentActions; }

signals:
    void activeCategoryChanged(const QString& name);

private:
    QWidget* makeCategoryPage(const RibbonCategory& category);
    QWidget* makeField(const RibbonButton& element, QWidget* parent);

    CommandRouter& m_router;
    int m_tableId = 0;
    QToolButton* m_applicationButton = nullptr;
    QMenu* m_applicationMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QList<QAction*> m_recentActions;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStringList m_categoryNames;
    QHash<int, QAction*> m_buttons;
    QHash<int, QWidget*> m_fields;
};

} // namespace Frame
