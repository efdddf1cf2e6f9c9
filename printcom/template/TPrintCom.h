#pragma once

#include "platform/SqlQueryGuard.h"
#include "printcom/draw/TPageCellSink.h"
#include "printcom/formula/TPrintComFormula.h"
#include "printcom/layout/TPagePlan.h"
#include "printcom/template/PrintComTypes.h"
#include "printcom/template/TVerticalColumn.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class SqlDatabase;
struct TPageDrawState;
struct TPagePlacement;
struct TCrossPage;
class TndDataSet;
class TndDataView;
class TKeyReader;
struct TKeyItem;
struct TShowKeys;
struct TAnchorTarget;

// Page-level settings of a template: identity, paper, unit, margins, the
// display adjustment and the data source.
struct TTemplateSettings {
    QString TemplateName;
    int VersionMajor = 1;
    int VersionMinor = 0;
    QString PaperName;
    QString OrientationText; // "横" is landscape, anything else portrait
    int PageWidth = 0; // pixels
    int PageHeight = 0;
    double PageWidthCm = 0;
    double PageHeightCm = 0;
    int PaperCode = 9; // 8 A3, 11 A5, 9 otherwise (workbook page set-up)
    QString UnitName;
    double PixelsPerUnit = 1.0;
    double MarginLeft = 0; // template units
    double MarginRight = 0;
    double MarginTop = 0;
    double MarginBottom = 0;
    TPixelRect PageRect; // the content rectangle inside the margins
    bool ContinuousDisplay = false;
    int ColumnsPerPage = 1; // 1 to 4
    bool MoveEmptyRowsUp = false;
    bool ShowEmptyRows = true;
    QString TempFolderText; // "临时目录" as the template gives it
    TDBInfoRec DbInfo;
    // A small inner margin on both sides (1 mm at the screen's 96 dpi): text
    // and amounts keep clear of the cell's borders.
    TCellPadding CellPadding { 4, 4, 2, 1 };
    bool PadDecimals = true;
    int LayoutKind = 0; // 2 flow, 5 cross-tab
    int PageCount = 0;
};

// The seven bands of a page and the shifts that take back the height of
// totals objects not shown on a page.
struct TTemplateBands {
    TBand Title; // 表题
    TBand TableHead; // 表头
    TBand ColumnHead; // 栏头
    TFlowBand Flow; // 流水
    TBand Totals; // 合计
    TBand ColumnFoot; // 栏尾
    TBand TableFoot; // 表尾
    double TotalsHeight = 0; // template units
    int GrandTotalShift = 0;
    int BillTotalShift = 0;
};

// Settings of a cross-tab template ("交叉字段信息").
struct TCrossTabSettings {
    bool Mode = false;
    int DisplayOrder = 0;
    bool HorizontalAdjust = false; // 横向调整
    bool HorizontalSum = false; // 横向统计
    bool HorizontalFill = false; // 横向填充
    bool VerticalSum = false; // 纵向统计
    bool VerticalFill = false; // 纵向填充
    int OutputType = 0;
    double MinWidth = 0; // pixels
    int ColumnsPerPage = 1;
    double ColumnWidth = 0; // pixels
};

// Every object list of a template. The owning lists hold the records; the
// others refer to records of the owning ones, in template order.
struct TTemplateLists {
    template <class T> using Owned = std::vector<std::unique_ptr<T>>;

