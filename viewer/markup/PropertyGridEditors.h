#pragma once

// The property grid's editors: a drop-down list and a month calendar that pop up below
// the row, and an edit box over the value cell. Each hands its value back by a signal
// and ends itself (commit, Esc, focus lost) by going later, so the grid, which holds it
// by a guarded pointer, never reaches a deleted editor.

#include <QCalendarWidget>
#include <QColor>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class CPropertyGridCombo : public QWidget
{
    Q_OBJECT
public:
    // A popup list over `rect` (in `grid` coordinates), shown by show().
    CPropertyGridCombo(QWidget* grid, const QRect& rect);

    void SetColors(const QColor& back, const QColor& text, const QColor& focus, const QColor& focusText);
    void SetFont(const QFont& font);
    void AddString(const QString& option) { m_options << option; }
    void SetCurSel(int index) { m_current = index; }
    int GetCurSel() const { return m_current; }
    int lineHeight() const { return m_lineHeight; }
    const QStringList& options() const { return m_options; }

signals:
    void WM_GRID_COMBO_PICKED(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QStringList m_options;
    int m_current = -1;
    int m_lineHeight = 0;
    bool m_tracking = false;
    QColor m_back;
    QColor m_text;
    QColor m_focus;
    QColor m_focusText;
};

class CPropertyGridInPlaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    // A child edit of `grid` over `rect`, holding `text`, with the keyboard focus.
    CPropertyGridInPlaceEdit(QWidget* grid, const QRect& rect, const QString& text);

    void SetColors(const QColor& back, const QColor& text);
    const QString& initialText() const { return m_initialText; }
    // Hands the text to the grid once and closes.
    void EndEdit();

signals:
    void WM_GRID_EDIT_ENDED(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void giveFocusBack();

    QString m_initialText;
    QRect m_rect;
    bool m_ended = false;
};

class CPropertyGridMonthCalCtrl : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit CPropertyGridMonthCalCtrl(QWidget* grid);
    ~CPropertyGridMonthCalCtrl() override;

signals:
    void WM_GRID_DATE_PICKED();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Enter and the execute key pick the selected date; Esc closes. True when handled.
    bool handleKey(QKeyEvent* event);
    void onFocusChanged(QWidget* old, QWidget* now);
};
