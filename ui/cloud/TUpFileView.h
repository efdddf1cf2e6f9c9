#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class TUpFile;

// The frame of one attachment in the attachment pane: its icon, name and
// state, with the buttons its state allows.
class TUpFileView : public QWidget
{
public:
    // canAct: the open period is the current one and the user takes part in
    // the tender, so online attachments may be removed.
    TUpFileView(TUpFile& file, bool canAct, QWidget* parent = nullptr);
    ~TUpFileView() override;

    TUpFile& File() const { return m_file; }
    // Draws the state again (the attachment's OnStateChanged).
    void Redraw();
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }

    std::function<void(TUpFileView&)> OnSelect;
    std::function<void(TUpFileView&)> OnSave;
    // online: "线上移除", else "取消" of a waiting attachment.
    std::function<void(TUpFileView&, bool online)> OnRemove;
    std::function<void(TUpFileView&)> OnOpen;
    std::function<void(TUpFileView&)> OnPreview;

    QLabel* imgIcon = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblInfo = nullptr;
    QWidget* pnlOrder = nullptr;
    QPushButton* btnUpload = nullptr; // "保存"
    QPushButton* btnCancel = nullptr;
    QWidget* pnlPlay = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnOpen = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TUpFile& m_file;
    bool m_canAct;
    bool m_selected = false;
};
