#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QToolButton;
class TExTreeNode;
class TExTreeView;
class TProjectData;
class TStandardLib;
class TStandardLibs;
class TndIDTreeNode;

// One standard bill library as a read-only tree: the work-breakdown items
// (kind 0, "项目节清单") or the bills of quantities (kind 1, "工程量清单").
// A double click puts the chosen library node into the active tender's
// ledger at the ledger's selected node; "标准库" switches the library file.
class TStandardBillsFrame : public QWidget
{
public:
    explicit TStandardBillsFrame(TStandardLibs& libs, QWidget* parent = nullptr);
    ~TStandardBillsFrame() override;

    // Stores the kind; the tree shows "项目节编号" for kind 0 and "清单编号"
    // for kind 1 before "名称" and "单位".
    void SetLibType(int kind);
    int LibType() const { return m_kind; }
    // The library of the kind as the options name it; nullptr when it
    // cannot be opened.
    TStandardLib* Library() const;
    // Shows the library's tree and name.
    void ShowLib();
    // Makes the file (in the library folder) the library of the kind. A file
    // that is no library gives "选择的标准清单不可识别" and the library
    // before stays configured and shown.
    void OpenLibFile(const QString& fileName);

    // "标准库": the user picks a library file; one outside the library folder
    // is opened from there (copied in first when the folder has no file of
    // its name), after a question.
    void spbtnLibsClick();
    // "添加清单": the selected library node into the active tender's ledger.
    void actnInsertBillsFromLibExecute();
    // "导出标准清单JSON数据": the library written to a JSON file the user picks.
    void actnExportStdJsonExecute();

    // The tender that receives inserted bills; the active tender by default.
    std::function<TProjectData*()> ActiveTender;

    TExTreeView* Tree() const { return m_tree; }
    QLineEdit* LibNameEdit() const { return m_edtLibName; }
    QToolButton* LibsButton() const { return m_spbtnLibs; }
    QAction* InsertAction() const { return m_actnInsertBillsFromLib; }
    // The library node of a tree node; nullptr for none.
    const TndIDTreeNode* LibraryNodeOf(const TExTreeNode* node) const;
    const TndIDTreeNode* SelectedLibraryNode() const;
    // The tree node that shows a library node.
    TExTreeNode* TreeNodeOf(const TndIDTreeNode* libraryNode) const;

private:
    void fillTree(TStandardLib* lib);
    void addNode(TExTreeNode* parent, const TndIDTreeNode* libraryNode);
    // The folder the options keep the libraries of the kind in.
    QString libraryFolder() const;
    QString configuredName() const;
    void setConfiguredName(const QString& name);

    TStandardLibs& m_libs;
    int m_kind = 0;
    QToolButton* m_spbtnLibs;
    QLineEdit* m_edtLibName;
    TExTreeView* m_tree;
    QAction* m_actnInsertBillsFromLib;
    QAction* m_actnExportStdJson;
    // The library whose nodes the tree shows.
    TStandardLib* m_shown = nullptr;
};

// The refusal of a file that is no standard library.
QString UnknownStandardLibText();
