#include "project/properties/TProjProperties.h"

#include "platform/PasswordHash.h"
#include "platform/SqlDatabase.h"

#include <iterator>

namespace
{

struct ContractKey {
    const char16_t* name;
    QString TContractInfo::*field;
};

// In the order the contract group is read and written.
const ContractKey kContractKeys[] = {
    { u"BLegal", &TContractInfo::BLegal },
    { u"DealName", &TContractInfo::DealName },
    { u"DealIndex", &TContractInfo::DealIndex },
    { u"CLegal", &TContractInfo::CLegal },
    { u"CDate", &TContractInfo::CDate },
    { u"BName", &TContractInfo::BName },
    { u"ProjectName", &TContractInfo::ProjectName },
    { u"BDate", &TContractInfo::BDate },
    { u"CName", &TContractInfo::CName },
    { u"SDate", &TContractInfo::SDate },
    { u"SName", &TContractInfo::SName },
    { u"SLegal", &TContractInfo::SLegal },
    { u"DealType", &TContractInfo::DealType },
    { u"SLegal_2", &TContractInfo::SLegal_2 },
    { u"CName_2", &TContractInfo::CName_2 },
    { u"CDate_2", &TContractInfo::CDate_2 },
    { u"CLegal_2", &TContractInfo::CLegal_2 },
    { u"SName_2", &TContractInfo::SName_2 },
    { u"SDate_2", &TContractInfo::SDate_2 },
};

QString key(const char16_t* name)
{
    return QString::fromUtf16(name);
}

const QString kUnlockInfoPassword = QStringLiteral("UnlockInfoPassword");

} // namespace

QString GetAuditStatusText(int auditStatus, int phaseCount)
{
    if (auditStatus == -1)
        return phaseCount != 0 ? QStringLiteral("批复") : QStringLiteral("原报");
    if (auditStatus == 0)
        return QStringLiteral("原报");
    return QStringLiteral("%1 审").arg(auditStatus);
}

void TProjProperties::Load(SqlDatabase& connection)
{
    m_inquiry = std::make_unique<TPropertyInquiry>(connection, QStringLiteral("ProjProperties"));
    ReadBaseGroup();
    ReadReportGroup();
    ReadContractGroup();
    ReadRoadGroup();
    ReadDigitGroup();
    ReadTimeGroup();
    ReadUnlockInfoPassword();
    m_updateFlag = ReadInteger(QStringLiteral("UpdateFlag"), 0);
}

void TProjProperties::Reload()
{
    ReadBaseGroup();
    ReadReportGroup();
    ReadContractGroup();
    ReadRoadGroup();
    ReadDigitGroup();
    ReadUnlockInfoPassword();
}

void TProjProperties::SaveAll()
{
    SqlTransaction transaction(Inquiry().Connection(), SqlTransaction::Nesting::Join);
    WriteContractGroup();
    WriteRoadGroup();
    WriteDealPayDigits();
    Write(QStringLiteral("Complete"), true);
    MigratePlainUnlockInfoPassword();
    transaction.commit();
}

TPropertyInquiry& TProjProperties::Inquiry()
{
    if (!m_inquiry)
        throw EProjProperties(QStringLiteral("标段属性尚未读取。"), QStringLiteral("TProjProperties used before Load"));
    return *m_inquiry;
}

QString TProjProperties::ReadString(const QString& name, const QString& defaultValue)
{
    return Inquiry().ReadString(name, defaultValue);
}

int TProjProperties::ReadInteger(const QString& name, int defaultValue)
{
    return Inquiry().ReadInteger(name, defaultValue);
}

double TProjProperties::ReadFloat(const QString& name, double defaultValue)
{
    return Inquiry().ReadFloat(name, defaultValue);
}

bool TProjProperties::ReadBool(const QString& name, bool defaultValue)
{
    return Inquiry().ReadBool(name, defaultValue);
}

// --- groups -----------------------------------------------------------------