    Owned<TParamRec> Params;
    QList<TParamRec*> IndependentParams, BillParams, FlowParams;
    Owned<TFieldRec> Fields;
    QList<TFieldRec*> BillFields, FlowFields, MasterKeyFields, DetailKeyFields;
    Owned<TSQLRec> BillQueries, FlowQueries;
    Owned<TDatasetInfoRec> BillDatasets, FlowDatasets;
    Owned<TVerticalColumn> VerticalColumns;
    Owned<TActiveAreaRec> Areas;
    Owned<TTitleRec> Titles;
    Owned<THeadRec> TableHeads, TableFoots;
    Owned<TColumnRec> ColumnHeads, ColumnFoots;
    Owned<TContentRec> BillObjects, FlowObjects;
    QList<TContentRec*> MergeObjects; // equal neighbouring values merged
    QList<TContentRec*> WrappedFlowObjects; // judge the row heights
    Owned<TGroupRec> Groups;
    Owned<TSumRec> Sums;
    Owned<TPageRec> PageNos;
    Owned<TPicRec> Shapes;
    Owned<TFigRec> Charts;
    Owned<TCrossContentRec> CrossTabs;
    std::map<int, QList<TCrossContentRec*>> CrossTabRoles; // roles 0..6 and 51
    Owned<TPrintComFormula> Formulas;
};

// A band or area an object anchors to, by its name (page numbers, shapes,
// charts).
struct TAnchorArea {
    TPixelRect Rect;
    double LayerHeight = 0;
    bool MovesWithTotals = false;
    bool MovesWithFlow = false;
};

// Where an active area stands on one page and whether it moves with the
// totals or the flow rows above it.
struct TAreaPlacement {
    TPixelRect Rect;
    bool MovesWithTotals = false;
    bool MovesWithFlow = false;
};

// The report component: a template (settings, bands and their objects) read
// from key lists. TPrintComXML reads and writes the template's XML form;
// data fetch, pagination and drawing build on this model.
class TPrintCom : public IFormulaOwner
{
public:
    TPrintCom();
    ~TPrintCom() override;
    TPrintCom(const TPrintCom&) = delete;
    TPrintCom& operator=(const TPrintCom&) = delete;

    TTemplateSettings Settings;
    TTemplateBands Bands;
    TCrossTabSettings CrossTab;
    bool Printing = false; // true while a print job draws
    // What each of the template's own queries and of its "sql" formulas may
    // cost (rows, time, size of a value).
    SqlQueryBounds QueryBounds;

    // ---- lifecycle ----
    enum class State { Created, Loaded, Fetched, Paginated };
    State state() const { return m_state; }

    // Pages shown in the preview: 1 to 4 each way.
    int PreviewRows() const { return m_previewRows; }
    int PreviewCols() const { return m_previewCols; }
    void SetPreviewRows(int value);
    void SetPreviewCols(int value);

    // ---- events; an empty one is skipped ----
    // (ConditionType, DataType, the value as text) of each bound parameter.
    std::function<void(int, int, const QString&)> OnSetParamEvent;
    // The stream type of a picture value at (source, row).
    std::function<void(int, int, int&)> OnSetStreamTypeEvent;
    // Text, font (both may be changed), the field's ID, the cell, the painter
    // (nullptr outside the canvas modes). Flow cells raise it; the bill event
    // is kept for hosts that assign it and never raised.
    using TDataPrintEvent = std::function<void(QString&, TFontRec&, int, const TPixelRect&, QPainter*)>;
    TDataPrintEvent OnBillDataPrintEvent;
    TDataPrintEvent OnFlowDataPrintEvent;
    std::function<void(const TDatasetInfoRec&, TndDataSet*&)> OnGetDatasetEvent;
    std::function<void(const TDatasetInfoRec&, TndDataView*&)> OnGetDataViewEvent;
    // Kept for hosts that assign it; no fetch asks it.
    std::function<void(const QString&, TndDataSet*&)> OnGetClientDatasetFileEvent;
    std::function<void(SqlDatabase*&)> OnGetDataConnection;
    // (value index, left %, right %, isShow, event tag) of a cross-tab cell.
    std::function<void(int, double&, double&, bool&, int)> OnCrossTabLabelShow;
    // (value index, top, bottom, isShow, event tag) of a cross-tab column head.
    std::function<void(int, double&, double&, bool&, int)> OnCrossTabColShow;
    std::function<void(QString&)> OnReplaceString;
    // (template name, page count, page drawn).
    std::function<void(const QString&, int, int)> OnProgress;

