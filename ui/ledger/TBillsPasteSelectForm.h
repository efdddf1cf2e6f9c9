#pragma once

#include <QDialog>
#include <QString>

class QRadioButton;

// "位置选择": where a bills block goes relative to the target node: 子项
// (as its last child), 后项 (after it) or 前项 (before it).
class TBillsPasteSelectForm : public QDialog
{
public:
    explicit TBillsPasteSelectForm(bool childAllowed, QWidget* parent = nullptr);

    QRadioButton& rbChild() const { return *m_child; }
    QRadioButton& rbNext() const { return *m_next; }
    QRadioButton& rbPre() const { return *m_pre; }

    // Refuses with a warning while no position is chosen.
    bool btnOkClick();
    // 0 子项, 1 后项, 2 前项; -1 when none is chosen.
    int Mode() const;

private:
    QRadioButton* m_child = nullptr;
    QRadioButton* m_next = nullptr;
    QRadioButton* m_pre = nullptr;
};

// True on OK, with mode 0 (子项), 1 (后项) or 2 (前项). childRefusal, when
// given, says on the greyed 子项 why the target takes no child.
bool SelectPastePosition(int& mode, bool childAllowed, const QString& childRefusal = QString());
