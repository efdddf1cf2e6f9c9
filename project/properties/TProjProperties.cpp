/*
 * Loads the properties of a tender from a name/value table into members, group by group, and
 * writes them back. Simple values are described once in a table of rows that drives both the group
 * readers and the setters, which write at once; contract, road and payment-digit values are
 * changed in memory and stored by SaveAll. Load must come first, because it creates the inquiry
 * that the reads go through. Reading the digits also sets up the decimal manager, whose groups
 * depend on the tender's digits being known.
 */
#include "project/properties/TProjProperties.h"

#include "platform/PasswordHash.h"
#include "platform/SqlDatabase.h"

#include <iterator>
#include <type_traits>

namespace
{

// Pairs a property name with the field that holds it, so that reading and writing run over the
// same list. A new contract field needs one row here and is then both loaded and saved.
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

// The tables keep their names as plain UTF-16 literals; the string is built at each use, up to the
// terminating zero.
QString key(const char16_t* name)
{
    return QString::fromUtf16(name);
}

const QString kUnlockInfoPassword = QStringLiteral("UnlockInfoPassword");

} // namespace

// Status -1 depends on the periods: with 0 periods it gives "原报", with 3 it gives "批复". Status 0
// is "原报" whatever the count, and 2 gives "2 审".
QString GetAuditStatusText(int auditStatus, int phaseCount)
{
    if (auditStatus == -1)
        return phaseCount != 0 ? QStringLiteral("批复") : QStringLiteral("原报");
    if (auditStatus == 0)
        return QStringLiteral("原报");
    return QStringLiteral("%1 审").arg(auditStatus);
}

// Each row ties a property name to its member, the value used when the table has none, and the
// group it is read with. The row's type must match the member's type, since it picks the reader
// and lets setCached find the row. A member without a row is not loaded by readGroup, and a setter
// for it throws. The table is built once, on the first call.
const std::vector<TProjProperties::AnyCached>& TProjProperties::cachedProperties()
{
    using P = TProjProperties;
    static const std::vector<AnyCached> table {
        Cached<int> { u"PhaseCount", &P::m_phaseCount, 0, Group::Base },
        Cached<bool> { u"LockedLedgerData", &P::m_lockedLedgerData, false, Group::Base },
        Cached<double> { u"StartedSubsist", &P::m_startedSubsist, 0, Group::Base },
        Cached<double> { u"ContractPrice", &P::m_contractPrice, 0, Group::Base },
        Cached<double> { u"MaterialSubsist", &P::m_materialSubsist, 0, Group::Base },
        Cached<QString> { u"ZJJLPreText", &P::m_zjjlPreText, {}, Group::Base },
        Cached<int> { u"SubsistStart", &P::m_subsistStart, 0, Group::Base },
        Cached<bool> { u"ShowPriceChange", &P::m_showPriceChange, false, Group::Report },
        Cached<bool> { u"ShowBGLCode", &P::m_showBGLCode, true, Group::Report },
        Cached<bool> { u"ShowDesignQuantity", &P::m_showDesignQuantity, false, Group::Report },
        Cached<bool> { u"ShowAlias", &P::m_showAlias, false, Group::Report },
        Cached<bool> { u"ShowReportShading", &P::m_showReportShading, false, Group::Report },
        Cached<QString> { u"ReportShading", &P::m_reportShading, {}, Group::Report },
        Cached<bool> { u"ReportShowState", &P::m_reportShowState, true, Group::Report },
        Cached<bool> { u"ReportShowStateWithoutReply", &P::m_reportShowStateWithoutReply, true, Group::Report },
        Cached<QString> {
            u"ReportShowStateText", &P::m_reportShowStateText, QStringLiteral("标段未批复"), Group::Report },
        Cached<bool> { u"ShowOverRange", &P::m_showOverRange, true, Group::Report },
        Cached<bool> { u"ShowApprovalCode", &P::m_showApprovalCode, false, Group::Report },
        Cached<bool> { u"DealPayAloneDigit", &P::m_dealPayAloneDigit, false, Group::Digit },
        Cached<int> { u"QuantityDigit", &P::m_quantityDigit, 3, Group::Digit },
        Cached<int> { u"TotalPriceDigit", &P::m_totalPriceDigit, 0, Group::Digit },
        Cached<int> { u"PriceDigit", &P::m_priceDigit, 2, Group::Digit },
        Cached<int> { u"PriceDigitMin", &P::m_priceDigitMin, 0, Group::Digit },
        Cached<QString> { u"Baseline", &P::m_baseline, {}, Group::Time },
        Cached<QString> { u"Deadline", &P::m_deadline, {}, Group::Time },
        Cached<int> { u"UpdateFlag", &P::m_updateFlag, 0, Group::Other },
    };
    return table;
}

