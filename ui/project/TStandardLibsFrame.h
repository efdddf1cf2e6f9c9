#pragma once

#include <QWidget>

class TStandardBillsFrame;
class TStandardLibs;
class TVokPageControl;

// The program's standard-libraries pane: two pages, "项目节清单" with the
// work-breakdown library and "工程量清单" with the bills library. There is
// one for the whole program; the work area of the selected tender shows it
// on its assistant page.
class TStandardLibsFrame : public QWidget
{
public:
    explicit TStandardLibsFrame(TStandardLibs& libs, QWidget* parent = nullptr);
    ~TStandardLibsFrame() override;

    // Both panes show their libraries.
    void ShowLibs();
    TStandardBillsFrame* Pane(int kind) const;
    TVokPageControl* Pages() const { return m_pages; }

private:
    TVokPageControl* m_pages;
    TStandardBillsFrame* m_xmFrame;
    TStandardBillsFrame* m_gclFrame;
};
