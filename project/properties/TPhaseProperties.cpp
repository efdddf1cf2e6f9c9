/*
 * Reads and writes the named settings of one period through a single property inquiry. The
 * final-audit flag and the audit count are also held in memory, filled by Load and updated by
 * their setters; the remaining settings go to the table at each call.
 */
#include "project/properties/TPhaseProperties.h"

namespace
{
const QString kFinalAudit = QStringLiteral("FinalAudit");
const QString kAuditCount = QStringLiteral("AuditCount");
const QString kZJJLPreText = QStringLiteral("ZJJLPreText");
const QString kZJJLType = QStringLiteral("ZJJLType");
const QString kZjjlVersion = QStringLiteral("ZjjlVersion");
} // namespace

// Nothing is read here: until Load runs, the two cached settings show false and 0.
TPhaseProperties::TPhaseProperties(SqlDatabase& connection)
    : m_inquiry(connection, QStringLiteral("PhaseProperty"))
{
}

void TPhaseProperties::Load()
{
    m_finalAudit = m_inquiry.ReadBool(kFinalAudit, false);
    m_auditCount = m_inquiry.ReadInteger(kAuditCount, 0);
}

void TPhaseProperties::SetFinalAudit(bool value)
{
    // The table is written before the member, so a write that throws leaves the cached value as it
    // was.
    m_inquiry.WriteValue(kFinalAudit, value);
    m_finalAudit = value;
}

void TPhaseProperties::SetAuditCount(int value)
{
    m_inquiry.WriteValue(kAuditCount, value);
    m_auditCount = value;
}

QString TPhaseProperties::GetZJJLPreText()
{
    return m_inquiry.ReadString(kZJJLPreText);
}

int TPhaseProperties::GetZJJLType()
{
    return m_inquiry.ReadInteger(kZJJLType, 0);
}

int TPhaseProperties::GetZjjlVersion()
{
    return m_inquiry.ReadInteger(kZjjlVersion, 0);
}

void TPhaseProperties::SetZJJLPreText(const QString& value)
{
    m_inquiry.WriteValue(kZJJLPreText, value);
}

void TPhaseProperties::SetZJJLType(int value)
{
    m_inquiry.WriteValue(kZJJLType, value);
}

void TPhaseProperties::SetZjjlVersion(int value)
{
    m_inquiry.WriteValue(kZjjlVersion, value);
}

// These generic readers ask the table even for a name that is cached, and do not refresh the
// cached member.
QString TPhaseProperties::ReadString(const QString& name, const QString& defaultValue)
{
    return m_inquiry.ReadString(name, defaultValue);
}

int TPhaseProperties::ReadInteger(const QString& name, int defaultValue)
{
    return m_inquiry.ReadInteger(name, defaultValue);
}

bool TPhaseProperties::ReadBool(const QString& name, bool defaultValue)
{
    return m_inquiry.ReadBool(name, defaultValue);
}