// Walks all rows and loads those of one group, choosing the typed reader from the row's own type.
// The order of the rows within a group does not matter, as no row depends on another.
void TProjProperties::readGroup(Group group)
{
    for (const AnyCached& entry : cachedProperties()) {
        std::visit(
            [&](const auto& property) {
                // This leaves only the lambda, so the loop goes on with the next row.
                if (property.group != group)
                    return;
                using T = std::decay_t<decltype(property.fallback)>;
                const QString name = key(property.name);
                // The choice is made at compile time: for a given row type just one branch is
                // compiled, so each member is assigned from the reader of its own type.
                if constexpr (std::is_same_v<T, bool>)
                    this->*property.member = ReadBool(name, property.fallback);
                else if constexpr (std::is_same_v<T, int>)
                    this->*property.member = ReadInteger(name, property.fallback);
                else if constexpr (std::is_same_v<T, double>)
                    this->*property.member = ReadFloat(name, property.fallback);
                else
                    this->*property.member = ReadString(name, property.fallback);
            },
            entry);
    }
}

// Finds the row by its member pointer rather than by name, so a setter cannot pair a member with
// the wrong property name. The value goes to the table first and to the member second; if the
// write throws, the member keeps its old value.
template <class T> void TProjProperties::setCached(T TProjProperties::*member, const T& value)
{
    for (const AnyCached& entry : cachedProperties()) {
        // Rows of another type give a null pointer here and are passed over, so only members of
        // the same type are compared.
        if (const auto* property = std::get_if<Cached<T>>(&entry); property && property->member == member) {
            Write(key(property->name), value);
            this->*member = value;
            return;
        }
    }
    // Reached only when the member has no row of type T in cachedProperties.
    throw EProjProperties(QStringLiteral("标段属性不存在。"), QStringLiteral("no cached property for a setter"));
}

void TProjProperties::Load(SqlDatabase& connection)
{
    // Every read below goes through this inquiry, so it has to exist first. Loading again replaces
    // it with one on the new connection.
    m_inquiry = std::make_unique<TPropertyInquiry>(connection, QStringLiteral("ProjProperties"));
    ReadBaseGroup();
    ReadReportGroup();
    ReadContractGroup();
    ReadRoadGroup();
    ReadDigitGroup();
    ReadTimeGroup();
    ReadUnlockInfoPassword();
    readGroup(Group::Other);
}

// Reads the table again over the existing inquiry. Contract, road and payment-digit changes not
// yet saved are replaced by the stored values. The time and other groups are left out, so
// Baseline, Deadline and UpdateFlag keep what they hold in memory.
void TProjProperties::Reload()
{
    ReadBaseGroup();
    ReadReportGroup();
    ReadContractGroup();
    ReadRoadGroup();
    ReadDigitGroup();
    ReadUnlockInfoPassword();
}

// Stores what is edited in memory only. The cached properties with a setter that writes at once
// need no part in this.
void TProjProperties::SaveAll()
{
    // One transaction spans all the writes; an exception from any of them skips the commit.
    SqlTransaction transaction(Inquiry().Connection(), SqlTransaction::Nesting::Join);
    WriteContractGroup();
    WriteRoadGroup();
    WriteDealPayDigits();
    Write(QStringLiteral("Complete"), true);
    MigratePlainUnlockInfoPassword();
    transaction.commit();
}

// The readers come through here, so using them before Load raises an error instead of following a
// null pointer.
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
    readGroup(Group::Base);
}

void TProjProperties::ReadReportGroup()
{
    readGroup(Group::Report);
}

void TProjProperties::ReadContractGroup()
{
    for (const ContractKey& k : kContractKeys)
        m_contract.*k.field = ReadString(key(k.name));
}

// Writes every contract field, changed or not, under the same names the reader uses.
void TProjProperties::WriteContractGroup()
{
    for (const ContractKey& k : kContractKeys)
        Write(key(k.name), m_contract.*k.field);
}

// The names are spelled out here and again in WriteRoadGroup and must stay equal in both; a name
// changed on one side only would be saved but come back as 0 or an empty string.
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

