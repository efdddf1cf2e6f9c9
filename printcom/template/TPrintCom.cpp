/*
 * Holds one report template and answers questions about it: lists of its objects, lookups by ID or
 * name, and the rectangles that other objects can be anchored to. The objects are owned by
 * m_lists; getters and finders hand out borrowed pointers, which must not be used after
 * ClearTemplate() or the end of the component. ClearTemplate() brings the template data back to
 * the Created state and also serves the constructor. The setup slots at the end change nothing in
 * this class.
 */
#include "printcom/template/TPrintCom.h"

#include "platform/SqlDatabase.h"
#include "printcom/data/PrintComData.h"
#include "project/storage/StorageFiles.h"

#include <QDir>
#include <algorithm>

TPrintCom::TPrintCom()
{
    // The qualified name states which version runs: parts of a derived class do not exist yet
    // during this constructor.
    TPrintCom::ClearTemplate();
}

TPrintCom::~TPrintCom() = default;

void TPrintCom::SetScaling(double value)
{
    // Keeps the scale from reaching zero or going negative; there is no upper limit.
    m_scaling = value <= 0.1 ? 0.1 : value;
}

void TPrintCom::SetPreviewRows(int value)
{
    // Out-of-range requests are moved to the nearest limit: 0 gives 1 and 9 gives 4.
    m_previewRows = std::clamp(value, 1, 4);
}

void TPrintCom::SetPreviewCols(int value)
{
    m_previewCols = std::clamp(value, 1, 4);
}

// Only stores the text with the settings. TempFolder() does not read it, and ClearTemplate()
// discards it.
void TPrintCom::SetTempFolder(const QString& text)
{
    Settings.TempFolderText = text;
}

QString TPrintCom::TempFolder() const
{
    // A template is outside input: its "临时目录" never chooses where the
    // program writes. Each component has a private folder in the program's
    // temporary folder, made on first use, removed with the component and
    // claimed for the start-up clean-up should the program die first.
    if (!m_tempDir)
        m_tempDir = makeClaimedTempFolder(QStringLiteral("report-data"));
    // The trailing slash lets callers append a file name directly. An empty result means there is
    // no folder, and must be checked before joining a name, which would otherwise become a
    // relative path. The next call then tries again.
    return m_tempDir ? m_tempDir->path() + QLatin1Char('/') : QString();
}

// Resets what belongs to the template. Scaling, the preview grid and the temporary folder belong
// to the component and survive.
void TPrintCom::ClearTemplate()
{
    // Destroys the owned objects, so pointers obtained earlier from the getters and finders dangle
    // from here on.
    m_lists = TTemplateLists();
    // Copied out first because the next assignment replaces the whole settings object, name
    // included.
    const QString templateName = Settings.TemplateName;
    Settings = TTemplateSettings();
    Settings.TemplateName = templateName; // replaced by the next load
    Bands = TTemplateBands();
    CrossTab = TCrossTabSettings();
    m_plan = TPagePlan();
    m_warned.clear();
    m_state = State::Created;
}

// ---- getters ----------------------------------------------------------------

namespace
{

// Fills the caller's list with borrowed pointers in stored order. The list is cleared first, so it
// can be reused without collecting old entries, and a null list is ignored.
template <class T> void fillList(QList<T*>* list, const std::vector<std::unique_ptr<T>>& owned)
{
    if (!list)
        return;
    list->clear();
    for (const auto& object : owned)
        list->append(object.get());
}

} // namespace

void TPrintCom::GetColumnHeadObjects(QList<TColumnRec*>* list) const
{
    fillList(list, m_lists.ColumnHeads);
}

void TPrintCom::GetColumnFootObjects(QList<TColumnRec*>* list) const
{
    fillList(list, m_lists.ColumnFoots);
}

void TPrintCom::GetFlowObjects(QList<TContentRec*>* list) const
{
    fillList(list, m_lists.FlowObjects);
}

void TPrintCom::GetBillObjects(QList<TContentRec*>* list) const
{
    fillList(list, m_lists.BillObjects);
}

void TPrintCom::GetCrossTabObjects(QList<TCrossContentRec*>* list) const
{
    fillList(list, m_lists.CrossTabs);
}

void TPrintCom::GetTableHeadObjects(QList<THeadRec*>* list) const
{
    fillList(list, m_lists.TableHeads);
}

void TPrintCom::GetTableFootObjects(QList<THeadRec*>* list) const
{
    fillList(list, m_lists.TableFoots);
}

void TPrintCom::GetActiveAreas(QList<TActiveAreaRec*>* list) const
{
    fillList(list, m_lists.Areas);
}

