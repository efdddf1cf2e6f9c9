#pragma once

#include "ui/properties/PropertiesRules.h"

#include <QDialog>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class TMScrollBox;
class TProjectData;
class TProjectFrame;
class TStaffGrid;
class TVokComboBox;

// "项目属性": the settings of one open tender on three pages. "基础属性"
// holds six sections in one scrolled area (contract, road, payment base,
// unlock password, digits, dates) with a button per section; "计量参与人"
// the signers of each period and audit round; "显示设置" the display
// switches. LoadFromProject fills it, SaveToProject writes it back; neither
// runs the modal loop, so both can be driven directly.
class TProjectPropertiesForm : public QDialog
{
public:
    explicit TProjectPropertiesForm(TProjectData& tender, QWidget* parent = nullptr);
    ~TProjectPropertiesForm() override;

    void LoadFromProject();
    // Writes the pages into the tender in a fixed order: payment base,
    // contract and road texts, password, digits, dates, display switches.
    // A refused password change is reported and the rest still saved.
    void SaveToProject();
    // "确  定": closes the dialog as accepted, unless the password fields
    // hold a change that would be refused. Then the refusal is shown and the
    // dialog stays open with everything typed in it, the password section in
    // view and the field to mend in focus.
    void OkClicked();

    // ---- navigation
    void ShowPage(int page);
    int CurrentPage() const;
    // Scrolls the basic page to the section and presses its button alone.
    void ScrollToSection(TPropertiesSection section);
    void SetScrollPosition(int position);
    int ScrollPosition() const;
    TPropertiesSection PressedSection() const;

    // ---- the password fields: what leaving each of them does
    void LeaveCurrentPassword();
    void LeaveNewPassword();
    void LeaveConfirmPassword();

    // ---- the controls, for the tests
    QAbstractButton* PageButton(int page) const;
    QAbstractButton* SectionButton(TPropertiesSection section) const;
    QLineEdit* TextField(const QString& key) const;
    QComboBox* LoadLevelBox() const { return m_cbLoadLevel; }
    QSpinBox* SubsistStartBox() const { return m_seSubsistStart; }
    QSpinBox* QuantityDigitBox() const { return m_seQuantityDigit; }
    QSpinBox* TotalPriceDigitBox() const { return m_seTotalPriceDigit; }
    QSpinBox* PriceDigitBox() const { return m_sePriceDigit; }
    QCheckBox* DealPayAloneBox() const { return m_cbDealPayAlone; }
    QSpinBox* DealPayDigitBox() const { return m_seDealPayDigit; }
    QLineEdit* CurrentPasswordEdit() const { return m_edtCurrentPassword; }
    QLineEdit* NewPasswordEdit() const { return m_edtNewPassword; }
    QLineEdit* ConfirmPasswordEdit() const { return m_edtConfirmPassword; }
    QWidget* CurrentPasswordRow() const { return m_pnlCurrentPassword; }
    QLabel* PasswordHint() const { return m_lblPasswordHint; }
    QLabel* PasswordMark(int field) const { return m_passwordMarks[static_cast<std::size_t>(field)]; }
    QDateEdit* BaselineEdit() const { return m_deBaseline; }
    QDateEdit* DeadlineEdit() const { return m_deDeadline; }
    QLabel* DateHint() const { return m_lblDateHint; }
    TVokComboBox* PhasePicker() const { return m_cbbPhase; }
    TStaffGrid* StaffGrid() const { return m_staffGrid; }
    QCheckBox* SwitchBox(const QString& key) const;
    QLineEdit* ReportShadingEdit() const { return m_edtReportShading; }
    QLineEdit* ReportStateTextEdit() const { return m_edtReportShowStateText; }
    QAbstractButton* OkButton() const { return m_btnOk; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Built in TPropertiesPages.cpp.
    QWidget* makeBasicPage();
    QWidget* makeSection(TPropertiesSection section);
    void fillContractSection(QWidget* section);
    void fillRoadSection(QWidget* section);
    void fillPaymentSection(QWidget* section);
    void fillSecuritySection(QWidget* section);
    void fillDigitsSection(QWidget* section);
    void fillDatesSection(QWidget* section);
    QWidget* makeStaffPage();
    QWidget* makeDisplayPage();
    QLineEdit* addTextField(const QString& key);
    QLineEdit* addPasswordField(int field);

    TPropertiesState state() const;
    void scrolled();
    void dealPayAloneClicked();
    void applyDealPayDigitRule();
    void updateDateHint();
    void updateDisplayEnabling();
    void phaseChosen(int itemIndex);
    void setPasswordFault(int field, const QString& hint, bool fault);
    // What OK would do with the password fields.
    TPasswordChange passwordChange() const;

    void loadContract();
    void loadRoad();
    void loadPayment();
    void loadPassword();
    void loadDigits();
    void loadDates();
    void loadStaff();
    void loadDisplay();
    void savePayment();
    // The payment items' start amounts and limits, and the open period's
    // payment, calculated again from the stored money and digits.
    void recalculatePayment();
    void saveContract();
    void saveRoad();
    void savePassword();
    void saveDigits();
    void saveDates();
    void saveDisplay();

    TProjectData& m_tender;
    TPropertiesLocks m_locks;
    QButtonGroup* m_pageButtons;
    QButtonGroup* m_sectionButtons;
    QStackedWidget* m_pages;
    TVokComboBox* m_cbbPhase;
    TMScrollBox* m_sbBasic = nullptr;
    QWidget* m_basicContent = nullptr;
    QList<QPair<QString, QLineEdit*>> m_textFields;
    QLineEdit* m_edtContractPrice = nullptr;
    QLineEdit* m_edtStartedSubsist = nullptr;
    QLineEdit* m_edtMaterialSubsist = nullptr;
    QComboBox* m_cbLoadLevel = nullptr;
    QLineEdit* m_edtLoadLength = nullptr;
    QLineEdit* m_edtLaneCount = nullptr;
    QSpinBox* m_seSubsistStart = nullptr;
    QWidget* m_pnlCurrentPassword = nullptr;
    QLineEdit* m_edtCurrentPassword = nullptr;
    QLineEdit* m_edtNewPassword = nullptr;
    QLineEdit* m_edtConfirmPassword = nullptr;
    std::array<QLabel*, 3> m_passwordMarks {};
    QLabel* m_lblPasswordHint = nullptr;
    QSpinBox* m_seQuantityDigit = nullptr;
    QSpinBox* m_seTotalPriceDigit = nullptr;
    QSpinBox* m_sePriceDigit = nullptr;
    QCheckBox* m_cbDealPayAlone = nullptr;
    QSpinBox* m_seDealPayDigit = nullptr;
    QDateEdit* m_deBaseline = nullptr;
    QDateEdit* m_deDeadline = nullptr;
    QLabel* m_lblDateHint = nullptr;
    TStaffGrid* m_staffGrid = nullptr;
    QList<QPair<QString, QCheckBox*>> m_switches;
    QLineEdit* m_edtReportShading = nullptr;
    QLineEdit* m_edtReportShowStateText = nullptr;
    QAbstractButton* m_btnOk = nullptr;
};

// "项目属性" for the tender of a work area: the dialog loaded, shown modally
// and, on OK, saved; the work area then applies the display switches.
void ShowProjectPropertiesDialog(TProjectFrame& frame);
