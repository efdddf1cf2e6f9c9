// The output side of the report window: printing, PDF and Excel files of the
// shown report or of every checked template, the template files, the
// settings and the paper.
#include "ui/reports/TReportsForm.h"

#include "controls/kit/tree/TExTreeView.h"
#include "platform/DurableFile.h"
#include "platform/FileNames.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "platform/XlsxTarget.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/TWorkbookExport.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "printcom/print/TReportPrinter.h"
#include "printcom/template/TPrintComXML.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FilePickers.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "ui/common/WaitCursor.h"
#include "ui/reports/ReportPrinter.h"
#include "ui/reports/TReportAdjustForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace
{

// Pages of one Excel part.
constexpr int kPagesPerPart = 20;
// Ranges up to this many pages more than the first go into one file.
constexpr int kLongestSingleFile = 30;

// Replaces target with source, written aside first; target is whole or as
// it was.
bool copyOver(const QString& source, const QString& target)
{
    // The copy goes to a side file first, so a copy that breaks off halfway leaves the old target
    // readable. The rename is tried only after a complete copy, and 0 from SyncAndRename counts as
    // success.
    const QString aside = ClaimedSideFileName(target);
    if (QFile::copy(source, aside) && SyncAndRename(aside, target) == 0)
        return true;
    // Reached when either the copy or the rename failed; the leftover side file must not stay
    // beside the target.
    QFile::remove(aside);
    return false;
}

} // namespace

// The dialog offers just the pages from..to and works on the caller's printer, so what the user
// sets there is on that object when printing starts. The result says only whether to go on.
std::function<bool(QPrinter&, int, int)> TReportsForm::PrintDialog = [](QPrinter& printer, int from, int to) {
    QPrintDialog dialog(&printer);
    dialog.setMinMax(from, to);
    dialog.setFromTo(from, to);
    return dialog.exec() == QDialog::Accepted;
};

// Collects the ticked templates in tree order by walking every node. AddTemplateNode starts nodes
// at check state 1; state 3 is the ticked one. A category stores no template pointer, so one left
// without children is still dropped by the null test. The pointers are those of the template
// manager's nodes, not copies.
QList<TTemplateNode*> TReportsForm::checkedTemplates() const
{
    QList<TTemplateNode*> nodes;
    for (TExTreeNode* node = m_tree->Items().GetFirstNode(); node; node = node->GetNext())
        if (!node->GetHasChildren() && node->GetCheckState() == 3)
            if (auto* leaf = static_cast<TTemplateNode*>(node->Data().value<void*>()))
                nodes.append(leaf);
    return nodes;
}

namespace
{

// Gives the command's name for use inside messages. Excel leaves the switch and takes the last
// return, so each path yields a text.
QString actionOf(TReportsForm::OutputKind kind)
{
    switch (kind) {
    case TReportsForm::OutputKind::Print:
        return QStringLiteral("打印");
    case TReportsForm::OutputKind::Pdf:
        return QStringLiteral("导出PDF");
    case TReportsForm::OutputKind::Excel:
        break;
    }
    return QStringLiteral("导出Excel");
}

} // namespace

// Goes from the most basic obstacle to the most specific and stops at the first, so the user gets
// one message. It tests the report already shown and loads nothing.
bool TReportsForm::canOutputShown(const QString& action, bool withRange)
{
    if (m_shownName.isEmpty()) {
        ShowWarning(QStringLiteral("请先在左侧的报表列表中选择一个报表，再%1。").arg(action));
        return false;
    }
    // Must come before the page count: a refused report has no pages either and would otherwise be
    // reported as lacking data.
    if (!m_shownRefusal.isEmpty()) {
        ShowWarning(m_shownRefusal.What + QStringLiteral("，无法%1。").arg(action) + m_shownRefusal.Hint);
        return false;
    }
    if (PageCount() == 0) {
        ShowWarning(noDataText(m_shownName, m_shownHint, action));
        return false;
    }
    if (!withRange)
        return true;
    const int first = RangeStart();
    const int last = RangeEnd();
    // Both ends must lie within the report: with 5 pages, a range of 2 to 7 is refused here, while
    // 4 to 2 passes and is caught by the order test below.
    if (first < 1 || last < 1 || first > PageCount() || last > PageCount()) {
        ShowWarning(QStringLiteral("打印范围“%1”至“%2”无效（报表共%3页），无法%4。请重新选择打印起始页码和结束页码。")
                        .arg(xcbStartPage->currentText(), xcbEndPage->currentText())
                        .arg(PageCount())
                        .arg(action));
        return false;
    }
    if (first > last) {
        ShowWarning(QStringLiteral("打印起始页码（%1）大于打印结束页码（%2），无法%3。请重新选择打印范围。")
                        .arg(first)
                        .arg(last)
                        .arg(action));
        return false;
    }
    return true;
}

