#pragma once

// A custom-drawn list of collapsible sections of named, typed values, with a divider
// (the gutter) between the names and the values that the user can drag. The markup
// pane shows one section per markup in it: a click on a markup's picture shows that
// markup on its drawing, a section's cross deletes it.

#include "CxImage.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class CMarkup;
class QPainter;
class QScrollBar;

class CPropertyGrid : public QWidget
{
    Q_OBJECT
public:
    enum ItemType {
        ItemCustom = 0,
        ItemString,
        ItemText,
        ItemInteger,
        ItemDouble,
        ItemCombo,
        ItemBool,
        ItemDate,
        ItemDateTime,
        ItemFile,
        ItemFolder,
        ItemColor,
        ItemFont,
        ItemMarkupPicture,
    };

    enum EditorKind { EditorNone, EditorDropDown, EditorInPlace, EditorDialog };

    // The scroll codes of OnVScroll.
    enum ScrollCode {
        ScrollLineUp,
        ScrollLineDown,
        ScrollPageUp,
        ScrollPageDown,
        ScrollThumbPosition,
        ScrollThumbTrack,
        ScrollTop,
        ScrollBottom,
        ScrollEnd,
    };

    // A value the caller draws and edits itself; the grid does not own it.
    class ICustomItem
    {
    public:
        virtual ~ICustomItem() = default;
        virtual EditorKind GetEditorKind() = 0;
        virtual void DrawItem(QPainter& painter, const QRect& rect, bool focus) = 0;
        virtual void OnItemAdded() = 0;
        // True when the item takes the mouse.
        virtual bool OnLButtonDown(const QRect& rect, const QPoint& point) = 0;
        virtual void OnMouseMove(const QRect& rect, const QPoint& point) = 0;
        virtual void OnLButtonUp(const QRect& rect, const QPoint& point) = 0;
        virtual QString GetStringForInPlaceEdit() = 0;
        // True when the value changed.
        virtual bool OnItemEdited(const QString& text) = 0;
        virtual void ShowDropDown(const QRect& rect) = 0;
        // True when the value changed.
        virtual bool OnItemDialog() = 0;
    };

    struct GridItem
    {
        int id = -1;
        bool editable = false;
        bool undefined = false;
        ItemType type = ItemString;
        QString name;
        QStringList options;
        int intValue = 0;
        double doubleValue = 0.0;
        QString stringValue;
        bool boolValue = false;
        QDateTime dateValue;
        QColor colorValue;
        QFont fontValue;
        ICustomItem* customValue = nullptr;
        CMarkup* markup = nullptr;
        QRect nameRect;
        QRect valueRect;
        CxImage picture;
    };

    struct GridSection
    {
        int id = -1;
        QString title;
        bool collapsed = false;
        std::vector<GridItem> items;
        QRect signRect;
        QRect titleRect;
        QRect deleteRect;
        CMarkup* markup = nullptr;
    };

    explicit CPropertyGrid(QWidget* parent = nullptr);
    ~CPropertyGrid() override;

    // Puts the grid on `parent` over `rect` and takes its metrics; always true.
    bool Create(const QRect& rect, QWidget* parent, int id);

    // Inserted before the section `before`, or appended when no section has that id.
    int AddSection(const QString& title, bool collapsed = false, int before = -1, CMarkup* markup = nullptr);
    // `value` points at the value of the type: a QString (string, text, file, folder),
    // an int (integer, and the option index of a combo), a double, a bool, a QDateTime
    // (date, date and time), a QColor, a QFont; for a custom item and a picture it is the
    // ICustomItem or the CMarkup itself (not owned). `options` are a combo's choices and a
    // file item's filter text. -1, with nothing added, for a section that does not exist
    // or a name the section holds already.
    int AddItem(int section, ItemType type, const QString& name, const void* value, bool editable = true,
                bool undefined = false, bool recompute = true, const QStringList& options = QStringList());
    int AddStringItem(int section, const QString& name, const QString& value, bool editable = true,
                      bool recompute = true);
    // The markup's screenshot is decoded here, once.
    int AddMarkupPictureItem(int section, const QString& name, CMarkup* markup, bool editable = true,
                             bool undefined = false, bool recompute = true);

