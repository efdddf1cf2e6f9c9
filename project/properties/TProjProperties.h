#pragma once

#include "platform/QmError.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TPropertyInquiry.h"

#include <QString>
#include <memory>
#include <variant>
#include <vector>

class SqlDatabase;

// A property read or written before the properties were loaded.
QM_DECLARE_ERROR(EProjProperties, EQmError);

// The status text of a tender: "原报" while the contractor reports (0), "%d 审"
// during audit round n, and for -1 (finally approved) "批复" once the tender
// has periods, else "原报".
QString GetAuditStatusText(int auditStatus, int phaseCount);

// The contract's names and parties: B… the employer, C… and C…_2 the
// contractor, S… and S…_2 the supervisor. Written by SaveAll.
struct TContractInfo {
    QString BLegal, DealName, DealIndex, CLegal, CDate, BName, ProjectName, BDate, CName, SDate, SName, SLegal;
    QString DealType;
    QString SLegal_2, CName_2, CDate_2, CLegal_2, SName_2, SDate_2;
};

// The road's technical parameters. Written by SaveAll.
struct TRoadInfo {
    double LoadLength = 0;
    int LaneCount = 0;
    int LoadLevel = 0;
    QString EndPeg, StartPeg, DealPhase;
};

// The name/value settings of one tender, in the table ProjProperties of its
// main database, cached after Load. Setters write their row at once (the
// contract and road groups are written by SaveAll). Owns the tender's digit
// groups, which Load fills.
class TProjProperties
{
public:
    TProjProperties() = default;
    TProjProperties(const TProjProperties&) = delete;
    TProjProperties& operator=(const TProjProperties&) = delete;

    void Load(SqlDatabase& connection);
    // Whether Load has run: the properties of an open tender.
    bool IsLoaded() const { return m_inquiry != nullptr; }
    // Everything but the time group and UpdateFlag again.
    void Reload();
    // The contract and road groups, the payment digits (only while the
    // tender has no period), then Complete = True. A plain unlock password
    // left by an older version is stored as a hash from here on.
    void SaveAll();

    TDecimalManager& DecimalManager() { return m_decimalManager; }
    const TDecimalManager& DecimalManager() const { return m_decimalManager; }
    TPropertyInquiry& Inquiry();

    // Typed reads with a default, for properties without a getter.
    QString ReadString(const QString& name, const QString& defaultValue = {});
    int ReadInteger(const QString& name, int defaultValue);
    double ReadFloat(const QString& name, double defaultValue);
    bool ReadBool(const QString& name, bool defaultValue);

    // Read on demand.
    QString GetAuditCompany();
    int GetAuditStatus();
    int GetFinalAuditCount();
    QString GetAuditStatusText();
    static QString GetDigitFormat(int digits) { return TDecimal::GetFormatString(digits); }
    void SetAuditCompany(const QString& value);
    void SetAuditStatus(int value);
    void SetFinalAuditCount(int value);

    // Base group.
    int PhaseCount() const { return m_phaseCount; }
    bool LockedLedgerData() const { return m_lockedLedgerData; }
    double StartedSubsist() const { return m_startedSubsist; }
    double ContractPrice() const { return m_contractPrice; }
    double MaterialSubsist() const { return m_materialSubsist; }
    const QString& ZJJLPreText() const { return m_zjjlPreText; }
    int SubsistStart() const { return m_subsistStart; }
    void SetPhaseCount(int value);
    void SetStartedSubsist(double value);
    void SetContractPrice(double value);
    void SetMaterialSubsist(double value);
    void SetZJJLPreText(const QString& value);
    void SetSubsistStart(int value);
    void SetPhaseIndex(int value);

    // Report group.
    bool ShowPriceChange() const { return m_showPriceChange; }
    bool ShowBGLCode() const { return m_showBGLCode; }
    bool ShowDesignQuantity() const { return m_showDesignQuantity; }
    bool ShowAlias() const { return m_showAlias; }
    bool ShowReportShading() const { return m_showReportShading; }
    const QString& ReportShading() const { return m_reportShading; }
    bool ReportShowState() const { return m_reportShowState; }
    bool ReportShowStateWithoutReply() const { return m_reportShowStateWithoutReply; }
    const QString& ReportShowStateText() const { return m_reportShowStateText; }
    bool ShowOverRange() const { return m_showOverRange; }
    bool ShowApprovalCode() const { return m_showApprovalCode; }
    void SetShowPriceChange(bool value);
    void SetShowBGLCode(bool value);
    void SetShowDesignQuantity(bool value);
    void SetShowAlias(bool value);
    void SetShowReportShading(bool value);
    void SetReportShading(const QString& value);
    void SetReportShowState(bool value);
    void SetReportShowStateWithoutReply(bool value);
    void SetReportShowStateText(const QString& value);
    void SetShowOverRange(bool value);
    void SetShowApprovalCode(bool value);

