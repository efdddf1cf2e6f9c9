#pragma once

#include <QString>
#include <memory>
#include <vector>

class TPHPWeb;

// One report already sent for online signing.
struct TSignReport {
    int Phase = 0;
    QString Name;
    int OwnerUID = 0; // the user who sent it
};

// The reports of a tender already sent for online signing, in the service's
// order.
class TSignReports
{
public:
    void Add(int phase, const QString& name, int ownerUid);
    // The first report of the period with exactly that name; nullptr if none.
    const TSignReport* Find(int phase, const QString& name) const;
    int Count() const { return int(m_reports.size()); }
    const TSignReport& At(int index) const { return *m_reports[size_t(index)]; }
    void Clear() { m_reports.clear(); }

    // Replaces the list with the service's list of the tender's period (url is
    // the full address of "sign/list"). -1 and 0 give the warnings
    // "网络错误：无法连接到云端" and "网络错误：" + the service's message and
    // leave the list as it was. Objects without whole-number "phaseno" and
    // "ownuid" or without a "name" are skipped. True when the list was read.
    bool LoadFromWeb(TPHPWeb& web, const QString& url, int tenderWebId, int phase);

private:
    std::vector<std::unique_ptr<TSignReport>> m_reports;
};
