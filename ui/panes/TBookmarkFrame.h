#pragma once

#include <QWidget>

class QAction;
class QPlainTextEdit;
class QStackedWidget;
class TKXGrid;
class TPanePopup;
class TProjectData;
class TndDataRecord;
class TndGridDBA;
class TndIDTree;
class TndValue;

// The assistant pane "书  签": the bookmarked bills of the ledger (page 0) or
// of the viewed audit round (page 1), each with its annotation, and "定位"
// to the bookmarked row in the ledger or the measurement view.
class TBookmarkFrame : public QWidget
{
public:
    explicit TBookmarkFrame(TProjectData& tender, QWidget* parent = nullptr);
    ~TBookmarkFrame() override;

    // 0 the ledger, 1 the measurement: turns to its page and names the
    // locate command after it.
    void SetTarget(int target);
    int Target() const { return m_target; }
    // Loads both annotations again (after the bookmarks changed).
    void Reload();
    // "定位": the current bookmark's bill made current in the target's view.
    void actnLocateBookmarkExecute();
    // What leaving the annotation of a page does: its text, lines joined,
    // into the bookmark's MarkMemo.
    void StoreMemo(int page);

    TKXGrid& Grid(int page) const { return *m_pages[page].grid; }
    TndGridDBA& Adapter(int page) const { return *m_pages[page].adapter; }
    QPlainTextEdit& Memo(int page) const { return *m_pages[page].memo; }
    QAction* LocateAction() const { return m_actnLocateBookmark; }
    TPanePopup& Popup(int page) const { return *m_pages[page].popup; }
    QStackedWidget& Pages() const { return *m_stack; }

private:
    struct Page {
        TKXGrid* grid = nullptr;
        TndGridDBA* adapter = nullptr;
        QPlainTextEdit* memo = nullptr;
        TPanePopup* popup = nullptr;
    };
    QWidget* buildPage(int page, const QString& title);
    // The bookmark of the page's current grid row; nullptr beyond the records.
    TndDataRecord* currentBookmark(int page) const;
    // The MarkMemo the page's current bookmark keeps its annotation in.
    TndValue* memoValue(int page) const;
    void loadMemo(int page);
    TndIDTree* targetTree() const;

    TProjectData& m_tender;
    QStackedWidget* m_stack;
    Page m_pages[2];
    QAction* m_actnLocateBookmark;
    int m_target = 0;
};
