#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TstgGatherControl;
class TstgGclGatherControl;

// "分包标段汇总": the main-contract base file and the sub tenders of a
// sub-contract gather. The tender list is shown as a tree with a box per
// folder and tender; ticking a node selects it with everything below it,
// unticking deselects them; the tenders chosen are listed on the right in
// the order they were ticked. The window keeps its own copy of the selection
// and hands it over only after OK. The bills-of-quantities gather uses it
// without the base file.
class TstgSelectFileForm : public QDialog
{
public:
    explicit TstgSelectFileForm(const TstgGatherControl& control, QWidget* parent = nullptr);
    explicit TstgSelectFileForm(const TstgGclGatherControl& control, QWidget* parent = nullptr);

    void ApplyTo(TstgGatherControl& control) const;
    void ApplyTo(TstgGclGatherControl& control) const;

    QLineEdit* leSumBaseFile() const { return m_baseFile; }
    QTreeWidget* zgTenderSelect() const { return m_tenders; }
    QTableWidget* zgResult() const { return m_result; }
    const QList<int>& Selection() const { return m_selection; }

    // Ticks or unticks the tender-list node of that ID as a click would.
    void SetTicked(int id, bool ticked);
    void btnSelectSbfClick();
    void btnOkClick();

private:
    TstgSelectFileForm(bool withBaseFile, const QList<int>& ids, const QString& baseFile, QWidget* parent);
    void fillTree();
    void itemChanged(QTreeWidgetItem* item);
    void showSelection();
    int selectedTenderCount() const;

    bool m_withBaseFile;
    QList<int> m_selection;
    QLineEdit* m_baseFile = nullptr;
    QTreeWidget* m_tenders = nullptr;
    QTableWidget* m_result = nullptr;
    bool m_updating = false;
};

// The bills-of-quantities gather's twin without the base-file panel.
class TstgGclSelectFileForm : public TstgSelectFileForm
{
public:
    explicit TstgGclSelectFileForm(const TstgGclGatherControl& control, QWidget* parent = nullptr)
        : TstgSelectFileForm(control, parent)
    {
    }
};
