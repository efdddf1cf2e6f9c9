/*
 * Runs one gather from the selected IDs to the filled result tables. The gather fills the cache,
 * the result data is loaded from it, and the warning text is worked out from the same cache.
 */
#include "gather/subcontract/TstgGclGatherControl.h"

#include "gather/subcontract/TstgGclGather.h"
#include "gather/subcontract/TstgGclGatherData.h"
#include "platform/UserInteraction.h"

TstgGclGatherControl::TstgGclGatherControl()
    : m_cache(std::make_unique<TstgGatherGclCacheData>())
    , m_data(std::make_unique<TstgGclGatherData>())
{
}

TstgGclGatherControl::~TstgGclGatherControl() = default;

void TstgGclGatherControl::Execute()
{
    {
        const int count = int(m_ids.size());
        // One step more than there are tenders, for the final stage: 3 tenders make 4 steps.
        const ProgressHintScope progress(QStringLiteral("正在准备数据..."), count + 1);
        int gathered = 0;
        TstgSubTenderFileGatherGcl gather(*m_cache);
        gather.OnProgress = [&gathered](const QString& name) {
            ++gathered;
            UpdateProgressPro(QStringLiteral("正在汇总分包标段\"%1\"...").arg(name), gathered, 2, 2);
        };
        gather.Execute(m_ids);
        UpdateProgressPro(QStringLiteral("正在检查汇总结果..."), count + 1, 2, 2);
        // Has to follow the gather, because the item rows copy the totals that it calculates at
        // its end.
        m_data->LoadFromCache(*m_cache);
    }
    // Told once the progress window is gone, before the result shows.
    if (const QString warning = GclGatherWarningText(*m_cache); !warning.isEmpty())
        ShowWarning(warning);
}
