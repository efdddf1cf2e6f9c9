#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TAttachmentInfoData;
class TUpFile;
class TUpFileView;
class TUpFiles;

// The attachment pane of a tender: the attachments of the current bills
// item in the open period, one frame each, newest at the top.
class TUpFileManageView : public QWidget
{
public:
    // The bills item the pane shows.
    struct BillsItem {
        int ID = 0;
        QString Code;
        QString B_Code;
        QString Name;
    };

    explicit TUpFileManageView(QWidget* parent = nullptr);
    ~TUpFileManageView() override;

    void SetUpFiles(TUpFiles* list, TAttachmentInfoData* paths);
    // The open period, and whether the user may change attachments (a
    // current period of a tender the user takes part in).
    void SetPhase(int phase, bool canAct);
    // The current bills item changed (nullopt: none).
    void BillsChanged(const std::optional<BillsItem>& item);

    // "本地上传": picks files and adds them as waiting attachments.
    void AddLocalFiles();
    int ViewCount() const;
    TUpFileView* View(int index) const;
    // How the pane hands a file to the desktop (tests replace it).
    std::function<void(const QString& path)> OpenFile;

    QLabel* lblBillName = nullptr;
    QPushButton* btnUpload = nullptr; // "上传附件"

private:
    void rebuild();
    void addView(TUpFile& file);
    void selectView(TUpFileView& view);
    void removeView(TUpFileView& view, bool online);
    void clearViews();

    TUpFiles* m_list = nullptr;
    TAttachmentInfoData* m_paths = nullptr;
    std::optional<BillsItem> m_item;
    int m_phase = 0;
    bool m_canAct = true;
    bool m_rebuilding = false;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_views = nullptr;
};
