#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TProjectData;
class TndDataSet;

// One entry of a report tender selection, in the order the user ticked the
// nodes. Folder entries (IsTender false) never reach a data module.
struct TSelectProject {
    int ProjectID = -1; // ID of the tender list
    bool IsTender = false;
    bool Feasibility = false; // 工程可行性研究
    bool PreliminaryDesign = false; // 初步设计概算
    bool ConstructionDesign = false; // 施工图设计预算
    bool ApprovedEstimate = false; // 批准概(预)算
    bool MultiContract = false; // 多合同项目
    bool DesignReview = false; // 施工图设计审查预算
    bool DesignContract = false; // 施工图设计合同费用
};

// What a multi-tender request read, for the head of its form: the names of
// the tenders selected, in order, and of those it opened, one entry each,
// the period each was read at (its last period, whose accumulated figures
// the ledger holds, unless the module read another: the open tender's
// viewed one; 0 for a tender without a period), the audit round read where
// the module names it (empty otherwise) and their contractors and
// supervisors.
struct TGatheredTenders {
    QStringList Names;
    QList<int> Periods;
    QStringList Rounds;
    QStringList Contractors;
    QStringList Supervisors;

    // "、"-joined names; the contractors and supervisors once each.
    QString NamesText() const;
    QString ContractorsText() const;
    QString SupervisorsText() const;
    // The period all tenders share ("3"), or the range they span ("2～5");
    // empty when none was read.
    QString PeriodsText() const;
    // The round every tender with a period was read at when it is one and
    // the same ("第1审"); empty otherwise.
    QString RoundsText() const;
};

// What the memory-report manager hands a data module for one request.
struct TMemoryReportRequest {
    int DataType = 0;
    // The tender of the report window.
    TProjectData* Tender = nullptr;
    // Two-tender comparisons: the tender the user picked (the window's
    // tender is Tender).
    TProjectData* CompareTender = nullptr;
    // Multi-tender types: the tender entries of the selection, in order.
    QList<const TSelectProject*> Selection;
    // The module's variant, flag and kind arguments for this data type, in
    // the order the manager's dispatch table gives them.
    QList<int> Args;
    // The heading (data type 1) of a form whose rows a multi-tender request
    // just gathered: what that request read; nullptr for a tender's form.
    const TGatheredTenders* Gathered = nullptr;
};

// A memory-report data module: one instance for the program run, owned by the
// manager. Every request refills its data sets; the returned data set stays
// valid until the module's next request. Errors are thrown (QmError) to the
// report window after the objects the request held are released.
class TMemoryReportModule
{
public:
    virtual ~TMemoryReportModule() = default;
    // The class name the dispatch table uses, e.g. "TrmGclBillsBGData".
    virtual QString ModuleName() const = 0;
    // The data set for the request; nullptr when there is none.
    virtual TndDataSet* GetDataSet(const TMemoryReportRequest& request) = 0;
};

using TMemoryReportModuleFactory = std::function<std::unique_ptr<TMemoryReportModule>()>;
