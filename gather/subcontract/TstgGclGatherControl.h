#pragma once

#include <QList>
#include <memory>

class TstgGatherGclCacheData;
class TstgGclGatherData;

// One bills-of-quantities gather of sub tenders (no base file): the
// selected tender-list IDs, the gathered items and their result data.
class TstgGclGatherControl
{
public:
    TstgGclGatherControl();
    ~TstgGclGatherControl();
    TstgGclGatherControl(const TstgGclGatherControl&) = delete;
    TstgGclGatherControl& operator=(const TstgGclGatherControl&) = delete;

    const QList<int>& IDs() const { return m_ids; }
    void SetIDs(const QList<int>& ids) { m_ids = ids; }

    // The sub tenders gathered and the result data filled, with the
    // progress window; no check runs in this gather, but the measured leaves
    // it leaves out for want of a bills number and the items whose bills
    // carry different prices are listed in a warning.
    void Execute();

    TstgGatherGclCacheData& Cache() const { return *m_cache; }
    TstgGclGatherData& Data() const { return *m_data; }

private:
    QList<int> m_ids;
    std::unique_ptr<TstgGatherGclCacheData> m_cache;
    std::unique_ptr<TstgGclGatherData> m_data;
};
