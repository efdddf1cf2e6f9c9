#pragma once

#include "controls/kit/tabs/TVokPages.h"
#include "controls/kit/tabs/TVokTabSet.h"

class TVokPageControl;

// The tab row of a page container: a tab set whose change question
// activates the page of the tab instead of asking OnChange.
class TVokPagesTabs : public TVokTabSet
{
public:
    explicit TVokPagesTabs(TVokPages* pages);

protected:
    bool CanChange(int newIndex) override;

private:
    TVokPages* m_pages;
};

// A page container with a tab row listing the captions of the pages whose
// tab is visible.
class TVokPageControl : public TVokPages
{
public:
    enum class TBorderStyle { bsNone, bsSingle };

    explicit TVokPageControl(QWidget* parent = nullptr);
    // The tab row goes before the pages.
    ~TVokPageControl() override;

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool ShowTabs() const { return m_showTabs; }
    // The tab row is 24 pixels high when shown (more when its font needs it), 0 when hidden.
    void SetShowTabs(bool value);
    bool ShowTabEdgeLine() const { return m_tabs->ShowEdgeLine(); }
    void SetShowTabEdgeLine(bool value) { m_tabs->SetShowEdgeLine(value); }
    TVokTabDetailStyle TabStyle() const { return m_tabs->TabStyle(); }
    void SetTabStyle(TVokTabDetailStyle value) { m_tabs->SetTabStyle(value); }

    // The active page's tab index, -1 without an active page.
    int TabIndex() const;
    // Nothing when i < 0 or i >= page count; otherwise shows the first page
    // with a visible tab whose tab index is i.
    void SetTabIndex(int i);

    TVokPagesTabs& TabRow() { return *m_tabs; }
    QRect PageRect() const override;

protected:
    void ShowPage(TVokPage* page) override;
    void InsertPage(TVokPage* page) override;
    void RemovePage(TVokPage* page) override;
    void PageCaptionChanged(TVokPage* page) override;
    void PageTabVisibleChanged(TVokPage* page) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildTabs();
    int tabRowHeight() const;

    TVokPagesTabs* m_tabs;
    TBorderStyle m_borderStyle = TBorderStyle::bsNone;
    bool m_showTabs = true;
};
