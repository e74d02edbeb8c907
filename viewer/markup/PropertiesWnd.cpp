/*
 * Builds the markup pane as one CPropertyGrid child covering the widget, refilled from a
 * CMarkupList with one section per markup. Resizes pass through AdjustLayout, which sizes the grid
 * to the pane and sets its divider.
 */
#include "PropertiesWnd.h"

#include "Markup.h"
#include "PropertyGrid.h"
#include "SketvonDoc.h"

CPropertiesWnd::CPropertiesWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("markupPane"));
    m_wndPropList = new CPropertyGrid(this);
    // Created with an empty rect and control id 2; AdjustLayout gives it its real size right
    // after.
    m_wndPropList->Create(QRect(), this, 2);
    // The pane's focus is the grid's.
    setFocusProxy(m_wndPropList);
    AdjustLayout();
}

CPropertiesWnd::~CPropertiesWnd() = default;

void CPropertiesWnd::AdjustLayout()
{
    if (!m_wndPropList)
        return;
    m_wndPropList->setGeometry(rect());
    m_wndPropList->SetGutterWidth(width() / 3);
}

void CPropertiesWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustLayout();
}

void CPropertiesWnd::UpdateMarkupList(CMarkupList* list)
{
    // Counted even when the grid is gone.
    ++m_updates;
    if (!m_wndPropList)
        return;
    m_wndPropList->RemoveAll();
    if (list) {
        for (CMarkup& markup : list->GetMarkups())
            AddMarkupSection(markup);
    }
    // Rows are added without recomputing, so the layout is recomputed once here.
    m_wndPropList->RecalcLayout();
    update();
}

void CPropertiesWnd::AddMarkupSection(CMarkup& markup)
{
    const QString description = CSketvonDoc::AnsiToWide(markup.description);
    const QString creator = CSketvonDoc::AnsiToWide(markup.creatorName);
    // The date as the service sent it.
    const QString created = CSketvonDoc::AnsiToWide(markup.createTime);
    // Appended expanded, since -1 names no section, and holding a pointer to the list's entry.
    const int section = m_wndPropList->AddSection(description, false, -1, &markup);
    m_wndPropList->AddStringItem(section, QStringLiteral("提交人"), creator, false, false);
    m_wndPropList->AddStringItem(section, QStringLiteral("提交日期"), created, false, false);
    m_wndPropList->AddMarkupPictureItem(section, QString(), &markup, false, false, false);
}
