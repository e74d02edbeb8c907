#pragma once

#include <QDialog>

class QListWidget;
class QMdiArea;

namespace Frame {

// The list of the main frame's document windows: activate one, or close the chosen ones.
class WindowListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WindowListDialog(QMdiArea* area, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    void activateSelected();
    void closeSelected();

private:
    void fill();

    QMdiArea* m_area;
    QListWidget* m_list;
};

} // namespace Frame
