#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TndIDTreeNode;

// The name dialog of the tender list: the name of a new folder, sub-folder or
// tender, a new name when renaming, a free name for an imported file. It
// refuses blank names, names that cannot be file names, and names that
// another child of the given tree node already carries (the node being
// renamed excepted); the refusal shows in the tip line and the dialog stays.
class TNewProjectForm : public QDialog
{
public:
    // The ID of the checked node's child that carries a name; -1 when none.
    using ChildLookup = std::function<int(const QString& name)>;

    TNewProjectForm(
        const QString& caption, const QString& name, ChildLookup lookup, int ownID, QWidget* parent = nullptr);

    QString Name() const;
    void SetName(const QString& name);
    QString Tip() const;

    // The duplicate test alone, as when the dialog opens: false (and the tip)
    // when the name is taken.
    bool CheckDuplicate();
    // Every test, as OK asks: false (and the tip) when the name is refused.
    bool CheckName();

    // OK closes only with an accepted name; Cancel always closes.
    void done(int result) override;

    QLineEdit* Edit() const { return m_ldeValue; }
    QPushButton* OkButton() const { return m_btnOK; }
    QPushButton* CancelButton() const { return m_btnCancel; }

private:
    QLineEdit* m_ldeValue;
    QLabel* m_labTip;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    ChildLookup m_lookup;
    int m_ownID;
};

// Shows the name dialog over the tender list's node (whose children are
// compared; none compares nothing) and keeps ownID out of the comparison.
// True when it closed with OK; name always receives the final text.
bool ShowNewProjectDialog(QString& name, const QString& caption, const TndIDTreeNode* node, int ownID);

// The tips the dialog shows.
QString BlankNameTip();
QString IllegalNameTip();
QString DuplicateNameTip();