    // Contract and road groups: edited in the cache, written by SaveAll.
    TContractInfo& Contract() { return m_contract; }
    const TContractInfo& Contract() const { return m_contract; }
    TRoadInfo& Road() { return m_road; }
    const TRoadInfo& Road() const { return m_road; }

    // Digit group. The digit setters write the row and refresh the cached
    // format; the digit groups of DecimalManager are filled by Load and Reload.
    int QuantityDigit() const { return m_quantityDigit; }
    int TotalPriceDigit() const { return m_totalPriceDigit; }
    int PriceDigit() const { return m_priceDigit; }
    const QString& QuantityFormat() const { return m_quantityFormat; }
    const QString& TotalPriceFormat() const { return m_totalPriceFormat; }
    const QString& PriceFormat() const { return m_priceFormat; }
    int PriceDigitMin() const { return m_priceDigitMin; }
    bool DealPayAloneDigit() const { return m_dealPayAloneDigit; }
    void SetQuantityDigit(int value);
    void SetTotalPriceDigit(int value);
    void SetPriceDigit(int value);
    void SetPriceDigitMin(int value);
    // Keeps the flag and re-binds the payment digits; SaveAll writes it.
    void SetDealPayAloneDigit(bool value);

    // Time group.
    const QString& Baseline() const { return m_baseline; }
    const QString& Deadline() const { return m_deadline; }
    void SetBaseline(const QString& value);
    void SetDeadline(const QString& value);

    int UpdateFlag() const { return m_updateFlag; }
    void SetUpdateFlag(int value);

    // The unlock password is kept as a salted hash, never as typed.
    bool HasUnlockInfoPassword() const { return !m_unlockInfoPassword.isEmpty(); }
    // Stores the hash of the password; an empty text removes the password.
    void SetUnlockInfoPassword(const QString& password);
    // True when no password is set or the typed one matches. A plain value
    // left by an older version is compared as is and, when it matches,
    // replaced by its hash.
    bool CheckUnlockInfoPassword(const QString& typed);

private:
    // The properties kept in members: row name, member, default and the
    // group that reads it, each once in one table (TProjProperties.cpp).
    enum class Group { Base, Report, Digit, Time, Other };
    template <class T> struct Cached {
        const char16_t* name;
        T TProjProperties::*member;
        T fallback;
        Group group;
    };
    using AnyCached = std::variant<Cached<bool>, Cached<int>, Cached<double>, Cached<QString>>;
    static const std::vector<AnyCached>& cachedProperties();
    void readGroup(Group group);
    // Writes the row of the member's property, then the member, so that a
    // failed write leaves the cache as stored.
    template <class T> void setCached(T TProjProperties::*member, const T& value);

    void ReadBaseGroup();
    void ReadReportGroup();
    void ReadContractGroup();
    void ReadRoadGroup();
    void ReadDigitGroup();
    void ReadTimeGroup();
    void ReadUnlockInfoPassword();
    void WriteContractGroup();
    void WriteRoadGroup();
    void WriteDealPayDigits();
    void MigratePlainUnlockInfoPassword();
    void Write(const QString& name, const QVariant& value) { Inquiry().WriteValue(name, value); }

    std::unique_ptr<TPropertyInquiry> m_inquiry;
    TDecimalManager m_decimalManager;

    bool m_showPriceChange = false;
    int m_phaseCount = 0;
    bool m_lockedLedgerData = false;
    double m_startedSubsist = 0;
    double m_contractPrice = 0;
    double m_materialSubsist = 0;
    TContractInfo m_contract;
    TRoadInfo m_road;
    bool m_showBGLCode = true;
    QString m_zjjlPreText;
    QString m_unlockInfoPassword; // as stored: a hash, or a plain value of an older version
    bool m_showDesignQuantity = false;
    bool m_showAlias = false;
    int m_totalPriceDigit = 0;
    QString m_totalPriceFormat = QStringLiteral("0");
    int m_quantityDigit = 3;
    QString m_quantityFormat = QStringLiteral("0.###");
    int m_priceDigit = 2;
    QString m_priceFormat = QStringLiteral("0.##");
    int m_updateFlag = 0;
    bool m_showReportShading = false;
    QString m_reportShading;
    QString m_baseline;
    QString m_deadline;
    bool m_dealPayAloneDigit = false;
    bool m_reportShowState = true;
    bool m_reportShowStateWithoutReply = true;
    QString m_reportShowStateText = QStringLiteral("标段未批复");
    bool m_showOverRange = true;
    bool m_showApprovalCode = false;
    int m_subsistStart = 0;
    int m_priceDigitMin = 0;
};
