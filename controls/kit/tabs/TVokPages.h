#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class TVokPage;

// A container of stacked pages of which exactly one is visible. It has no
// tabs of its own: a tab set, a side bar or code switches it. Before the
// shown page changes OnActivePageChangeing may veto; the focus moves with
// the page when it was inside the old one.
class TVokPages : public QWidget
{
public:
    using TVokPageList = QList<TVokPage*>;
    // Sender is the page to be shown (or none), not the container.
    using TPageChangingEvent = std::function<void(TVokPage* sender, bool& allowChange)>;

    explicit TVokPages(QWidget* parent = nullptr);
    // Destroys the pages first to last, without events.
    ~TVokPages() override;

    TVokPage* ActivePage() const { return m_activePage; }
    void SetActivePage(TVokPage* page) { ShowPage(page); }
    // -1 without pages or without an active page.
    int ActivePageIndex() const;
    // Nothing when the index is outside the list.
    void SetActivePageIndex(int index);
    const TVokPageList& Pages() const { return m_pages; }
    int PageCount() const { return int(m_pages.size()); }
    // None outside 0..count-1.
    TVokPage* Page(int index) const;
    int IndexOfPage(const TVokPage* page) const { return int(m_pages.indexOf(const_cast<TVokPage*>(page))); }

    // Renames the container and each page to the new name followed by its tab name.
    void SetName(const QString& name);

    // While set, a page joining the container is not shown on joining.
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool value) { m_loading = value; }
    // Ends a load: a disabled active page is not shown.
    void Loaded();

    TPageChangingEvent OnActivePageChangeing;
    std::function<void(TVokPage* sender)> OnActivePageChanged;

    // The pages fill this rectangle.
    virtual QRect PageRect() const { return rect(); }

protected:
    virtual void ShowPage(TVokPage* page);
    virtual void InsertPage(TVokPage* page);
    virtual void RemovePage(TVokPage* page);
    // Hooks for the page control's tab row.
    virtual void PageCaptionChanged(TVokPage*) { }
    virtual void PageTabVisibleChanged(TVokPage*) { }

    void resizeEvent(QResizeEvent* event) override;
    void layoutPages();
    bool IsDestroying() const { return m_destroying; }

private:
    friend class TVokPage;

    TVokPageList m_pages;
    TVokPage* m_activePage = nullptr;
    bool m_loading = false;
    bool m_destroying = false;
};
