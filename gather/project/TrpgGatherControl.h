#pragma once

#include "gather/project/TGatherProjInfo.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SqlDatabase;
class TProjectData;
class TrpgGatherData;

// What a gather control reads of the report template it serves.
struct TGatherTemplateInfo {
    bool HasInteractInfo = false; // the template carries interaction information
    bool HasExtras = false; // its header flag "含附加"
    QStringList SpecialGatherTypes; // the special types of its interaction information
};

// The matching rules of the report settings (Report.ini, section "汇总").
struct TGatherRules {
    int XmjRule = 0; // "项目节规则"
    int BillsRule = 0; // "清单规则"
};

// What the selection dialogs get and give back.
struct TGatherSelection {
    int ReportTenderID = -1; // the report's own tender in the tender list
    QList<TGatherProjInfo> Tenders; // in the order picked, with their special types
    std::optional<QStringList> SpecialTypes; // the type columns, or none
    int BeginPhase = 0; // the zone's period range
    int EndPhase = 0;
};

// The window layer installs the dialogs and the rules once; tests set their
// own. A dialog answers true when the user confirmed; it then has put the
// new choice into the selection.
struct TGatherControlHooks {
    using SelectDialog = std::function<bool(TGatherSelection& selection)>;
    static SelectDialog SelectProjects; // "选择汇总项目"
    static SelectDialog SelectZoneProjects; // "选择区间汇总项目"
    static std::function<TGatherRules()> Rules; // {0, 0} when unset
};

// Serves a report template that reads the project gather: lets the user
// pick the tenders, gathers them into its own gather database only when the
// confirmed choice differs from the last one gathered, and hands out the
// database's connection. It lives as long as the report connection that
// made it.
class TrpgGatherControl
{
public:
    // Creates the gather database and copies the report tender's tables
    // ProjProperties and DealBills into it.
    explicit TrpgGatherControl(TProjectData& tender);
    virtual ~TrpgGatherControl();
    TrpgGatherControl(const TrpgGatherControl&) = delete;
    TrpgGatherControl& operator=(const TrpgGatherControl&) = delete;

    // Asks for the tenders; when confirmed, gathers when the choice changed
    // (else only adds missing special tables). Returns the gather database's
    // connection in every case, also after a cancel. A failing gather
    // reaches the caller and leaves the last gather and its database as
    // they were.
    SqlDatabase* GetConnection(const TGatherTemplateInfo& templ);
    // Whether the user cancelled the picker of the last GetConnection.
    bool PickerCancelled() const { return m_pickerCancelled; }

    TrpgGatherData& Data() const { return *m_data; }
    const QList<TGatherProjInfo>& LastGathered() const { return m_lastGathered; }
    const QList<TGatherProjInfo>& Pending() const { return m_pending; }

protected:
    virtual bool SelectProjects();
    virtual bool SelectionUnchanged() const;
    virtual void Gather();

    std::optional<QStringList> specialTypes() const;
    TProjectData& m_tender;
    TGatherTemplateInfo m_template;
    std::unique_ptr<TrpgGatherData> m_data;
    QList<TGatherProjInfo> m_lastGathered;
    QList<TGatherProjInfo> m_pending;
    bool m_pickerCancelled = false;
};

// The same for a range of periods (区间汇总): the dialog also asks for the
// begin and end period, and a changed range gathers again.
class TrpgZoneGatherControl : public TrpgGatherControl
{
public:
    using TrpgGatherControl::TrpgGatherControl;

    int LastBeginPhase() const { return m_lastBegin; }
    int LastEndPhase() const { return m_lastEnd; }

protected:
    bool SelectProjects() override;
    bool SelectionUnchanged() const override;
    void Gather() override;

private:
    int m_lastBegin = 0;
    int m_lastEnd = 0;
    int m_begin = 0;
    int m_end = 0;
};
