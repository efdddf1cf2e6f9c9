#pragma once

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class TKXGrid;
class TPanePopup;
class TProjectData;
class TVokGradLabel;
class TZJJLData;
class TndDataRecord;
class TndDataView;
class TndGridDBA;
template <class Adapter> class TPaneGridAdapter;

// The assistant pane "中间计量": the intermediate measurement certificates
// of the open period with the details of the current one; "自动生成"
// rebuilds them in one of three formats, numbered with the prefix.
class TZJJLFrame : public QWidget
{
public:
    // The detail rows that show a caption alone (row 0 shows the computed
    // sum line, rows 9 and 11 a field alone).
    static constexpr int kDetailRows = 12;

    TZJJLFrame(TProjectData& tender, TZJJLData* data, QWidget* parent = nullptr);
    ~TZJJLFrame() override;

    // Binds the certificates of a period (after the period changed).
    void SetZJJLData(TZJJLData* data);
    // The prefix edit, the two number columns and the details are locked
    // while set; "自动生成" starts disabled then and follows its rule after.
    void SetReadOnly(bool readOnly);
    bool IsLocked() const { return m_locked; }
    // Rebuilds the certificates in the period's format.
    void Refresh();
    // The enabling rules of the pane's commands.
    void UpdateActions();

    // "自动生成": at once in an audit round or a reply; in the original
    // submission the format menu drops down.
    void actnGenerateExecute();
    // A format chosen from the menu: stored on the period, then rebuilt.
    void GenerateAs(int zjjlType);
    // Leaving the prefix edit: the text to the tender and the period.
    void edtPreTextExit();
    // The double click of the certificate grid.
    void zgZJJLDblClick(int col, int row);

    // The detail row's text as drawn (caption and value) or as edited
    // (value alone).
    QString DetailText(int row, bool displayText) const;
    bool CanEditDetail(int row) const;

    TVokGradLabel& Title() const { return *m_title; }
    QLineEdit& PreTextEdit() const { return *m_edtPreText; }
    TKXGrid& Grid() const { return *m_zgZJJL; }
    TKXGrid& DetailGrid() const { return *m_zgDetailInfo; }
    TndGridDBA& Adapter() const;
    QAction* GenerateAction() const { return m_actnGenerate; }
    QAction* LocateAction() const { return m_actnLocateBills; }
    QAction* DeleteAction() const { return m_actnDelete; }
    QAction* FormatAction(int zjjlType) const { return m_formats[zjjlType]; }
    QMenu& FormatMenu() const { return *m_formatMenu; }
    TPanePopup& Popup() const { return *m_popup; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void setTitle();
    // The bound certificates while their period object lives.
    TZJJLData* live() const;
    TndDataRecord* current() const;
    void storeDetail(int row, const QString& text);
    void layoutDetail();

    TProjectData& m_tender;
    TZJJLData* m_data = nullptr;
    TndDataView* m_view = nullptr;
    bool m_locked = false;
    TVokGradLabel* m_title;
    QToolButton* m_btnGenerate;
    QLineEdit* m_edtPreText;
    TKXGrid* m_zgZJJL;
    TKXGrid* m_zgDetailInfo;
    TPaneGridAdapter<TndGridDBA>* m_adapter;
    QAction* m_actnGenerate;
    QAction* m_actnLocateBills;
    QAction* m_actnDelete;
    QAction* m_formats[3];
    QMenu* m_formatMenu;
    TPanePopup* m_popup;
};