    // ---- data and pages ----
    // Fills the values of the bill fields and the flow fields by the data
    // kind of the template's database information (4 queries on the host's
    // connection, bill first; 5 the host's data sets and 6 its data views,
    // flow first, so that a heading can describe the rows; other kinds
    // fetch nothing). Errors of the fetch reach the caller, and the fields
    // then hold what they held before it.
    void FetchData();
    // For hosts that fill the fields' values themselves: the values count as
    // a new fetch.
    void MarkDataFetched();
    // Builds the page plan. Raises EPrintComError when a row pitch or the
    // rows per page is 0, and when the data were already paginated since
    // their fetch (pagination inserts and removes flow values).
    void Paginate();
    int GetPageCount() const { return m_plan.PageCount; }
    // The flow rows per page the run lays out: what pagination fitted to the
    // page, before it the template's own. The template keeps its value.
    int GetRowsPerPage() const { return m_plan.RowsPerPage.value_or(Bands.Flow.RowsPerPage); }
    const TPagePlan& Plan() const { return m_plan; }

    // ---- page drawing ----
    // Watermark and drawing settings the caller sets.
    bool WatermarkOn = false;
    QString WatermarkText;
    // The printable part of the printer's page in page pixels (the
    // watermark's place); the whole page when not set.
    TPixelRect PrinterPage;
    // The report frame of the export modes.
    bool ExportFrame = false;
    TBorderRec FrameBorder;

    // Draws page pageNo (1-based) on the painter at the offset, scaled by
    // Scaling(): mode Canvas for a paginated report, Layout for the
    // template's layout when there are no pages. Returns the lowest cell
    // bottom in page pixels, or -1 when the page is not in the plan. Every
    // page is drawn on a state of its own: the template is only read (the
    // messages shown once per report are all a drawing keeps).
    int DrawPage(int pageNo, QPainter& painter, int offsetX = 0, int offsetY = 0, TDrawMode mode = TDrawMode::Canvas);
    // The workbook (BeginPage with the page's grid, then the cells) and
    // output-data modes: every cell goes to the sink. Same result as DrawPage.
    int DrawPage(int pageNo, TDrawMode mode, TPageCellSink& sink);
    // The distinct x edges (colEdges) and y edges (rowEdges) of every cell of
    // the page, ascending, with the printable rectangle's left and top edge.
    int CollectPageGrid(int pageNo, QList<int>& rowEdges, QList<int>& colEdges);
    // The blank sheet a preview draws a page on, with its shadow.
    void DrawPageSheet(QPainter& painter, int x, int y) const;

    // ---- band and area layout per page ----
    int PageKind(int pageNo) const;
    bool IsAreaShownOnPage(int pageNo, int areaType) const;
    // Places the bands, areas and anchored objects for one page; the
    // template keeps its own rectangles.
    TPagePlacement LayoutAreas(int pageNo) const;

    // The text of a flow object's value at a flow row: formatted, affixes.
    // figure, when given, tells whether the text is a figure: a number the
    // object formats, or a text of one unbroken run such as a bill code
    // (IsUnbrokenRun); drawn on one line, never wrapped.
    QString RowValueText(const TContentRec& object, int source, bool* figure = nullptr) const;
    // The text of a totals object for a sum.
    QString TotalText(const TSumRec& sum, double value) const;
    // The number a flow object's text shows (RowValueText of a number
    // field), none for a text.
    TCellNumber RowValueNumber(const TContentRec& object, const QString& text) const;

    const TTemplateLists& Lists() const { return m_lists; }

    // Drawing scale; values of 0.1 or less become 0.1.
    double Scaling() const { return m_scaling; }
    void SetScaling(double value);

    // Raised for narrow objects with a field as they are read (and drawn):
    // font (may be changed), the field's type, isReading, draw type, printing.
    std::function<void(TFontRec&, int, bool, int, bool)> OnContentDisplay;

