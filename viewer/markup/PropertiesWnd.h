#pragma once

// The markup pane: the markups of the launch drawing, a section each in one property
// grid that fills the pane: the description as title, the submitter, the date and the
// screenshot. A click on the picture shows the markup; the cross deletes it.

#include "OdDbObjectId.h"
#include "PropertyGrid.h"

#include <QPointer>
#include <QWidget>

class CMarkup;
class CMarkupList;

class CPropertiesWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    // Rebuilds the grid from the list, every section expanded; null empties the pane.
    // The grid points into the list: whoever changes the list calls this again.
    void UpdateMarkupList(CMarkupList* list);
    // The grid over the whole pane, the divider at a third of its width.
    void AdjustLayout();
    // The pane keeps no section: always the null id.
    void GetCurrentSection(OdDbObjectId& id) const { id = OdDbObjectId(); }

    // The pane's initial rectangle: 300 wide, 200 high.
    QSize sizeHint() const override { return QSize(300, 200); }

    CPropertyGrid* grid() const { return m_wndPropList; }
    // How often the pane was refilled.
    int updates() const { return m_updates; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddMarkupSection(CMarkup& markup);

    QPointer<CPropertyGrid> m_wndPropList;
    int m_updates = 0;
};