// Outputs every ticked template in turn. Questions that hold for the whole batch, the Excel folder
// and the printer, come before any work, and a refusal there leaves the ticks as they were. PDF
// has no such question: OutputTemplate asks for a file name per template.
void TReportsForm::batchOutput(OutputKind kind)
{
    QString folder;
    if (kind == OutputKind::Excel
        && !SelectFolder(folder, QStringLiteral("请选择导出报表路径"), FileKindOfExtension(QStringLiteral("xlsx"))))
        return;
    if (kind == OutputKind::Print && !CheckPrinter(ReportPrinter()))
        return;
    const QList<TTemplateNode*> nodes = checkedTemplates();
    QStringList skipped;
    {
        // The destructor resets the progress display when this block ends, also when
        // OutputTemplate throws. The block closes before the summary warning, so the display is
        // ready again while that message is open.
        struct ReadyAgain {
            ~ReadyAgain() { ShowProgress(0, QStringLiteral("就绪")); }
        } ready;
        for (int i = 0; i < nodes.size(); ++i) {
            TTemplateNode* node = nodes[i];
            // Shows the share finished before this template: four templates give 0, 25, 50 and 75.
            // The division is safe from zero because the loop body needs at least one node.
            ShowProgress(int(i * 100 / nodes.size()), QStringLiteral("正在输出报表：%1").arg(node->Name));
            // The name comes from the template file, not from the tree text. Only the last suffix
            // is cut, so "a.b.srt" becomes "a.b.xlsx".
            const QString file = kind == OutputKind::Excel
                ? QDir(folder).filePath(QFileInfo(node->FileName).completeBaseName() + QStringLiteral(".xlsx"))
                : QString();
            const QString reason = OutputTemplate(*node, kind, file);
            if (!reason.isEmpty())
                skipped << QStringLiteral("“%1”：%2").arg(node->Name, reason);
        }
    }
    // Skipped templates lose their ticks too. While any tick remains, the output commands run a
    // batch instead of the shown report.
    m_tree->UncheckAll();
    if (!skipped.isEmpty())
        ShowWarning(QStringLiteral("以下报表没有%1：\r\n").arg(actionOf(kind)) + skipped.join(QStringLiteral("\r\n")));
}

// Works in m_batch, so the preview's engine and its pages stay untouched. A reason is returned as
// text for the batch summary; errors other than EAbort are not caught here and end the batch.
QString TReportsForm::OutputTemplate(TTemplateNode& node, OutputKind kind, const QString& file)
{
    if (!QFileInfo::exists(node.FileName))
        return QStringLiteral("报表模板文件“%1”不存在。").arg(QDir::toNativeSeparators(node.FileName));
    const WaitCursor wait;
    // Each template of a batch is prepared for its own data before it is
    // drawn: its opinions, preparation tables and database.
    if (const TRefusal refusal = loadDocument(node, *m_batch); !refusal.isEmpty())
        return refusal.What + QStringLiteral("。") + refusal.Hint;
    try {
        // Has to precede fetchPages: it sets Templates->Current, from which the engine's data set
        // handler takes the query text, and it chooses the database connection.
        prepareTemplate(node);
        fetchPages(*m_batch);
    } catch (const EAbort&) {
        return {}; // its tender picker was cancelled: as a file not chosen
    }
    if (m_batch->GetPageCount() == 0)
        return QStringLiteral("报表无数据。") + node.NoDataHint;
    switch (kind) {
    case OutputKind::Pdf: {
        QString pdf = m_batch->Settings.TemplateName + QStringLiteral(".pdf");
        // The name goes in as a suggestion and is then used as the path to write. A cancelled
        // choice writes nothing and still returns the empty reason, so the template is not listed
        // as skipped.
        if (SelectSaveFile(pdf, QStringLiteral("pdf")))
            SaveReportPdf(*m_batch, pdf, 1, m_batch->GetPageCount());
        break;
    }
    case OutputKind::Excel:
        ExportExcelRange(1, m_batch->GetPageCount(), *m_batch, file);
        break;
    case OutputKind::Print:
        SetPrinterPaper(m_services.Config->PaperName);
        PrintCopies(*m_batch, ReportPrinter(), 1);
        break;
    }
    return {};
}