void TProjProperties::ReadBaseGroup()
{
    m_phaseCount = ReadInteger(QStringLiteral("PhaseCount"), 0);
    m_lockedLedgerData = ReadBool(QStringLiteral("LockedLedgerData"), false);
    m_startedSubsist = ReadFloat(QStringLiteral("StartedSubsist"), 0);
    m_contractPrice = ReadFloat(QStringLiteral("ContractPrice"), 0);
    m_materialSubsist = ReadFloat(QStringLiteral("MaterialSubsist"), 0);
    m_zjjlPreText = ReadString(QStringLiteral("ZJJLPreText"));
    m_subsistStart = ReadInteger(QStringLiteral("SubsistStart"), 0);
}

void TProjProperties::ReadReportGroup()
{
    m_showPriceChange = ReadBool(QStringLiteral("ShowPriceChange"), false);
    m_showBGLCode = ReadBool(QStringLiteral("ShowBGLCode"), true);
    m_showDesignQuantity = ReadBool(QStringLiteral("ShowDesignQuantity"), false);
    m_showAlias = ReadBool(QStringLiteral("ShowAlias"), false);
    m_showReportShading = ReadBool(QStringLiteral("ShowReportShading"), false);
    m_reportShading = ReadString(QStringLiteral("ReportShading"));
    m_reportShowState = ReadBool(QStringLiteral("ReportShowState"), true);
    m_reportShowStateWithoutReply = ReadBool(QStringLiteral("ReportShowStateWithoutReply"), true);
    m_reportShowStateText = ReadString(QStringLiteral("ReportShowStateText"), QStringLiteral("标段未批复"));
    m_showOverRange = ReadBool(QStringLiteral("ShowOverRange"), true);
    m_showApprovalCode = ReadBool(QStringLiteral("ShowApprovalCode"), false);
}

void TProjProperties::ReadContractGroup()
{
    for (const ContractKey& k : kContractKeys)
        m_contract.*k.field = ReadString(key(k.name));
}

void TProjProperties::WriteContractGroup()
{
    for (const ContractKey& k : kContractKeys)
        Write(key(k.name), m_contract.*k.field);
}

void TProjProperties::ReadRoadGroup()
{
    m_road.LoadLength = ReadFloat(QStringLiteral("LoadLength"), 0);
    m_road.LaneCount = ReadInteger(QStringLiteral("LaneCount"), 0);
    m_road.LoadLevel = ReadInteger(QStringLiteral("LoadLevel"), 0);
    m_road.EndPeg = ReadString(QStringLiteral("EndPeg"));
    m_road.StartPeg = ReadString(QStringLiteral("StartPeg"));
    m_road.DealPhase = ReadString(QStringLiteral("DealPhase"));
}

void TProjProperties::WriteRoadGroup()
{
    Write(QStringLiteral("LoadLength"), m_road.LoadLength);
    Write(QStringLiteral("LaneCount"), m_road.LaneCount);
    Write(QStringLiteral("LoadLevel"), m_road.LoadLevel);
    Write(QStringLiteral("EndPeg"), m_road.EndPeg);
    Write(QStringLiteral("StartPeg"), m_road.StartPeg);
    Write(QStringLiteral("DealPhase"), m_road.DealPhase);
}

