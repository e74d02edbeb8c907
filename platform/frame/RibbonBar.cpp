#include "RibbonBar.h"

#include "CommandRouter.h"
#include "FrameApplication.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Frame {

RibbonBar::RibbonBar(const RibbonTable& table, CommandRouter& router, QWidget* parent)
    : QWidget(parent), m_router(router), m_tableId(table.id)
{
    setObjectName(QStringLiteral("ribbonBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    m_applicationButton = new QToolButton(this);
    m_applicationButton->setObjectName(QStringLiteral("ribbonApplicationButton"));
    m_applicationButton->setText(table.applicationMenu.label);
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationButton->setAutoRaise(true);
    m_applicationMenu = new QMenu(m_applicationButton);
    m_applicationMenu->setMinimumWidth(table.applicationMenu.recentFilesWidth);
    for (const RibbonButton& command : table.applicationMenu.commands)
        m_applicationMenu->addAction(m_router.createAction(command.id, command.label, m_applicationMenu));
    m_applicationMenu->addSeparator();
    m_recentMenu = m_applicationMenu->addMenu(table.applicationMenu.recentFilesLabel);
    m_recentMenu->setMinimumWidth(table.applicationMenu.recentFilesWidth);
    m_router.watchMenu(m_applicationMenu);
    connect(m_applicationMenu, &QMenu::aboutToShow, this, [this] {
        if (FrameApplication* app = FrameApplication::instance())
            setRecentFiles(app->profile().recentFiles());
    });
    m_applicationButton->setMenu(m_applicationMenu);
    header->addWidget(m_applicationButton);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ribbonCategories"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    header->addWidget(m_tabs);
    header->addStretch(1);
    layout->addLayout(header);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    for (const RibbonCategory& category : table.categories) {
        m_categoryNames.append(category.name);
        m_tabs->addTab(category.name);
        m_pages->addWidget(makeCategoryPage(category));
    }
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        if (index >= 0 && index < m_categoryNames.size())
            emit activeCategoryChanged(m_categoryNames.at(index));
    });
    setRecentFiles({});
}

RibbonBar::~RibbonBar()
{
    m_tabs->disconnect(this);
}

QWidget* RibbonBar::makeCategoryPage(const RibbonCategory& category)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    for (const RibbonPanel& panel : category.panels) {
        auto* box = new QFrame(page);
        box->setObjectName(QStringLiteral("ribbonPanel"));
        box->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(3, 3, 3, 1);
        column->setSpacing(1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(1);
        for (const RibbonButton& button : panel.buttons) {
            if (button.kind != RibbonButton::Button) {
                buttons->addWidget(makeField(button, box));
                continue;
            }
            QAction* action = m_router.createAction(button.id, button.label, box);
            m_buttons.insert(button.id, action);
            auto* tool = new QToolButton(box);
            tool->setDefaultAction(action);
            tool->setAutoRaise(true);
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            buttons->addWidget(tool);
        }
        column->addLayout(buttons);
        auto* name = new QLabel(panel.name, box);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        name->setEnabled(false);
        column->addWidget(name);
        row->addWidget(box);
    }
    row->addStretch(1);
    return page;
}

QWidget* RibbonBar::makeField(const RibbonButton& element, QWidget* parent)
{
    // A field with its label above it; the combo box's choice runs its command.
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    if (!element.label.isEmpty())
        column->addWidget(new QLabel(element.label, cell));
    QWidget* field = nullptr;
    if (element.kind == RibbonButton::EditBox) {
        field = new QLineEdit(cell);
    } else {
        auto* combo = new QComboBox(cell);
        QAction* action = m_router.createAction(element.id, element.label, combo);
        connect(combo, QOverload<int>::of(&QComboBox::activated), action, &QAction::trigger);
        field = combo;
    }
    field->setObjectName(QStringLiteral("ribbonField%1").arg(element.id));
    column->addWidget(field);
    m_fields.insert(element.id, field);
    return cell;
}

QWidget* RibbonBar::findWidget(int id) const
{
    return m_fields.value(id, nullptr);
}

QAction* RibbonBar::findById(int id) const
{
    return m_buttons.value(id, nullptr);
}

QList<QAction*> RibbonBar::buttonActions() const
{
    return m_buttons.values();
}

QStringList RibbonBar::categoryNames() const
{
    return m_categoryNames;
}

QString RibbonBar::activeCategoryName() const
{
    const int index = m_tabs->currentIndex();
    return index >= 0 && index < m_categoryNames.size() ? m_categoryNames.at(index) : QString();
}

int RibbonBar::activeCategory() const
{
    return m_tabs->currentIndex();
}

void RibbonBar::setActiveCategory(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void RibbonBar::setRecentFiles(const QStringList& paths)
{
    m_recentMenu->clear();
    m_recentActions.clear();
    const int count = qMin(paths.size(), FrameApplication::LastRecentFileCommand - FrameApplication::FirstRecentFileCommand + 1);
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(QString(paths.at(i)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QAction* action = m_router.createAction(FrameApplication::FirstRecentFileCommand + i, text, m_recentMenu);
        m_recentMenu->addAction(action);
        m_recentActions.append(action);
    }
    m_recentMenu->setEnabled(count > 0);
}

} // namespace Frame