    // ---- settings texts ----
    void ReadVersion(const QString& text);
    // Paper and orientation into the page size; an unknown paper keeps A4
    // and tells the user once.
    void ReadPageInfo(const QString& text);
    void ReadUnit(const QString& text);
    void ReadMargins(const QString& text);
    void ReadDisplayAdjust(const QString& text);
    void ReadDatabaseInfo(const QString& text);
    // Keeps the template's "临时目录" text; the data fetch always works in
    // the component's own private temporary folder, whatever the text says.
    void SetTempFolder(const QString& text);
    QString TempFolder() const;

    // ---- band objects; kinds: -1 independent, 0 bill query, 1 flow query ----
    void ReadParamObject(const QString& text, int kind);
    void ReadFieldObject(const QString& text, int kind);
    void ReadTitleObject(const QString& text);
    void ReadTableHeadObject(const QString& text);
    void ReadTableFootObject(const QString& text);
    // Reads one key a table head, table foot or vertical strip item shares
    // (name, ID, prefix, default value, alignment, font, field, parameter,
    // and the display options keys allows); false for any other key.
    bool readHeadKey(TKeyReader& reader, const TKeyItem& item, THeadRec& head, const TShowKeys& keys) const;
    void ReadColumnHeadObject(const QString& text);
    void ReadColumnFootObject(const QString& text);
    // kind 0 flow display object, 1 bill display object
    void ReadContentObject(const QString& text, int kind);
    void ReadGroupObject(const QString& text);
    void ReadSumObject(const QString& text);
    void ReadShapeObject(const QString& text);
    TPageRec* ReadPageNoObject(const QString& text);
    void UpdateSumShifts();
    // The shifts that take back the height of the grand and bill totals
    // objects, into the bands given.
    void ComputeSumShifts(TTemplateBands& bands) const;

    // ---- areas, cross-tab, charts, formulas; nullptr for an empty text ----
    std::unique_ptr<TTextRec> ReadAreaTextItem(const QString& text, const TActiveAreaRec& area);
    std::unique_ptr<TSumRec> ReadAreaSumItem(const QString& text, const TActiveAreaRec& area);
    std::unique_ptr<TColumnRec> ReadAreaColumnItem(const QString& text, const TActiveAreaRec& area);
    void ReadCrossTabObject(const QString& text);
    void ReadChartObject(const QString& text);
    void ReadFormulaObject(const QString& text);

    // ---- getters: empty the caller's list, then append in template order ----
    void GetColumnHeadObjects(QList<TColumnRec*>* list) const;
    void GetColumnFootObjects(QList<TColumnRec*>* list) const;
    void GetFlowObjects(QList<TContentRec*>* list) const;
    void GetBillObjects(QList<TContentRec*>* list) const;
    void GetCrossTabObjects(QList<TCrossContentRec*>* list) const;
    void GetTableHeadObjects(QList<THeadRec*>* list) const;
    void GetTableFootObjects(QList<THeadRec*>* list) const;
    void GetActiveAreas(QList<TActiveAreaRec*>* list) const;
    void GetSumObjectsByType(int sumType, QList<TSumRec*>* list) const;
    void GetShapesByType(int shapeType, QList<TPicRec*>* list) const;

    // ---- finders: the first match in template order, or nullptr ----
    TFieldRec* FindFieldByID(int id) const override;
    TFieldRec* FindFieldByName(const QString& name) const override;
    TParamRec* FindParamByID(int id) const override;
    TParamRec* FindParamByName(const QString& name) const override;
    // The query of the "sql" formula function, on the connection of the
    // report's own queries and under the same read-only checks.
    QList<QVariantList> RunFormulaQuery(const QString& sql, const QVariantList& params) override;
    // Compiles every formula against this template's fields and parameters
    // (after the whole template is read: sections come in any order).
    void CompileFormulas();
    TTitleRec* FindTitleByID(int id) const;
    TContentRec* FindFlowObjectByFieldID(int id) const;
    // Column heads (where 0), column feet (1), column items of areas (2);
    // where -1 when not found.
    TColumnRec* FindColumnByID(int id, int* where = nullptr) const;
    // The last area holding a column item with this ID.
    TActiveAreaRec* FindAreaOfColumn(int id) const;
    // The band or area of an anchor name ("报表", "表题", …, or an area's
    // name); nullopt for an unknown name.
    std::optional<TAnchorArea> FindAnchorArea(const QString& name) const;