// Reads the digits of the tender and passes them on to the four decimal groups. The cached digits
// come first because they serve as fallbacks for the more specific settings below.
void TProjProperties::ReadDigitGroup()
{
    readGroup(Group::Digit);
    m_quantityFormat = GetDigitFormat(m_quantityDigit);
    m_totalPriceFormat = GetDigitFormat(m_totalPriceDigit);
    m_priceFormat = GetDigitFormat(m_priceDigit);

    TCalcDecimal& project = m_decimalManager.ProjectDecimal();
    project.Quantity().SetDigits(m_quantityDigit);
    project.TotalPrice().SetDigits(m_totalPriceDigit);
    project.Price().SetDigits(m_priceDigit);

    TCalcDecimal& common = m_decimalManager.CommonDecimal();
    // Without a stored value of its own, this group takes the tender's digits: with QuantityDigit
    // 3 and no QuantityDigit1 the result is 3, while a stored QuantityDigit1 of 2 gives 2. The
    // unit price has no separate setting.
    common.Quantity().SetDigits(ReadInteger(QStringLiteral("QuantityDigit1"), m_quantityDigit));
    common.TotalPrice().SetDigits(ReadInteger(QStringLiteral("TotalPriceDigit1"), m_totalPriceDigit));
    common.Price().SetDigits(m_priceDigit);

    TCalcDecimal& materials = m_decimalManager.GLDecimal();
    materials.Quantity().SetDigits(m_quantityDigit);
    materials.TotalPrice().SetDigits(m_totalPriceDigit);
    // Material unit prices use 3 digits whatever PriceDigit says: with PriceDigit 2, a price of
    // 12.3456 still rounds to 12.346 here.
    materials.Price().SetDigits(3);

    // The payment digits are loaded even while the payment items follow the project, so switching
    // them to their own digits needs no further read.
    m_decimalManager.DealPayDecimal().TotalPrice().SetDigits(
        ReadInteger(QStringLiteral("DealPayTPDigit"), m_totalPriceDigit));
    // Comes after the project digits are set: linking to the project group applies its format to
    // the payment columns at once, which would otherwise take the earlier one.
    m_decimalManager.SetDealPayAlone(m_dealPayAloneDigit);
}

// The payment digits are stored only while the tender has no periods. With a PhaseCount of 1 or
// more this returns, and the table keeps the values it has.
void TProjProperties::WriteDealPayDigits()
{
    if (m_phaseCount > 0)
        return;
    Write(QStringLiteral("DealPayAloneDigit"), m_dealPayAloneDigit);
    // Digits() is the setting's own count, not that of the parent it may follow, so the payment
    // digits are kept for a later switch.
    Write(QStringLiteral("DealPayTPDigit"), m_decimalManager.DealPayDecimal().TotalPrice().Digits());
}

void TProjProperties::ReadTimeGroup()
{
    readGroup(Group::Time);
}

// --- read on demand -----------------------------------------------------------

QString TProjProperties::GetAuditCompany()
{
    return ReadString(QStringLiteral("AuditCompany"));
}

// Read from the table at each call. The default of -1 is the status that GetAuditStatusText
// decides by the number of periods, so a tender with neither a stored status nor periods shows
// "原报".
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
    // The leading "::" selects the free function; without it the name would find this member,
    // which takes no arguments. The status is read fresh, the period count comes from memory.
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

void TProjProperties::SetPhaseCount(int value)
{
    setCached(&TProjProperties::m_phaseCount, value);
}

void TProjProperties::SetStartedSubsist(double value)
{
    setCached(&TProjProperties::m_startedSubsist, value);
}

void TProjProperties::SetContractPrice(double value)
{
    setCached(&TProjProperties::m_contractPrice, value);
}

void TProjProperties::SetMaterialSubsist(double value)
{
    setCached(&TProjProperties::m_materialSubsist, value);
}

void TProjProperties::SetZJJLPreText(const QString& value)
{
    setCached(&TProjProperties::m_zjjlPreText, value);
}

void TProjProperties::SetSubsistStart(int value)
{
    setCached(&TProjProperties::m_subsistStart, value);
}

// There is no cached member for this one, so it is written directly and needs no row in
// cachedProperties.
void TProjProperties::SetPhaseIndex(int value)
{
    Write(QStringLiteral("PhaseIndex"), value);
}

void TProjProperties::SetShowPriceChange(bool value)
{
    setCached(&TProjProperties::m_showPriceChange, value);
}

void TProjProperties::SetShowBGLCode(bool value)
{
    setCached(&TProjProperties::m_showBGLCode, value);
}