void TProjProperties::ReadDigitGroup()
{
    m_dealPayAloneDigit = ReadBool(QStringLiteral("DealPayAloneDigit"), false);
    m_quantityDigit = ReadInteger(QStringLiteral("QuantityDigit"), 3);
    m_quantityFormat = GetDigitFormat(m_quantityDigit);
    m_totalPriceDigit = ReadInteger(QStringLiteral("TotalPriceDigit"), 0);
    m_totalPriceFormat = GetDigitFormat(m_totalPriceDigit);
    m_priceDigit = ReadInteger(QStringLiteral("PriceDigit"), 2);
    m_priceFormat = GetDigitFormat(m_priceDigit);
    m_priceDigitMin = ReadInteger(QStringLiteral("PriceDigitMin"), 0);

    TCalcDecimal& project = m_decimalManager.ProjectDecimal();
    project.Quantity().SetDigits(m_quantityDigit);
    project.TotalPrice().SetDigits(m_totalPriceDigit);
    project.Price().SetDigits(m_priceDigit);

    TCalcDecimal& common = m_decimalManager.CommonDecimal();
    common.Quantity().SetDigits(ReadInteger(QStringLiteral("QuantityDigit1"), m_quantityDigit));
    common.TotalPrice().SetDigits(ReadInteger(QStringLiteral("TotalPriceDigit1"), m_totalPriceDigit));
    common.Price().SetDigits(m_priceDigit);

    TCalcDecimal& materials = m_decimalManager.GLDecimal();
    materials.Quantity().SetDigits(m_quantityDigit);
    materials.TotalPrice().SetDigits(m_totalPriceDigit);
    materials.Price().SetDigits(3);

    m_decimalManager.DealPayDecimal().TotalPrice().SetDigits(
        ReadInteger(QStringLiteral("DealPayTPDigit"), m_totalPriceDigit));
    m_decimalManager.SetDealPayAlone(m_dealPayAloneDigit);
}

void TProjProperties::WriteDealPayDigits()
{
    if (m_phaseCount > 0)
        return;
    Write(QStringLiteral("DealPayAloneDigit"), m_dealPayAloneDigit);
    Write(QStringLiteral("DealPayTPDigit"), m_decimalManager.DealPayDecimal().TotalPrice().Digits());
}

void TProjProperties::ReadTimeGroup()
{
    m_baseline = ReadString(QStringLiteral("Baseline"));
    m_deadline = ReadString(QStringLiteral("Deadline"));
}

// --- read on demand -----------------------------------------------------------

QString TProjProperties::GetAuditCompany()
{
    return ReadString(QStringLiteral("AuditCompany"));
}

int TProjProperties::GetAuditStatus()
{
    return ReadInteger(QStringLiteral("AuditStatus"), -1);
}

int TProjProperties::GetFinalAuditCount()
{
    return ReadInteger(QStringLiteral("FinalAuditCount"), 0);
}

QString TProjProperties::GetAuditStatusText()
{
    return ::GetAuditStatusText(GetAuditStatus(), m_phaseCount);
}

void TProjProperties::SetAuditCompany(const QString& value)
{
    Write(QStringLiteral("AuditCompany"), value);
}

void TProjProperties::SetAuditStatus(int value)
{
    Write(QStringLiteral("AuditStatus"), value);
}

void TProjProperties::SetFinalAuditCount(int value)
{
    Write(QStringLiteral("FinalAuditCount"), value);
}

// --- setters that write at once ---------------------------------------------------
// Each writes first, so a failed write leaves the cache as stored.

void TProjProperties::SetPhaseCount(int value)
{
    Write(QStringLiteral("PhaseCount"), value);
    m_phaseCount = value;
}

void TProjProperties::SetStartedSubsist(double value)
{
    Write(QStringLiteral("StartedSubsist"), value);
    m_startedSubsist = value;
}

void TProjProperties::SetContractPrice(double value)
{
    Write(QStringLiteral("ContractPrice"), value);
    m_contractPrice = value;
}

void TProjProperties::SetMaterialSubsist(double value)
{
    Write(QStringLiteral("MaterialSubsist"), value);
    m_materialSubsist = value;
}

void TProjProperties::SetZJJLPreText(const QString& value)
{
    Write(QStringLiteral("ZJJLPreText"), value);
    m_zjjlPreText = value;
}

void TProjProperties::SetSubsistStart(int value)
{
    Write(QStringLiteral("SubsistStart"), value);
    m_subsistStart = value;
}

void TProjProperties::SetPhaseIndex(int value)
{
    Write(QStringLiteral("PhaseIndex"), value);
}

void TProjProperties::SetShowPriceChange(bool value)
{
    Write(QStringLiteral("ShowPriceChange"), value);
    m_showPriceChange = value;
}

void TProjProperties::SetShowBGLCode(bool value)
{
    Write(QStringLiteral("ShowBGLCode"), value);
    m_showBGLCode = value;
}

