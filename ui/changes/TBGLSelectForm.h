#pragma once

#include "controls/grid/model/TColor.h"
#include "measure/changes/IChangeOrderPicker.h"
#include "measure/changes/TBGLPickRules.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TBGLData;
class TBGLSelectInfo;
class TKXGrid;
class TKxGridModel;
class TProjectData;

// "变更令选择": the change orders whose bills match one measured bill, with
// what is still available of each; the user ticks orders and gives each a
// quantity. Fixed mode: the quantities must add up to the given change
// quantity; free mode: their sum becomes it.
class TBGLSelectForm : public QDialog
{
public:
    enum class Mode { Fixed, Free };

    // oldSelection is the bill's current choice (not owned); the change
    // quantity is the new selection's quantity.
    TBGLSelectForm(TBGLData& data, const RoundingDigits& digits, const TBGLSelectInfo& oldSelection,
        double changeQuantity, Mode mode, QWidget* parent = nullptr);
    ~TBGLSelectForm() override;

    TKXGrid& zgBGL() const { return *m_grid; }
    QLabel& lblBGInfo() const { return *m_info; }
    QCheckBox& cbIncludeZeroQuantity() const { return *m_includeZero; }
    QPushButton& btnOk() const { return *m_ok; }
    double ChangeQuantity() const { return m_changeQuantity; }

    // Rebuilds the rows (ticks and typed quantities are dropped).
    void FillCandidates();
    // The checks of OK; true when the dialog closed with OK.
    bool btnOkClick();
    // The chosen total and the codes and quantities of the ticked rows.
    void WriteSelection(TBGLSelectInfo& selection) const;

private:
    void buildLayout();
    void setupColumns();
    void updateInfoLabel();
    double chosenTotal(int exceptRow = -1) const;
    bool ticked(int row) const;
    QString cellText(int col, int row) const;
    void setCellText(int col, int row, const QString& text);

    // The grid's handlers.
    void cellCanEdit(const QPoint& coord, bool& allow) const;
    void cellTextChanging(const QPoint& coord, QString& newValue, bool& accept);
    void cellValueChanged(int col, int row);
    void cellGetColor(const QPoint& coord, TColor& color) const;

    TBGLData& m_data;
    TBGLPickRules m_rules;
    const TBGLSelectInfo& m_old;
    double m_changeQuantity;
    Mode m_mode;
    std::vector<TBGLCandidate> m_rows;
    bool m_rewriting = false;
    QLabel* m_info = nullptr;
    TKXGrid* m_grid = nullptr;
    QCheckBox* m_includeZero = nullptr;
    QPushButton* m_ok = nullptr;
};

// Fixed mode (the measurement asks after a change quantity was typed) and
// free mode (the ellipsis button): on OK the selection is written into
// selection and true comes back.
bool ShowBGLSelectForm(const TBGLSelectInfo& oldSelection, TBGLSelectInfo& selection, TProjectData* tender);
bool ShowBGLSelectFormFree(const TBGLSelectInfo& oldSelection, TBGLSelectInfo& selection, TProjectData* tender);

// The measurement's change-order picker answered by the dialog.
class TBGLSelectPicker final : public IChangeOrderPicker
{
public:
    bool ShowBGLSelectForm(const TBGLSelectInfo& current, TBGLSelectInfo& selection, TProjectData* tender) override;
};