void TProjProperties::SetShowDesignQuantity(bool value)
{
    setCached(&TProjProperties::m_showDesignQuantity, value);
}

void TProjProperties::SetShowAlias(bool value)
{
    setCached(&TProjProperties::m_showAlias, value);
}

void TProjProperties::SetShowReportShading(bool value)
{
    setCached(&TProjProperties::m_showReportShading, value);
}

void TProjProperties::SetReportShading(const QString& value)
{
    setCached(&TProjProperties::m_reportShading, value);
}

void TProjProperties::SetReportShowState(bool value)
{
    setCached(&TProjProperties::m_reportShowState, value);
}

void TProjProperties::SetReportShowStateWithoutReply(bool value)
{
    setCached(&TProjProperties::m_reportShowStateWithoutReply, value);
}

void TProjProperties::SetReportShowStateText(const QString& value)
{
    setCached(&TProjProperties::m_reportShowStateText, value);
}

void TProjProperties::SetShowOverRange(bool value)
{
    setCached(&TProjProperties::m_showOverRange, value);
}

void TProjProperties::SetShowApprovalCode(bool value)
{
    setCached(&TProjProperties::m_showApprovalCode, value);
}

// Stores the digits and then rebuilds the matching format string; if the write throws, digits and
// format still agree. The groups of the decimal manager take the new count when ReadDigitGroup
// next runs. The amount and unit-price setters below work the same way.
void TProjProperties::SetQuantityDigit(int value)
{
    setCached(&TProjProperties::m_quantityDigit, value);
    m_quantityFormat = GetDigitFormat(value);
}

void TProjProperties::SetTotalPriceDigit(int value)
{
    setCached(&TProjProperties::m_totalPriceDigit, value);
    m_totalPriceFormat = GetDigitFormat(value);
}

void TProjProperties::SetPriceDigit(int value)
{
    setCached(&TProjProperties::m_priceDigit, value);
    m_priceFormat = GetDigitFormat(value);
}

void TProjProperties::SetPriceDigitMin(int value)
{
    setCached(&TProjProperties::m_priceDigitMin, value);
}

// Unlike the other digit setters this changes memory only, and takes effect in the decimal manager
// at once. The value reaches the table through WriteDealPayDigits when SaveAll runs, provided
// there are no periods yet.
void TProjProperties::SetDealPayAloneDigit(bool value)
{
    m_dealPayAloneDigit = value;
    m_decimalManager.SetDealPayAlone(value);
}

void TProjProperties::SetBaseline(const QString& value)
{
    setCached(&TProjProperties::m_baseline, value);
}

void TProjProperties::SetDeadline(const QString& value)
{
    setCached(&TProjProperties::m_deadline, value);
}

void TProjProperties::SetUpdateFlag(int value)
{
    setCached(&TProjProperties::m_updateFlag, value);
}

// --- unlock password ----------------------------------------------------------

void TProjProperties::ReadUnlockInfoPassword()
{
    // The value may be a hash, plain text or empty; CheckUnlockInfoPassword tells the three apart.
    m_unlockInfoPassword = ReadString(kUnlockInfoPassword);
}

// An empty password is stored as an empty string, which stands for no password, and anything else
// as its hash. The member receives the stored form, so later checks see what a new load would
// read.
void TProjProperties::SetUnlockInfoPassword(const QString& password)
{
    const QString stored = password.isEmpty() ? QString() : PasswordHash::hash(password);
    Write(kUnlockInfoPassword, stored);
    m_unlockInfoPassword = stored;
}

bool TProjProperties::CheckUnlockInfoPassword(const QString& typed)
{
    // No password is set, so any input is accepted.
    if (m_unlockInfoPassword.isEmpty())
        return true;
    if (PasswordHash::isHash(m_unlockInfoPassword))
        return PasswordHash::verify(typed, m_unlockInfoPassword);
    if (!PasswordHash::plainEquals(typed, m_unlockInfoPassword))
        return false;
    // The plain text matched, so it is replaced by its hash, in the table and in memory; the next
    // check then takes the hash branch above.
    SetUnlockInfoPassword(typed);
    return true;
}

// Converts a plain stored password that no successful check has converted yet. Once it is a hash,
// or when it is empty, further calls do nothing, so SaveAll can call this each time.
void TProjProperties::MigratePlainUnlockInfoPassword()
{
    if (!m_unlockInfoPassword.isEmpty() && !PasswordHash::isHash(m_unlockInfoPassword))
        SetUnlockInfoPassword(m_unlockInfoPassword);
}
