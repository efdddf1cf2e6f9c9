#pragma once

#include "controls/kit/KitColors.h"
#include "controls/kit/tabs/TVokTabEdges.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QPainter;
class TVokScroller;
class TVokTabSet;

enum class TVokTabStyle {
    tsStandard, // the control draws the captions
    tsOwnerDraw // OnMeasureTab sizes and OnDrawTab draws each tab
};

enum class TVokTabPosition {
    jtpTop, // tabs stand on the lower side of the control, above what they switch
    jtpBottom // tabs hang from the upper side of the control
};

// The captions of a tab set, each with an optional object (for instance the
// page the tab stands for). Every change repaints the tab set; none of them
// asks the tab set's OnChange.
class TVokTabList
{
public:
    int Count() const { return int(m_items.size()); }
    QString Strings(int index) const;
    QObject* Objects(int index) const;
    QStringList ToStringList() const;
    int IndexOf(const QString& text) const;
    int IndexOfObject(const QObject* object) const;

    int Add(const QString& text) { return AddObject(text, nullptr); }
    int AddObject(const QString& text, QObject* object);
    // Replaces a caption.
    void Put(int index, const QString& text);
    void PutObject(int index, QObject* object);
    // Inserting at or before the selected tab keeps the same tab selected.
    void Insert(int index, const QString& text, QObject* object = nullptr);
    // The selected index stays unless it is no longer below the count, then it
    // becomes the last tab; deleting the selected tab fires the tab set's OnClick.
    void Delete(int index);
    // Selects nothing.
    void Clear();
    // Adds several captions with one repaint.
    void AddStrings(const QStringList& texts);

private:
    friend class TVokTabSet;
    explicit TVokTabList(TVokTabSet& owner)
        : m_owner(owner)
    {
    }
    void checkIndex(int index) const;

    struct Entry {
        QString text;
        QPointer<QObject> object;
    };
    TVokTabSet& m_owner;
    QList<Entry> m_items;
};

// An owner-painted strip of tabs without pages of its own. It keeps the tab
// captions and the selected index, asks OnChange before the selection
// changes, paints the tabs in one of four edge styles on the top or bottom
// side, and scrolls them with a small two-arrow scroller when they do not
// fit. A mouse press or a caption's accelerator selects a tab; there is no
// keyboard navigation. It takes no focus unless its owner lets the keyboard
// reach it (its focus policy); while it has the focus the selected tab shows
// a focus frame.
class TVokTabSet : public QWidget
{
public:
    using TVokTabChangeEvent = std::function<void(TVokTabSet* sender, int newTab, bool& allowChange)>;
    using TVokDrawTabEvent
        = std::function<void(TVokTabSet* sender, QPainter& canvas, QRect rect, int index, bool selected)>;
    using TVokMeasureTabEvent = std::function<void(TVokTabSet* sender, int index, int& tabWidth)>;

    explicit TVokTabSet(QWidget* parent = nullptr);
    ~TVokTabSet() override;

    TVokTabList& Tabs() { return *m_tabs; }
    const TVokTabList& Tabs() const { return *m_tabs; }
    // Copies the captions, selects nothing, then selects tab 0 through
    // SetTabIndex when there is one.
    void SetTabs(const QStringList& texts);

    int TabIndex() const { return m_tabIndex; }
    // Equal value: nothing. Outside -1..count-1 raises "Tab index out of
    // bounds". Otherwise asks CanChange; when allowed stores the index, brings
    // the selection into view, fires OnClick and repaints.
    void SetTabIndex(int value);

    TVokTabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(TVokTabPosition value);
    TVokTabDetailStyle TabStyle() const { return m_tabStyle; }
    void SetTabStyle(TVokTabDetailStyle value);
    TVokTabStyle Style() const { return m_style; }
    void SetStyle(TVokTabStyle value);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int value);
    int StartMargin() const { return m_startMargin; }
    void SetStartMargin(int value);
    int EndMargin() const { return m_endMargin; }
    void SetEndMargin(int value);
    kit::TColor SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(kit::TColor value);
    kit::TColor UnselectedColor() const { return m_unselectedColor; }
    void SetUnselectedColor(kit::TColor value);
    kit::TColor XPSelectedColor() const { return m_xpSelectedColor; }
    void SetXPSelectedColor(kit::TColor value);
    kit::TColor XPUnSelectedColor() const { return m_xpUnselectedColor; }
    void SetXPUnSelectedColor(kit::TColor value);
    kit::TColor BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(kit::TColor value);
    bool DitherBackground() const { return m_ditherBackground; }
    void SetDitherBackground(bool value);
    bool ShowEdgeLine() const { return m_showEdgeLine; }
    void SetShowEdgeLine(bool value);
    bool SoftTop() const { return m_softTop; }
    void SetSoftTop(bool value);
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool value);

    // Number of tabs drawn at the last paint.
    int VisibleTabs() const { return m_visibleTabs; }
    // The first tab drawn.
    int FirstIndex() const { return m_firstIndex; }
    // Height of the tab row: TabHeight in owner-draw style, else the height
    // of "T" in the font plus 8.
    int RowHeight() const { return m_rowHeight; }
    int EdgeWidth() const { return VokTabEdgeWidth(m_tabStyle); }
    // Left x and width of each visible tab at the last layout.
    struct TabSpan {
        int x;
        int width;
    };
    const QList<TabSpan>& VisibleTabSpans() const { return m_layout; }
    const TVokScroller& Scroller() const { return *m_scroller; }
    TVokScroller& Scroller() { return *m_scroller; }
    // The tab under a point, -1 for none (the press rule of the mouse).
    int TabAt(const QPoint& pos) const;

    TVokTabChangeEvent OnChange;
    std::function<void(TVokTabSet* sender)> OnClick;
    TVokDrawTabEvent OnDrawTab;
    TVokMeasureTabEvent OnMeasureTab;
    std::function<void(TVokTabSet* sender, QMouseEvent& event)> OnMouseDown;

protected:
    virtual void DrawTab(QPainter& canvas, const QRect& rect, int index, bool selected);
    virtual bool CanChange(int newIndex);
    virtual void MeasureTab(int index, int& tabWidth);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TVokTabList;

    // Reactions of the tab list.
    void listChanged();
    void listInserted(int index);
    void listDeleted(int index);
    void listCleared();
    void fireClick();

    int tabWidth(int index) const;
    // Lays out from the first visible index between two limits; returns the
    // number of tabs that fit.
    int layoutTabs(int leftLimit, int rightLimit, QList<TabSpan>* spans) const;
    void updateLayout();
    void bringSelectionIntoView();
    void rebuildEdges();
    void rebuildPattern();
    void rebuildShortcuts();
    void clampFirstIndex();
    kit::TColor effectiveSelectedColor() const;
    kit::TColor effectiveUnselectedColor() const;
    QColor color(kit::TColor value) const { return kit::toQColor(value, palette()); }

    void paintStrip(QPainter& painter) const;
    void paintTab(QPainter& painter, int position) const;
    void drawEdge(QPainter& painter, int kind, int x) const;
    int tabTop() const;
    int tabBottom() const;
    int outerY() const;
    int inwards() const { return m_tabPosition == TVokTabPosition::jtpTop ? 1 : -1; }

    std::unique_ptr<TVokTabList> m_tabs;
    int m_tabIndex = -1;
    int m_firstIndex = 0;
    int m_rowHeight = 24;
    int m_visibleTabs = 0;
    QList<TabSpan> m_layout;
    std::array<QImage, 4> m_edges;
    QImage m_pattern;
    TVokScroller* m_scroller = nullptr;
    bool m_bringIntoViewOnPaint = false;
    QList<int> m_shortcutIds;

    TVokTabPosition m_tabPosition = TVokTabPosition::jtpBottom;
    TVokTabDetailStyle m_tabStyle = TVokTabDetailStyle::tdsWin31;
    TVokTabStyle m_style = TVokTabStyle::tsStandard;
    int m_tabHeight = 20;
    int m_startMargin = 5;
    int m_endMargin = 5;
    kit::TColor m_selectedColor = kit::clBtnFace;
    kit::TColor m_unselectedColor = kit::clWindow;
    kit::TColor m_xpSelectedColor = 0xFFFFFF;
    kit::TColor m_xpUnselectedColor = 0xE7F0F0;
    kit::TColor m_backgroundColor = kit::clBtnFace;
    bool m_ditherBackground = false;
    bool m_showEdgeLine = true;
    bool m_softTop = true;
    bool m_autoScroll = true;
};