    // Empties the template and restores every default.
    virtual void ClearTemplate();

    // ---- setup slots: the base stores nothing; TPrintComXML writes its document ----
    virtual void SetPageOrientation(const QString& text);
    virtual void SaveFlowRowHeight(const QString& text);
    virtual bool SaveTemplateToFile(const QString& fileName);
    virtual bool LoadTemplateFromFile(const QString& fileName, int kind);
    virtual void CloseTemplateFile();
    virtual void SetPaperName(const QString& text);
    virtual void SaveMargin(int index, double value);
    virtual void DeleteTitleObject(TTitleRec* object);
    virtual void DeleteSumObject(int sumType);
    virtual void DeleteFigureObject(TPicRec* shape);
    virtual void SaveTitleArea(int layers, double height);
    virtual void SaveSumArea(int layers, double height);
    virtual void SaveHeadFootArea(int kind, int layers, double height);
    virtual void SaveSumObject(TSumRec* object);
    virtual void SaveColumnObject(int kind, TColumnRec* object);
    virtual void SaveFlowObject(TContentRec* object);
    virtual void SaveBillObject(TContentRec* object);
    virtual void SaveCrossTabObject(TCrossContentRec* object);
    virtual void SaveTitleObject(TTitleRec* object);
    virtual void SaveHeadFootObject(int kind, THeadRec* object);
    virtual void SaveFigureObject(TPicRec* shape);
    virtual void SavePageNoObject(TPageRec* object);
    virtual void SaveParamObject(TParamRec* param);
    virtual void SaveActiveArea(const TAreaItem* item);
    virtual void SaveDisplayAdjust() = 0;
    virtual void DeleteHeadFootObject(int kind, THeadRec* object);
    virtual void DeletePageNoObject(TPageRec* object);

protected:
    TTemplateLists m_lists;
    State m_state = State::Created;

private:
    // Shared readers of the object parsers (TPrintComObjects.cpp, TPrintComAreas.cpp).
    void placeInBand(const TBand& band, double first, double count, TPixelRect& rect, TPosInfoRec& pos) const;
    void placeAcross(const TBand& band, double left, double right, TPixelRect& rect, TPosInfoRec& pos) const;
    bool readShowInfo(const TKeyReader& reader, const TKeyItem& item, TShowInfoRec& show, const TShowKeys& keys) const;
    std::unique_ptr<TColumnRec> readColumnRec(const QString& text, const TBand& band, const QString& kind) const;
    std::unique_ptr<THeadRec> readHeadRec(
        const QString& text, const TBand& band, const QString& kind, bool englishDisplayKeys) const;
    void readAnchor(const TKeyReader& reader, const TKeyItem& item, TAnchorTarget target) const;
    void raiseNarrowNotice(TFontRec& font, const TFieldRec* field, const TShowInfoRec& show);
    bool readContentKey(const TKeyReader& reader, const TKeyItem& item, TContentRec& content);
    bool readSumKey(const TKeyReader& reader, const TKeyItem& item, TSumRec& sum, const TBand& band);
    void readPaperSize(const QString& paper, bool landscape, double& widthCm, double& heightCm) const;

    // The data fetch of both levels (TPrintComFetch.cpp).
    void fetchLevels();

    // Pagination (TPrintComPaginate.cpp, TPrintComPlan.cpp).
    bool dataConsistent() const;
    int rowPitch() const;
    void computeAreaHeights();
    void removeOrphanDetailRuns();
    void matchMasterDetail();
    void buildRowLayout();
    void layoutPlainRows();
    void layoutGroupedRows();
    void buildCrossTab();
    void measureWrappedLines();
    void placeRowsOnPages();
    void computeWrapStarts();
    int billPages(int bill) const;
    void buildPageTable();
    void crossPageTable();

