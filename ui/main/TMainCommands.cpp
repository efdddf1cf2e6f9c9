/*
 * Turns a fixed table of commands into one QAction each and decides when each may run. The
 * constructor walks the table once; after that the hashes of actions, handlers and rules are all
 * keyed by the command id as an int. A trigger looks up its handler and passes it to RunCommand,
 * while Update works out the enabled state from the row's text, its scope and an optional rule.
 * Handlers and rules can be set after construction, but scopes and rules take effect only when
 * Update runs.
 */
#include "ui/main/TMainCommands.h"

#include "ui/common/BusyGuard.h"

#include <QAction>
#include <QKeySequence>
#include <utility>

namespace
{

using S = TCommandScope;
using C = TCommandId;

// Keep one row per id: with two, findSpec would return the first while m_actions kept the action
// of the last. The last field is dereferenced to test for text, so it must be a string, never
// null.
const QList<TMainCommands::Spec> kSpecs = {
    { C::CloseProject, "actnCloseProject", "关闭项目", S::TendersOpen, "" },
    { C::SaveProject, "actnSaveProject", "保存项目", S::TenderTab, "" },
    { C::ProjectProperties, "actnProjectProperties", "项目属性", S::TenderTab, "" },
    { C::AddPhase, "actnNewPhase", "新增一期计量", S::TenderTab, "" },
    { C::Submit, "actnSubmitProject", "上报", S::TenderTab, "" },
    { C::Reply, "actnReplyProject", "批复", S::TenderTab, "" },
    { C::Unlock, "actnUnlockInfo", "解锁", S::TenderTab, "" },
    { C::ImportLedgerExcel, "actnImportLedgerExcel", "导入0号台账Excel", S::TenderTab, "" },
    { C::ImportPriceExcel, "actnImportPriceExcel", "导入清单单价Excel", S::TenderTab, "" },
    { C::ImportDealBillsExcel, "actnImportDealBillsExcel", "导入签约合同清单Excel", S::TenderTab, "" },
    { C::ExportLedgerExcel, "actnExportLedgerExcel", "导出0号台账Excel", S::TenderTab, "" },
    { C::ExportItemsExcel, "actnExportItemsExcel", "导出分项清单Excel", S::TenderTab, "" },
    { C::ExportLedgerFile, "actnExportLedgerFile", "导出0号台账文件", S::TenderTab, "" },
    { C::ImportLedgerFile, "actnImportLedgerFile", "导入0号台账文件", S::TenderTab, "" },
    { C::ImportTakeOffFile, "actnImportTakeOffFile", "导入算量软件0号台账接口数据", S::TenderTab, "" },
    { C::ImportStageFile, "actnImportStageFile", "导入标段文件的本期合同计量", S::TenderTab, "" },
    { C::ExportBaseFile, "actnExportBaseFile", "导出总包基准文件", S::TenderTab, "" },
    { C::ImportSubGatherFile, "actnImportSubGatherFile", "导入分包汇总数据（三级清单 - 基于基准文件）", S::TenderTab,
        "" },
    { C::ImportGclSubGatherFile, "actnImportGclSubGatherFile", "导入分包汇总数据（工程量清单）", S::TenderTab, "" },
    { C::ImportGclSubGatherExcel, "actnImportGclSubGatherExcel", "导入分包汇总数据（工程量清单）", S::TenderTab, "" },
    { C::ExportBillsJson, "actnExportBillsJson", "导出清单Json数据", S::TenderTab, "" },
    { C::ExportBillsPosExcel, "actnExportBillsPosExcel", "导出清单部位明细Excel数据", S::TenderTab, "" },
    { C::Partition, "actnPartition", "标段划分", S::Always, "" },
    { C::StgGather, "actnStgGather", "分包标段汇总（三级清单 - 需基准文件）", S::Always, "" },
    { C::StgGclGather, "actnStgGclGather", "分包标段汇总（工程量清单）", S::Always, "" },
    { C::HelpCentre, "actnHelpCentre", "帮助中心", S::Always, "" },
    { C::Options, "actnOptions", "选项", S::Always, "" },
    { C::About, "actnAbout", "关于", S::Always, "" },
};

// The standard keys of the commands users reach by habit. F1 goes with the
// help centre, which is enabled only where the program has its help.
const std::pair<TCommandId, QKeySequence::StandardKey> kKeys[] = {
    { C::SaveProject, QKeySequence::Save },
    { C::HelpCentre, QKeySequence::HelpContents },
};

// The result points into kSpecs, which is const, so it stays valid while the program runs.
const TMainCommands::Spec* findSpec(TCommandId id)
{
    for (const TMainCommands::Spec& spec : kSpecs) {
        if (spec.id == id)
            return &spec;
    }
    return nullptr;
}

} // namespace

