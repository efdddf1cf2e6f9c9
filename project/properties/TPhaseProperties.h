#pragma once

#include "project/properties/TPropertyInquiry.h"

#include <QString>

class SqlDatabase;

// The name/value settings of one period, in the table PhaseProperty of the
// period database. FinalAudit and AuditCount are cached; the others are read
// on demand. Every setter writes at once.
class TPhaseProperties
{
public:
    explicit TPhaseProperties(SqlDatabase& connection);

    // Reads the cached settings (both do the same).
    void Load();
    void Reload() { Load(); }

    bool FinalAudit() const { return m_finalAudit; }
    // The number of audit rounds of the period; 0 = only the first submission.
    int AuditCount() const { return m_auditCount; }
    void SetFinalAudit(bool value);
    void SetAuditCount(int value);

    QString GetZJJLPreText();
    int GetZJJLType();
    int GetZjjlVersion();
    void SetZJJLPreText(const QString& value);
    void SetZJJLType(int value);
    void SetZjjlVersion(int value);

    QString ReadString(const QString& name, const QString& defaultValue = {});
    int ReadInteger(const QString& name, int defaultValue);
    bool ReadBool(const QString& name, bool defaultValue);

    TPropertyInquiry& Inquiry() { return m_inquiry; }

private:
    TPropertyInquiry m_inquiry;
    bool m_finalAudit = false;
    int m_auditCount = 0;
};