    // Anchor areas among the bands given and the areas as areaOf places them.
    std::optional<TAnchorArea> anchorArea(const QString& name, const TTemplateBands& bands,
        const std::function<TAreaPlacement(const TActiveAreaRec&)>& areaOf) const;

    // Layout per page (TPrintComLayout.cpp).
    int pageOfEntry(int entry) const;
    int crossPageKind(int pageNo) const;
    std::optional<TAnchorArea> placedAnchor(const QString& name, const TPagePlacement& place) const;
    TPixelRect placeAnchored(
        const QString& areaName, bool percentMode, const TPosInfoRec& pos, const TPagePlacement& place) const;
    void stackBands(TTemplateBands& bands) const;
    void placeAreaItems(const TActiveAreaRec& area, const TPixelRect& a, TPagePlacement& place) const;
    void placeFlowBand(TPagePlacement& place, int upperSum, int lowerSum) const;
    void placeColumnObjects(TPagePlacement& place) const;
    void placeStripCaptions(TPagePlacement& place) const;
    static void moveDown(TPixelRect& rect, int dy);

    // Page drawing (TPrintComDrawPage.cpp, TPrintComBandObjects.cpp).
    TWorkbookPageSetup workbookPageSetup() const;
    int drawPage(int askedPage, TPageDrawState& s) const;
    void endGroup(TPageDrawState& s) const;
    void drawWatermark(TPageDrawState& s) const;
    // A cell in the page's mode. A figure (see RowValueText) is drawn on one
    // line, shrunk to fit, unless an event changed its text.
    void emitCell(TPageDrawState& s, const TPixelRect& rect, QString text, const TFontRec& font, int align,
        const TShowInfoRec& show, const TBorderRec& border, const TCellNumber& number = {}, bool figure = false) const;
    void warnOnce(TPageDrawState& s, const QString& text, const QString& title) const;
    void emitPicture(TPageDrawState& s, const TPixelRect& cell, const QString& file, int align,
        const TBorderRec& border, bool flowCell) const;
    int billOfPage(const TPageDrawState& s, int* pageInBill) const;
    int crossGroupOfPage(int page) const;
    QString fieldPageValue(const TPageDrawState& s, const TFieldRec& field) const;
    QString PageValueText(const TPageDrawState& s, const QString& own, const TFieldRec* field, const TParamRec* param,
        const TShowInfoRec& show, bool* figure = nullptr) const;
    // The number a PageValueText shows when its field or parameter holds
    // numbers.
    TCellNumber PageValueNumber(
        const QString& text, const TFieldRec* field, const TParamRec* param, const TShowInfoRec& show) const;
    QString NumberText(double value, const TShowInfoRec& show) const;
    // A sum as its object shows it: NumberText, blank for 0 with ShowZero
    // off, then the prefix and suffix.
    QString SumText(double value, const TShowInfoRec& show) const;
    void raiseContentDisplay(TFontRec& font, const QString& text, const TFieldRec* field, const TParamRec* param,
        const TShowInfoRec& show, const TPageDrawState& s) const;
    TPixelRect snakedColumn(const TPixelRect& rect, const TPixelRect& band, int k) const;
    void applyFrame(TBorderRec& border, bool left, bool right, bool top, bool bottom) const;
    void applySnakeRule(TBorderRec& border, int k) const;
    void drawVerticalColumns(TPageDrawState& s) const;
    void drawTitles(TPageDrawState& s) const;
    void drawHead(TPageDrawState& s, const THeadRec& head, int dy) const;
    void drawHeads(TPageDrawState& s, const std::vector<std::unique_ptr<THeadRec>>& heads, int dy) const;
    void drawColumn(TPageDrawState& s, const TColumnRec& column, const TPixelRect& band, int dy, bool foot) const;
    void drawColumns(
        TPageDrawState& s, const std::vector<std::unique_ptr<TColumnRec>>& columns, const TBand& band, int dy) const;
    void drawPageNumbers(TPageDrawState& s) const;
    void drawRedCross(QPainter& painter, const TPixelRect& rect) const;
    void drawShapes(TPageDrawState& s) const;
    void drawShapePicture(TPageDrawState& s, const TPicRec& shape) const;
    void drawBillObjects(TPageDrawState& s) const;
    void drawCharts(TPageDrawState& s) const;