void TProjProperties::SetShowDesignQuantity(bool value)
{
    Write(QStringLiteral("ShowDesignQuantity"), value);
    m_showDesignQuantity = value;
}

void TProjProperties::SetShowAlias(bool value)
{
    Write(QStringLiteral("ShowAlias"), value);
    m_showAlias = value;
}

void TProjProperties::SetShowReportShading(bool value)
{
    Write(QStringLiteral("ShowReportShading"), value);
    m_showReportShading = value;
}

void TProjProperties::SetReportShading(const QString& value)
{
    Write(QStringLiteral("ReportShading"), value);
    m_reportShading = value;
}

void TProjProperties::SetReportShowState(bool value)
{
    Write(QStringLiteral("ReportShowState"), value);
    m_reportShowState = value;
}

void TProjProperties::SetReportShowStateWithoutReply(bool value)
{
    Write(QStringLiteral("ReportShowStateWithoutReply"), value);
    m_reportShowStateWithoutReply = value;
}

void TProjProperties::SetReportShowStateText(const QString& value)
{
    Write(QStringLiteral("ReportShowStateText"), value);
    m_reportShowStateText = value;
}

void TProjProperties::SetShowOverRange(bool value)
{
    Write(QStringLiteral("ShowOverRange"), value);
    m_showOverRange = value;
}

void TProjProperties::SetShowApprovalCode(bool value)
{
    Write(QStringLiteral("ShowApprovalCode"), value);
    m_showApprovalCode = value;
}

void TProjProperties::SetQuantityDigit(int value)
{
    Write(QStringLiteral("QuantityDigit"), value);
    m_quantityDigit = value;
    m_quantityFormat = GetDigitFormat(value);
}

void TProjProperties::SetTotalPriceDigit(int value)
{
    Write(QStringLiteral("TotalPriceDigit"), value);
    m_totalPriceDigit = value;
    m_totalPriceFormat = GetDigitFormat(value);
}

void TProjProperties::SetPriceDigit(int value)
{
    Write(QStringLiteral("PriceDigit"), value);
    m_priceDigit = value;
    m_priceFormat = GetDigitFormat(value);
}

void TProjProperties::SetPriceDigitMin(int value)
{
    Write(QStringLiteral("PriceDigitMin"), value);
    m_priceDigitMin = value;
}

void TProjProperties::SetDealPayAloneDigit(bool value)
{
    m_dealPayAloneDigit = value;
    m_decimalManager.SetDealPayAlone(value);
}

void TProjProperties::SetBaseline(const QString& value)
{
    Write(QStringLiteral("Baseline"), value);
    m_baseline = value;
}

void TProjProperties::SetDeadline(const QString& value)
{
    Write(QStringLiteral("Deadline"), value);
    m_deadline = value;
}

void TProjProperties::SetUpdateFlag(int value)
{
    Write(QStringLiteral("UpdateFlag"), value);
    m_updateFlag = value;
}

// --- unlock password ----------------------------------------------------------

void TProjProperties::ReadUnlockInfoPassword()
{
    m_unlockInfoPassword = ReadString(kUnlockInfoPassword);
}

void TProjProperties::SetUnlockInfoPassword(const QString& password)
{
    const QString stored = password.isEmpty() ? QString() : PasswordHash::hash(password);
    Write(kUnlockInfoPassword, stored);
    m_unlockInfoPassword = stored;
}

bool TProjProperties::CheckUnlockInfoPassword(const QString& typed)
{
    if (m_unlockInfoPassword.isEmpty())
        return true;
    if (PasswordHash::isHash(m_unlockInfoPassword))
        return PasswordHash::verify(typed, m_unlockInfoPassword);
    if (!PasswordHash::plainEquals(typed, m_unlockInfoPassword))
        return false;
    SetUnlockInfoPassword(typed);
    return true;
}

void TProjProperties::MigratePlainUnlockInfoPassword()
{
    if (!m_unlockInfoPassword.isEmpty() && !PasswordHash::isHash(m_unlockInfoPassword))
        SetUnlockInfoPassword(m_unlockInfoPassword);
}