const QList<TMainCommands::Spec>& TMainCommands::Specs()
{
    return kSpecs;
}

TMainCommands::TMainCommands(QObject* parent)
    : QObject(parent)
{
    for (const Spec& spec : kSpecs) {
        auto* action = new QAction(QString::fromUtf8(spec.caption), this);
        action->setObjectName(QString::fromLatin1(spec.name));
        const TCommandId id = spec.id;
        // A command with a reason here starts disabled and shows that reason as its tips; Update
        // keeps it disabled whatever its scope or rule says.
        if (*spec.missing) {
            action->setToolTip(QString::fromUtf8(spec.missing));
            action->setStatusTip(QString::fromUtf8(spec.missing));
            action->setEnabled(false);
        }
        // The handler is looked up at each trigger, so one set or replaced later is the one that
        // runs. It is a copy, so it stays whole even if the command replaces its own entry; with
        // none set, the trigger does nothing.
        connect(action, &QAction::triggered, this, [this, id] {
            const auto handler = m_handlers.value(int(id));
            if (handler && IsAvailable(id))
                RunCommand(handler);
        });
        m_actions.insert(int(id), action);
    }
    // The action is used without a null check, so each id in kKeys needs a row in kSpecs.
    for (const auto& [id, key] : kKeys)
        m_actions.value(int(id))->setShortcut(key);
}

QList<TCommandId> TMainCommands::Ids() const
{
    QList<TCommandId> ids;
    for (const Spec& spec : kSpecs)
        ids << spec.id;
    return ids;
}

// Looks only at the table, not at scope or rule, so a command can be available and still disabled.
// An id without a row counts as unavailable.
bool TMainCommands::IsAvailable(TCommandId id)
{
    const Spec* spec = findSpec(id);
    return spec && !*spec->missing;
}

void TMainCommands::SetHandler(TCommandId id, std::function<void()> handler)
{
    m_handlers.insert(int(id), std::move(handler));
}

// Replaces an earlier rule for the same id; the action keeps its state until the next Update.
void TMainCommands::SetRule(TCommandId id, std::function<bool()> rule)
{
    m_rules.insert(int(id), std::move(rule));
}

void TMainCommands::Update(const TCommandState& state)
{
    // With one tender open but the tender list selected, tenderTab is false and tendersOpen true:
    // SaveProject goes off, while CloseProject passes its scope.
    for (const Spec& spec : kSpecs) {
        bool enabled = !*spec.missing;
        if (spec.scope == TCommandScope::TenderTab)
            enabled = enabled && state.tenderTab;
        else if (spec.scope == TCommandScope::TendersOpen)
            enabled = enabled && state.tendersOpen;
        // Rules run only once the scope has passed, so the rule of a TenderTab command may count
        // on a tender tab being selected. Without a rule the scope alone decides.
        if (enabled) {
            const auto rule = m_rules.value(int(spec.id));
            enabled = !rule || rule();
        }
        m_actions.value(int(spec.id))->setEnabled(enabled);
    }
}
