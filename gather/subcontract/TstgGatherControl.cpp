/*
 * Runs one gather as a fixed chain: the base file is loaded into the tree, the sub tenders are
 * merged into it, the result is checked, and the cache is copied into the result tables. Each step
 * builds on what the earlier ones left in the cache, so they cannot be reordered.
 */
#include "gather/subcontract/TstgGatherControl.h"

#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgGatherData.h"
#include "gather/subcontract/TstgSubTenderFileGather.h"
#include "gather/subcontract/TstgSumBaseFileLoader.h"
#include "platform/UserInteraction.h"

#include <QFileInfo>

TstgGatherControl::TstgGatherControl()
    : m_cache(std::make_unique<TstgGatherCacheData>())
    , m_data(std::make_unique<TstgGatherData>())
{
}

TstgGatherControl::~TstgGatherControl() = default;

std::optional<QString> TstgGatherControl::CheckSelection(const QString& baseFile, int selectedTenders)
{
    if (baseFile.isEmpty())
        return QStringLiteral("请选择总包基准文件。");
    if (!QFileInfo(baseFile).isFile())
        return QStringLiteral("当前选择的总包基准文件不存在，请重新选择。");
    if (selectedTenders == 0)
        return QStringLiteral("请选择需要汇总的分包标段。");
    return std::nullopt;
}

void TstgGatherControl::Execute()
{
    const int count = int(m_ids.size());
    // One step for each selected ID, one for the check and one for the end: three IDs give 5
    // steps, with the check at 4. Skipped folders merely make the bar jump ahead.
    const ProgressHintScope progress(QStringLiteral("正在导入总包基准文件数据..."), count + 2);
    TstgSumBaseFileLoader(m_cache->Tree(), m_baseFile).Load();

    int gathered = 0;
    TstgSubTenderFileGather merge(*m_cache);
    merge.OnProgress = [&gathered](const QString& name) {
        ++gathered;
        UpdateProgressPro(QStringLiteral("正在汇总分包标段\"%1\"...").arg(name), gathered, 2, 2);
    };
    merge.Execute(m_ids);

    UpdateProgressPro(QStringLiteral("正在检查汇总结果..."), count + 1, 2, 2);
    TstgErrorChecker().Check(*m_cache);
    UpdateProgressPro(QString(), count + 2, 0, 2);
    m_data->LoadFromCache(*m_cache);
}