    // Removes every section and item and starts the ids at 0 again; the focus ids stay,
    // so a refill with the same content focuses the same row again.
    void RemoveAll();
    void RecalcLayout();
    void SetGutterWidth(int x);
    int GetGutterWidth() const { return m_gutter; }
    void ExpandAll(bool expand);
    void ExpandSection(int section, bool expand);
    GridSection* FindSection(int id);
    GridItem* FindItem(int id);
    EditorKind GetEditorKind(const GridItem& item) const;
    void DestroyEditor();
    // The dialog editor of the focused item, when it is editable.
    void ShowItemDialog();
    void OnVScroll(int code, int position = 0);

    const std::vector<GridSection>& sections() const { return m_sections; }
    int focusedSection() const { return m_focusedSection; }
    int focusedItem() const { return m_focusedItem; }
    int rowHeight() const { return m_rowHeight; }
    int pictureRowHeight() const { return m_pictureRowHeight; }
    // Null until the content first did not fit.
    QScrollBar* scrollBar() const { return m_scrollBar; }
    bool isScrollBarShown() const { return m_scrollBarShown; }
    // The open editor, null when none.
    QWidget* editor() const { return m_editor; }
    QRect buttonRect();
    const QFont& normalFont() const { return m_normalFont; }
    const QFont& boldFont() const { return m_boldFont; }
    // The rectangles as the next paint draws them (sign, title, cross, names, values).
    void updateLayout() { ensureLayout(); }

signals:
    // The user changed the value of item `id`.
    void WM_GRID_ITEM_CHANGED(int id);

public slots:
    void OnComboPicked(int index);
    void OnEditEnded(const QString& text);
    void OnDatePicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitMetrics();
    void initFonts();
    void markDirty();
    void ensureLayout();
    int drawingWidth() const;
    int scrollOffset() const;
    void drawSection(QPainter& painter, const GridSection& section, int width);
    void drawItem(QPainter& painter, const GridItem& item, int width, int x, int y, int h);
    QString valueText(const GridItem& item, const QFontMetrics& metrics, int width) const;
    void drawFrameButton(QPainter& painter, const QRect& rect, bool comboArrow);
    void deletePrompt(const GridSection& section);
    bool holdsMarkup(const CMarkup* markup) const;
    void startEditor(GridItem& item);
    void commitEnded(int itemId, bool changed);
    std::pair<int, int> NextFocusable(int section, int item) const;
    void FocusNext();
    void FocusPrevious();
    void bringFocusIntoView();
    void setFocusTo(int section, int item);

    std::vector<GridSection> m_sections;
    int m_focusedSection = -1;
    int m_focusedItem = -1;
    int m_gutter = 0;
    bool m_dragging = false;
    QPoint m_dragAnchor;
    QFont m_normalFont;
    QFont m_boldFont;
    bool m_metrics = false;
    int m_rowHeight = 0;
    int m_pictureRowHeight = 0;
    QRect m_buttonRect;
    // Editors end themselves (commit, Esc, focus lost) and go later: the pointer clears.
    QPointer<QWidget> m_editor;
    bool m_buttonTracking = false;
    bool m_buttonPushed = false;
    bool m_valueClicked = false;
    bool m_customCapture = false;
    int m_nextSectionId = 0;
    int m_nextItemId = 0;
    QString m_trueText = QStringLiteral("True");
    QString m_falseText = QStringLiteral("False");
    QString m_undefinedText;
    QString m_emptyText;
    QColor m_textColor;
    QColor m_titleColor;
    QColor m_backColor;
    QColor m_shadeColor;
    QColor m_focusColor;
    QColor m_focusTextColor;
    QColor m_editableColor;
    QColor m_disabledColor;
    QScrollBar* m_scrollBar = nullptr;
    bool m_scrollBarShown = false;
    bool m_layoutDirty = true;
};
