#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDealPaymentCommands;
class TProjectData;
class TndDataRecord;

// "设置计提期限": the accrual deadline of one payment item, none, by a number
// of periods or by an accumulated amount (completed, contract or change)
// given as a number or a formula. On reaching it the item is measured at
// once up to its limit. The caller writes the choice with SaveToRecord
// after OK.
class TDealPayPlanForm : public QDialog
{
public:
    TDealPayPlanForm(TndDataRecord& item, TProjectData& tender, QWidget* parent = nullptr);
    ~TDealPayPlanForm() override;

    // Choosing a kind (0 none, 1 periods, 2 amount) or a measure (0
    // completed, 1 contract, 2 change), as a click on its radio button does.
    void SetKind(int kind);
    void SetSubKind(int subKind);
    int Kind() const { return m_kind; }
    int SubKind() const { return m_subKind; }
    // Evaluates the limit (amount kind) and describes the choice.
    void UpdateResult();
    // The limit as last evaluated.
    double LimitValue() const { return m_limit; }
    // "确定": refuses a limit below what the measure has reached already,
    // otherwise closes with OK. Returns whether it closed.
    bool TryAccept();
    void SaveToRecord();

    // ---- parts shown to tests
    QRadioButton& KindButton(int kind) const { return *m_kinds[size_t(kind)]; }
    QRadioButton& SubKindButton(int subKind) const { return *m_subKinds[size_t(subKind)]; }
    QGroupBox& PeriodsGroup() const { return *m_gbPeriods; }
    QGroupBox& AmountGroup() const { return *m_gbAmount; }
    QSpinBox& PeriodsEdit() const { return *m_periods; }
    QLineEdit& LimitEdit() const { return *m_limitEdit; }
    QLabel& ValueLabel() const { return *m_value; }
    QLabel& ResultLabel() const { return *m_result; }
    QLabel& NoteLabel() const { return *m_note; }
    QPushButton& OkButton() const { return *m_ok; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void loadFromRecord();
    void applyKind();
    void describe();

    TndDataRecord& m_item;
    TProjectData& m_tender;
    std::unique_ptr<TDealPaymentCommands> m_commands;
    int m_kind = 0;
    int m_subKind = 0;
    // The limit as computed (never read back from its label), and the text
    // it was computed from.
    double m_limit = 0;
    QString m_limitText;
    std::array<QRadioButton*, 3> m_kinds {};
    std::array<QRadioButton*, 3> m_subKinds {};
    QGroupBox* m_gbPeriods = nullptr;
    QGroupBox* m_gbAmount = nullptr;
    QSpinBox* m_periods = nullptr;
    QLineEdit* m_limitEdit = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