void TReportsForm::xlbPrintCurPageClick()
{
    // The range boxes are not checked, since only m_currentPage is printed; an invalid range does
    // not block this command.
    if (!canOutputShown(QStringLiteral("打印当前页"), false))
        return;
    SetPrinterPaper(m_services.Config->PaperName);
    PrintPage(*m_preview, ReportPrinter(), m_currentPage, 1);
}

void TReportsForm::xlbPrintClick()
{
    // Ticked templates take precedence: the shown report is printed only when nothing is ticked.
    // The PDF and Excel commands follow the same rule.
    if (!checkedTemplates().isEmpty()) {
        batchOutput(OutputKind::Print);
        return;
    }
    if (!canOutputShown(QStringLiteral("打印")) || !CheckPrinter(ReportPrinter()))
        return;
    // The paper of the settings, whatever another window or print left on
    // the printer.
    SetPrinterPaper(m_services.Config->PaperName);
    if (PrintDialog(ReportPrinter(), RangeStart(), RangeEnd()))
        PrintPageRange(*m_preview, ReportPrinter(), RangeStart(), RangeEnd());
}

void TReportsForm::xlbToPDFClick()
{
    if (!checkedTemplates().isEmpty()) {
        batchOutput(OutputKind::Pdf);
        return;
    }
    if (!canOutputShown(QStringLiteral("导出PDF")))
        return;
    QString file = m_preview->Settings.TemplateName + QStringLiteral(".pdf");
    if (!SelectSaveFile(file, QStringLiteral("pdf")))
        return;
    // Set only after the file dialog has closed, so the wait cursor covers just the writing.
    const WaitCursor wait;
    SaveReportPdf(*m_preview, file, RangeStart(), RangeEnd());
}

void TReportsForm::xlbToExcelClick()
{
    if (!checkedTemplates().isEmpty()) {
        batchOutput(OutputKind::Excel);
        return;
    }
    if (!canOutputShown(QStringLiteral("导出Excel")))
        return;
    // The selected tree row names the file; without a selection the shown template's own name
    // serves.
    TExTreeNode* selected = m_tree->GetSelected();
    QString file = (selected ? selected->Text() : m_preview->Settings.TemplateName) + QStringLiteral(".xlsx");
    if (!SelectSaveFile(file, QStringLiteral("xlsx")))
        return;
    // The callback writes to the path it is handed, not to the captured name, and returns a list
    // because a long range becomes several files.
    WriteXlsxNamed(
        file, [this](const QString& xlsx) { return ExportExcelRange(RangeStart(), RangeEnd(), *m_preview, xlsx); });
}

QStringList TReportsForm::ExportExcelRange(int first, int last, TPrintComXML& engine, const QString& file)
{
    const WaitCursor wait;
    // The difference is one less than the number of pages: 1 to 31 gives 30 and stays in one file,
    // 1 to 32 gives 31 and is split.
    if (chkExcelMode->isChecked() || last - first <= kLongestSingleFile) {
        exportExcelFile(first, last, engine, file);
        return { file };
    }
    const QFileInfo info(file);
    QStringList parts;
    // Pages 5 to 40 give part 1 with 5 to 24 and part 2 with 25 to 40; part 3 would start at 45,
    // past the end, so the loop stops. The minimum below cuts the last part to the range.
    for (int part = 1; first + kPagesPerPart * (part - 1) <= last; ++part) {
        const int from = first + kPagesPerPart * (part - 1);
        const int to = std::min(first + kPagesPerPart * part - 1, last);
        const QString name = info.dir().filePath(
            QStringLiteral("%1[%2].%3").arg(info.completeBaseName()).arg(part).arg(info.suffix()));
        exportExcelFile(from, to, engine, name);
        parts << name;
    }
    return parts;
}

void TReportsForm::exportExcelFile(int first, int last, TPrintComXML& engine, const QString& file)
{
    // Half a unit of frame round the pages; no sides without the border's
    // vertical lines.
    TBorderRec margins;
    for (int side = 0; side < 4; ++side)
        margins.Width[side] = 0.5;
    if (!m_services.Config->BorderVertLines)
        margins.Width[TBorderRec::Left] = margins.Width[TBorderRec::Right] = 0;
    // The same box that keeps a long range in one file in ExportExcelRange is also passed to both
    // writers.
    const bool oneSheet = chkExcelMode->isChecked();
    // One branch first collects the pages in an output data object and writes that; the other
    // exports straight from the engine. Mind the differing argument orders: the last page comes at
    // the end in both page calls, far from the first.
    if (chkExcel2010->isChecked()) {
        TPrintComOutputData data;
        OutputPages(engine, data, nullptr, first, margins, last);
        ExportPagesToXlsx(data, engine.Settings.PaperName, oneSheet, {}, file);
    } else {
        ExportToWorkbook(engine, nullptr, first, nullptr, margins, oneSheet, file, last);
    }
}