void TPrintCom::GetSumObjectsByType(int sumType, QList<TSumRec*>* list) const
{
    if (!list)
        return;
    // Cleared before the search, so a type without sums gives an empty list rather than the
    // previous contents.
    list->clear();
    for (const auto& sum : m_lists.Sums) {
        if (sum->SumType == sumType)
            list->append(sum.get());
    }
}

void TPrintCom::GetShapesByType(int shapeType, QList<TPicRec*>* list) const
{
    if (!list)
        return;
    // As with the sums, no match leaves the list empty.
    list->clear();
    for (const auto& shape : m_lists.Shapes) {
        if (shape->ShapeType == shapeType)
            list->append(shape.get());
    }
}

// ---- finders ----------------------------------------------------------------

namespace
{

// Returns the first match in stored order, so a later object with the same ID or name is not
// reached; null when nothing matches. Each entry is dereferenced, so the vector must not hold null
// pointers.
template <class T, class Match> T* findFirst(const std::vector<std::unique_ptr<T>>& owned, Match match)
{
    for (const auto& object : owned) {
        if (match(*object))
            return object.get();
    }
    return nullptr;
}

} // namespace

TFieldRec* TPrintCom::FindFieldByID(int id) const
{
    return findFirst(m_lists.Fields, [id](const TFieldRec& f) { return f.ID == id; });
}

TFieldRec* TPrintCom::FindFieldByName(const QString& name) const
{
    // The comparison is exact and case-sensitive.
    return findFirst(m_lists.Fields, [&name](const TFieldRec& f) { return f.Name == name; });
}

TParamRec* TPrintCom::FindParamByID(int id) const
{
    return findFirst(m_lists.Params, [id](const TParamRec& p) { return p.ID == id; });
}

TParamRec* TPrintCom::FindParamByName(const QString& name) const
{
    return findFirst(m_lists.Params, [&name](const TParamRec& p) { return p.Name == name; });
}

QList<QVariantList> TPrintCom::RunFormulaQuery(const QString& sql, const QVariantList& params)
{
    TDataSourceHandlers handlers;
    handlers.OnGetConnection = OnGetDataConnection;
    // The connection returned below may be this object, so it has to stay alive until the query
    // has run.
    SqlDatabase owned;
    SqlDatabase& db = PrintComData::QueryConnection(Settings.DbInfo, handlers, owned);
    return PrintComData::RunQueryColumns(db, sql, params, Settings.TemplateName, QueryBounds);
}

TTitleRec* TPrintCom::FindTitleByID(int id) const
{
    return findFirst(m_lists.Titles, [id](const TTitleRec& t) { return t.ID == id; });
}

TContentRec* TPrintCom::FindFlowObjectByFieldID(int id) const
{
    // The ID is that of the linked field, not of the flow object. Objects without a field are
    // skipped before their ID would be read.
    return findFirst(m_lists.FlowObjects, [id](const TContentRec& c) { return c.Field && c.Field->ID == id; });
}

// Searches column heads, then column foots, then the areas, and reports through where which of
// them matched: 0, 1 or 2, or -1 when none did. where may be null.
TColumnRec* TPrintCom::FindColumnByID(int id, int* where) const
{
    auto byId = [id](const TColumnRec& c) { return c.ID == id; };
    TColumnRec* found = nullptr;
    int place = -1;
    if ((found = findFirst(m_lists.ColumnHeads, byId)))
        place = 0;
    else if ((found = findFirst(m_lists.ColumnFoots, byId)))
        place = 1;
    else {
        for (const auto& area : m_lists.Areas) {
            for (const TAreaItem& item : area->Items) {
                // The loops run on after a match; the test of found keeps the first one.
                if (!found && item.Kind == AreaItemKind::Column && item.Column && item.Column->ID == id) {
                    found = item.Column.get();
                    place = 2;
                }
            }
        }
    }
    if (where)
        *where = place;
    return found;
}

// Looks only inside the areas, so the ID of a column head or foot gives null unless an area column
// shares it. The last matching area is returned, whereas FindColumnByID keeps the first matching
// column.
TActiveAreaRec* TPrintCom::FindAreaOfColumn(int id) const
{
    TActiveAreaRec* last = nullptr;
    for (const auto& area : m_lists.Areas) {
        for (const TAreaItem& item : area->Items) {
            if (item.Kind == AreaItemKind::Column && item.Column && item.Column->ID == id)
                last = area.get();
        }
    }
    return last;
}

std::optional<TAnchorArea> TPrintCom::FindAnchorArea(const QString& name) const
{
    // Uses the positions stored in the template itself. anchorArea takes the bands and the area
    // placement as arguments, so the same name rules can serve other positions.
    return anchorArea(name, Bands, [](const TActiveAreaRec& area) {
        return TAreaPlacement { area.Rect, area.MovesWithTotals, area.MovesWithFlow };
    });
}

