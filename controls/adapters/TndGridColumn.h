#pragma once

// The columns of a grid adapter over a data view: each names a field of the
// view and carries its width, alignment, fonts, editor kind and a header
// title whose caption may stack several header rows ("设计数量||数量1")
// with merged cells. Any change of a column or of the list re-lays the
// columns out on the grid.

#include <QFont>
#include <QString>
#include <Qt>
#include <memory>
#include <vector>

class TndGridColumn;
class TndGridColumnList;
class TndViewColumn;

// How the data cells of a column edit.
enum class TndGridEditType { sgeNormal, sgeCheckBox, sgeComboBox, sgeEllipsisBtn };

// The header of one column.
class TndGridColumnTitle
{
public:
    explicit TndGridColumnTitle(TndGridColumn* column);

    TndGridColumn* Column() const { return m_column; }

    const QString& Caption() const { return m_caption; }
    // A caption with "|" holds one part per header row; a trailing empty
    // part is dropped.
    void SetCaption(const QString& caption);
    // Sets the caption without telling the column (a field name taking it).
    void SetCaptionQuietly(const QString& caption);
    // The text of header row `row`: the whole caption in row 0 when it has
    // no "|", else its part (empty beyond the parts).
    QString CaptionPart(int row) const;
    int PartCount() const { return static_cast<int>(m_parts.size()); }

    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);

    // The merge width of this column's header cell per header row: "8|2".
    // Rows beyond the list count 1; 0 means covered by a merge from the left.
    QString CaptionAcrossCols() const;
    // Without "|" the text read as an integer (1 when it is none); with "|"
    // one entry per part, a part that is no integer raising EQmError.
    void SetCaptionAcrossCols(const QString& text);
    int AcrossCols(int row) const;
    const std::vector<int>& AcrossColsList() const { return m_acrossCols; }

    // The merge height of the header cell in row 0.
    int CaptionAcrossRows() const { return m_acrossRows; }
    void SetCaptionAcrossRows(int rows);
    int LeftMargin() const { return m_leftMargin; }
    int RightMargin() const { return m_rightMargin; }
    void SetLeftMargin(int margin);
    void SetRightMargin(int margin);

    void Assign(const TndGridColumnTitle& other);

private:
    void changed();
    void split();

    TndGridColumn* m_column;
    QString m_caption;
    std::vector<QString> m_parts; // only while the caption holds "|"
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QFont m_font;
    std::vector<int> m_acrossCols;
    int m_acrossRows = 1;
    int m_rightMargin = 2;
    int m_leftMargin = 2;
};

// One column of the adapter.
class TndGridColumn
{
public:
    explicit TndGridColumn(TndGridColumnList* list);
    virtual ~TndGridColumn();
    TndGridColumn(const TndGridColumn&) = delete;
    TndGridColumn& operator=(const TndGridColumn&) = delete;

    TndGridColumnList* Collection() const { return m_list; }
    int Index() const;

    // The view column shown; nullptr while the view is closed or has no
    // column of the field name.
    TndViewColumn* ViewColumn() const { return m_viewColumn; }
    void SetViewColumn(TndViewColumn* column) { m_viewColumn = column; }

    const QString& FieldName() const { return m_fieldName; }
    // The caption follows the field name while it was empty or equal to the
    // old name; the column is bound again.
    void SetFieldName(const QString& name);
    QString DisplayName() const;

    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int Width() const { return m_width; }
    void SetWidth(int width);
    // The column widens past its width to show every number in view whole
    // (the grid's figure columns); its width stays the least.
    bool FitsFigures() const { return m_fitsFigures; }
    void SetFitsFigures(bool fits);
    TndGridColumnTitle& Title() { return m_title; }
    const TndGridColumnTitle& Title() const { return m_title; }
    virtual bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    TndGridEditType EditType() const { return m_editType; }
    // Stores the kind and re-lays the columns out at once.
    void SetEditType(TndGridEditType type);

    // Copies width, figure fitting, visibility, font, field name, view
    // column, title, alignment and read-only flag (not the edit type).
    void Assign(const TndGridColumn& other);

    // Marks the column changed: the list re-lays the columns out.
    void Changed();

private:
    TndGridColumnList* m_list;
    TndViewColumn* m_viewColumn = nullptr;
    QString m_fieldName;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QFont m_font;
    bool m_visible = true;
    int m_width = 100;
    bool m_fitsFigures = false;
    TndGridColumnTitle m_title;
    bool m_readOnly = false;
    TndGridEditType m_editType = TndGridEditType::sgeNormal;
};

// What the column list tells its adapter.
class IndGridColumnOwner
{
public:
    // The list or one of its columns changed (column nullptr: the list).
    virtual void ColumnsChanged() = 0;
    // The column's field name changed: bind it again.
    virtual void ColumnFieldChanged(TndGridColumn* column) = 0;
    // The column is about to be shown or hidden.
    virtual void ColumnVisibilityChanged(TndGridColumn* /*column*/, bool /*visible*/) { }

protected:
    ~IndGridColumnOwner() = default;
};

// The columns of an adapter, owned by it.
class TndGridColumnList
{
public:
    explicit TndGridColumnList(IndGridColumnOwner* owner);
    virtual ~TndGridColumnList();
    TndGridColumnList(const TndGridColumnList&) = delete;
    TndGridColumnList& operator=(const TndGridColumnList&) = delete;

    IndGridColumnOwner* Owner() const { return m_owner; }
    int Count() const { return static_cast<int>(m_columns.size()); }
    TndGridColumn* Add();
    // nullptr outside 0..Count-1.
    TndGridColumn* GetItem(int index) const;
    TndGridColumn* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TndGridColumn* column) const;
    // The first column whose field name matches ignoring case; -1 or nullptr.
    int IndexOfField(const QString& name) const;
    TndGridColumn* FindColumn(const QString& name) const;
    void Delete(int index);
    void Clear();
    // One column per column of other, each assigned.
    void Assign(const TndGridColumnList& other);

    // Columns made by CreateDefaultColumns.
    bool AutoCreated() const { return m_autoCreated; }
    void SetAutoCreated(bool value) { m_autoCreated = value; }

    // Changes inside a bracket are told once at its end.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void Changed();
    // While set, changes are not told (the adapter is going away).
    void SetSilent(bool silent) { m_silent = silent; }
    // While loading from a form, field names leave the captions alone.
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }

protected:
    // Makes the columns Add appends.
    virtual std::unique_ptr<TndGridColumn> CreateColumn() { return std::make_unique<TndGridColumn>(this); }

private:
    friend class TndGridColumn;

    IndGridColumnOwner* m_owner;
    std::vector<std::unique_ptr<TndGridColumn>> m_columns;
    bool m_autoCreated = false;
    int m_updateCount = 0;
    bool m_pending = false;
    bool m_silent = false;
    bool m_loading = false;
};

// The font of new column cells and titles: "宋体", size 9.
QFont DefaultGridColumnFont();