// ---- template files -------------------------------------------------------------

void TReportsForm::tbImportSrtClick()
{
    QStringList files;
    if (!SelectOpenFiles(files, QStringLiteral("srt")))
        return;
    QDir().mkpath(m_services.Templates->Folder());
    for (const QString& file : std::as_const(files)) {
        const QString name = QFileInfo(file).fileName();
        const QString target = QDir(m_services.Templates->Folder()).filePath(name);
        // Choosing a file already in the template folder would mean copying it onto itself. Such a
        // file is passed over and the remaining ones are still imported.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) {
            ShowWarning(QStringLiteral("报表模板[%1]就在报表模板文件夹中，不需要导入。").arg(name));
            continue;
        }
        if (QFileInfo::exists(target)) {
            if (!ShowQuestion(QStringLiteral("已存在报表模板") + name + QStringLiteral(",是否覆盖原模板?")))
                continue;
            if (!copyOver(file, target)) {
                ShowWarning(QStringLiteral("报表模板[%1]无法复制。").arg(name));
                continue;
            }
            // An overwritten template keeps its node, to which its tree leaf points, so the node
            // is reread and no second leaf is added.
            if (TTemplateNode* node = m_services.Templates->FindByFileName(target))
                node->Reload();
        } else {
            if (!copyOver(file, target)) {
                ShowWarning(QStringLiteral("报表模板[%1]无法复制。").arg(name));
                continue;
            }
            AddTemplateNode(m_services.Templates->Add(target));
        }
    }
}

void TReportsForm::tbExportSrtClick()
{
    TTemplateNode* node = selectedTemplate();
    // Also the case when a category is selected, as its tree node carries no template.
    if (!node) {
        ShowWarning(QStringLiteral("请先在左侧的报表列表中选择要导出的报表模板。"));
        return;
    }
    QString file = node->Name + QStringLiteral(".srt");
    if (!SelectSaveFile(file, QStringLiteral("srt")))
        return;
    if (QFileInfo::exists(file) && !ShowQuestion(QStringLiteral("存在同名文件，是否覆盖？")))
        return;
    if (!copyOver(node->FileName, file))
        ShowWarning(QStringLiteral("报表模板无法导出到[%1]。").arg(file));
}

void TReportsForm::tbDeleteSrtClick()
{
    TTemplateNode* node = selectedTemplate();
    if (!node) {
        ShowWarning(QStringLiteral("请先在左侧的报表列表中选择要删除的报表模板。"));
        return;
    }
    // A file that stays would list the template again at the next opening.
    if (!QFile::remove(node->FileName) && QFileInfo::exists(node->FileName)) {
        ShowWarning(
            QStringLiteral("报表模板文件“%1”无法删除，模板没有删除。").arg(QDir::toNativeSeparators(node->FileName)));
        return;
    }
    // The leaf and Templates->Current both hold the bare node pointer, so both let go of it before
    // the manager removes the node.
    m_tree->Items().Delete(m_tree->GetSelected());
    if (m_services.Templates->Current == node)
        m_services.Templates->Current = nullptr;
    m_services.Templates->Remove(node);
    ShowSelectedReport();
}

// ---- settings and paper -----------------------------------------------------------

void TReportsForm::xlbSetupClick()
{
    // The column switches are the tender's while it is open.
    TProjProperties& properties = m_tender.Properties();
    // Settings are applied while a document is loaded, so a change needs the whole report built
    // again, not just a redraw. Tender properties that are not loaded are passed as null.
    if (ShowReportAdjust(*m_services.Config, this, properties.IsLoaded() ? &properties : nullptr))
        ShowSelectedReport();
}

void TReportsForm::PaperClick(const QString& paperName)
{
    m_services.Config->PaperName = paperName;
    SetPrinterPaper(paperName);
    // Kept at once, like every setting the user changes.
    m_services.Config->SaveToIni();
    // The paper is applied to the engine during loading, hence the full reload. This runs the
    // preparation again too, including the opinions dialog of templates that have one.
    ShowSelectedReport();
}