    // Flow rows (TPrintComFlowRows.cpp).
    TPixelRect rowCell(const TPageDrawState& s, const TPixelRect& objectRect, int a, int b, int k) const;
    int layoutRowOfSlot(int slot) const;
    // The layout rows drawn on the page, [first, end): those that start on it.
    std::pair<int, int> pageLayoutRows(const TPageDrawState& s) const;
    void pageRowRange(TPageDrawState& s) const;
    void drawFlowRows(TPageDrawState& s) const;
    bool mergeBreaks(const TContentRec& object, int row, int next) const;
    void drawFlowSlot(TPageDrawState& s, int i, std::vector<int>& starts) const;
    void drawGroupTotal(TPageDrawState& s, const TLayoutRow& row, int slot, int k) const;
    TBorderRec exportBorder(const TContentRec& object, const TPixelRect& cell, int k, const TPageDrawState& s) const;
    QString wrappedText(
        const TPageDrawState& s, const TContentRec& object, const QString& text, int firstLine, int lastLine) const;
    void emitFlowCell(TPageDrawState& s, const TContentRec& object, const TPixelRect& cell, int source, int k,
        int firstLine, int lastLine) const;

    // Totals and areas (TPrintComTotals.cpp).
    double pageSum(const TFieldRec* field, const TPageDrawState& s) const;
    double fieldSum(const TFieldRec* field, int begin, int end) const;
    int billEndingOnPage(int page) const;
    double billSum(const TFieldRec* field, int bill) const;
    void drawTotals(TPageDrawState& s) const;
    double areaSum(const TSumRec& item, const TPageDrawState& s) const;
    void drawAreas(TPageDrawState& s) const;
    void drawAreaItem(TPageDrawState& s, const TPixelRect& area, const TAreaItem& item, int dy) const;

    // Cross-tab cells (TPrintComCrossCells.cpp).
    TCrossPage crossPage(const TPageDrawState& s) const;
    TPixelRect crossCell(
        const TPageDrawState& s, const TCrossContentRec& object, int rowSlot, int colSlot, bool totals) const;
    void emitCrossCell(TPageDrawState& s, const TCrossContentRec& object, const TPixelRect& cell, QString text,
        int fieldId, bool totals, const TCellNumber& number = {}, bool figure = false) const;
    void drawCrossCells(TPageDrawState& s) const;
    QList<TCrossContentRec*> crossRole(int role) const;
    void drawCrossEmptyRows(
        TPageDrawState& s, const TCrossPage& page, const TCrossContentRec& object, int colSlot) const;
    void drawCrossFillerColumns(TPageDrawState& s, const TCrossPage& page, const TCrossContentRec& object) const;
    void drawCrossRowHeads(TPageDrawState& s, const TCrossPage& page) const;
    void drawCrossColumnHeads(TPageDrawState& s, const TCrossPage& page) const;
    void drawCrossLabels(TPageDrawState& s, const TCrossPage& page) const;
    void drawCrossRowTotals(TPageDrawState& s, const TCrossPage& page) const;
    void drawCrossValues(TPageDrawState& s, const TCrossPage& page) const;

    double m_scaling = 1.0;
    int m_previewRows = 1;
    int m_previewCols = 1;
    TPagePlan m_plan;
    QSet<QString> m_warned; // messages shown once per report run, from its fetch on
    mutable std::unique_ptr<QTemporaryDir> m_tempDir;
};
