#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenuBar;
class QStackedWidget;
class QTabBar;
class TKXGrid;
class TOpenProjectManager;
class TProjectManagerData;
class TndGridDBA;
class TndGridTreeDBA;
class TtpMainData;
class TtpPartTenderFrame;
class TtpPartTenderSetFrame;

// "标段划分": the tool's window. Page "基础信息" shows the gathered tenders
// and the rows outside chainages, "桩号试算" a trial range, "标段划分" the
// partition by length or by amount.
class TtpMainForm : public QDialog
{
public:
    enum Page { BasicPage = 0, TrialPage = 1, PartitionPage = 2 };

    TtpMainForm(
        const TProjectManagerData& tenderList, const TOpenProjectManager* openProjects, QWidget* parent = nullptr);
    ~TtpMainForm() override;

    // Runs a dialog modally and answers its result; tests answer it instead.
    std::function<int(QDialog& dialog)> ExecDialog;

    // Asks for the tenders and gathers them: true when the user confirmed.
    bool Prepare();
    // "桩号试算", "距离模式" and "金额模式"; false when a dialog was cancelled.
    bool Trial();
    bool PartByLength();
    bool PartByAmount();
    void ShowPage(int page);
    int CurrentPage() const;

    TtpMainData& Data() const { return *m_data; }
    const QList<int>& ChosenIDs() const { return m_chosenIDs; }
    QString GatherResultText() const;
    TKXGrid& TendersGrid() const { return *m_zgTenders; }
    TKXGrid& NoPegGrid() const { return *m_zgNoPeg; }
    TtpPartTenderFrame& TrialFrame() const { return *m_trialFrame; }
    TtpPartTenderSetFrame& PartitionFrame() const { return *m_partFrame; }
    QAction* TrialAction() const { return m_actnTrial; }
    QAction* LengthAction() const { return m_actnLength; }
    QAction* AmountAction() const { return m_actnAmount; }

private:
    QWidget* createBasicPage();
    void createMenu(QMenuBar* bar);

    std::unique_ptr<TtpMainData> m_data;
    const TProjectManagerData& m_tenderList;
    QList<int> m_chosenIDs;
    QTabBar* m_jtsMainDatas;
    QStackedWidget* m_pages;
    QLabel* m_labGatherResult;
    TKXGrid* m_zgTenders;
    TndGridDBA* m_tendersAdapter;
    TKXGrid* m_zgNoPeg;
    TndGridTreeDBA* m_noPegAdapter;
    TtpPartTenderFrame* m_trialFrame;
    TtpPartTenderSetFrame* m_partFrame;
    QAction* m_actnTrial;
    QAction* m_actnLength;
    QAction* m_actnAmount;
};

// The main window's "标段划分": the window over the program's tender list
// and open tenders, shown when the user picked tenders.
void ShowPartitionTool(QWidget* owner = nullptr);
