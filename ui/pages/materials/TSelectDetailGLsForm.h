#pragma once

#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;
class QToolButton;
class TKXGrid;
class TProjectGLData;
class TProjectGLRecord;
class TndGridDBA;

// "选择调差工料": the tender's materials with a check box each; the ticked
// ones are kept in the order in which they were ticked. The search looks for
// a text in the codes and names, starting after the current row and
// wrapping round to it.
class TSelectDetailGLsForm : public QDialog
{
public:
    explicit TSelectDetailGLsForm(TProjectGLData& materials, QWidget* parent = nullptr);
    ~TSelectDetailGLsForm() override;

    // The picked materials, in the order ticked.
    const std::vector<TProjectGLRecord*>& Picked() const { return m_picked; }
    bool IsPicked(const TProjectGLRecord* material) const;
    // Ticks or unticks a material, as the check box column does.
    void SetPicked(TProjectGLRecord* material, bool picked);

    // The search picture: the next row whose code or name holds the search
    // text becomes current; without one the user is told.
    void SearchClick();
    // "确    定": refused while nothing is picked; true when the dialog
    // closed.
    bool btnOkClick();

    QLineEdit& edtSearch() const { return *m_search; }
    QToolButton& btnSearch() const { return *m_searchButton; }
    QPushButton& btnOk() const { return *m_ok; }
    QPushButton& btnCancel() const { return *m_cancel; }
    TKXGrid& zgProjectGL() const { return *m_grid; }
    TndGridDBA& Adapter() const;

private:
    class PickAdapter;
    void buildLayout();

    TProjectGLData& m_materials;
    std::vector<TProjectGLRecord*> m_picked;
    QLineEdit* m_search = nullptr;
    QToolButton* m_searchButton = nullptr;
    TKXGrid* m_grid = nullptr;
    PickAdapter* m_adapter = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the picker over the materials; on OK the picked materials are
// appended to list and true comes back.
bool PickDetailGLs(TProjectGLData& materials, std::vector<TProjectGLRecord*>& list);