std::optional<TAnchorArea> TPrintCom::anchorArea(const QString& name, const TTemplateBands& bands,
    const std::function<TAreaPlacement(const TActiveAreaRec&)>& areaOf) const
{
    auto bandArea = [](const TBand& band, bool withTotals, bool withFlow) {
        return TAnchorArea { band.Rect, band.LayerHeight, withTotals, withFlow };
    };
    // The fixed names are tested before the areas, so an area that bears one of them cannot be
    // found by it. The page comes from Settings, not from the bands passed in.
    if (name == QStringLiteral("报表"))
        return TAnchorArea { Settings.PageRect, double(Settings.PageRect.height()), false, false };
    if (name == QStringLiteral("表题"))
        return bandArea(bands.Title, false, false);
    if (name == QStringLiteral("表头"))
        return bandArea(bands.TableHead, false, false);
    if (name == QStringLiteral("栏头"))
        return bandArea(bands.ColumnHead, false, false);
    // The two flags say what shifts the anchor: table foot and column foot move with both totals
    // and flow, the totals band only with the flow, and the bands above stay put.
    if (name == QStringLiteral("表尾"))
        return bandArea(bands.TableFoot, true, true);
    if (name == QStringLiteral("栏尾"))
        return bandArea(bands.ColumnFoot, true, true);
    if (name == QStringLiteral("合计"))
        return bandArea(bands.Totals, false, true);
    if (name == QStringLiteral("流水"))
        return TAnchorArea { bands.Flow.Rect, bands.Flow.RowHeight, false, false };
    for (const auto& area : m_lists.Areas) {
        if (area->Name == name) {
            // Areas are placed per page later; their layer height is their
            // height shared by their layers.
            const TAreaPlacement placed = areaOf(*area);
            // A height of 100 over 3 layers gives 33.33; the cast keeps the fraction. An area
            // without layers gets 0 instead of a division by zero.
            const double layerHeight = area->Layers > 0 ? double(placed.Rect.height()) / area->Layers : 0;
            return TAnchorArea { placed.Rect, layerHeight, placed.MovesWithTotals, placed.MovesWithFlow };
        }
    }
    // An unknown name gives no value, so callers must test the result before reading it.
    return std::nullopt;
}

// ---- setup slots: nothing in the base ----------------------------------------

void TPrintCom::SetPageOrientation(const QString&)
{
}
void TPrintCom::SaveFlowRowHeight(const QString&)
{
}
bool TPrintCom::SaveTemplateToFile(const QString&)
{
    // Nothing was written, and false tells the caller so.
    return false;
}
bool TPrintCom::LoadTemplateFromFile(const QString&, int)
{
    // The current template is left as it was; this does not even clear it.
    return false;
}
void TPrintCom::CloseTemplateFile()
{
}
void TPrintCom::SetPaperName(const QString&)
{
}
void TPrintCom::SaveMargin(int, double)
{
}
// The pointer is neither used nor freed: the title stays in the template and remains valid after
// the call.
void TPrintCom::DeleteTitleObject(TTitleRec*)
{
}
void TPrintCom::DeleteSumObject(int)
{
}
void TPrintCom::DeleteFigureObject(TPicRec*)
{
}
void TPrintCom::SaveTitleArea(int, double)
{
}
void TPrintCom::SaveSumArea(int, double)
{
}
void TPrintCom::SaveHeadFootArea(int, int, double)
{
}
// Changes made through a borrowed pointer are already in the object; this slot adds nothing to
// them.
void TPrintCom::SaveSumObject(TSumRec*)
{
}
void TPrintCom::SaveColumnObject(int, TColumnRec*)
{
}
void TPrintCom::SaveFlowObject(TContentRec*)
{
}
void TPrintCom::SaveBillObject(TContentRec*)
{
}
void TPrintCom::SaveCrossTabObject(TCrossContentRec*)
{
}
void TPrintCom::SaveTitleObject(TTitleRec*)
{
}
void TPrintCom::SaveHeadFootObject(int, THeadRec*)
{
}
void TPrintCom::SaveFigureObject(TPicRec*)
{
}
void TPrintCom::SavePageNoObject(TPageRec*)
{
}
void TPrintCom::SaveParamObject(TParamRec*)
{
}
void TPrintCom::SaveActiveArea(const TAreaItem*)
{
}
// As with titles, the object stays in its list and the getters still return it.
void TPrintCom::DeleteHeadFootObject(int, THeadRec*)
{
}
void TPrintCom::DeletePageNoObject(TPageRec*)
{
}
