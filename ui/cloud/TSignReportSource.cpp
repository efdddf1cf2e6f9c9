#include "ui/cloud/TSignReportSource.h"

#include "platform/QmError.h"
#include "printcom/template/TPrintComXML.h"
#include "project/tender/TProjectData.h"
#include "reports/ReportPrintSettings.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConfig.h"
#include "reports/TReportConnection.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateManager.h"
#include "reports/TTemplateNode.h"
#include "ui/cloud/TPrintComRenderer.h"

namespace
{

// The signing window's narrow content: unlike the report window, draw types
// 3 and 5 keep the object's face and draw type 2 is sized as plain content.
void SignContentFont(
    const TReportConfig& config, TFontRec& font, int dataType, bool reading, int drawType, bool printing)
{
    if (!config.NarrowContent)
        return;
    const QString narrowFace = QStringLiteral("Arial Narrow");
    const int height = config.BodyFont.PixelHeight();
    const bool narrowType = dataType == 4 || dataType == 5;
    if (printing) {
        font.Name = narrowFace;
        font.Size = height * 4 / 3;
    } else if (drawType == 3 || drawType == 5) {
        font.Size = height;
    } else if (narrowType) {
        font.Name = narrowFace;
        font.Size = reading ? height * 7 / 6 : height * 4 / 3;
    } else {
        font.Name = config.BodyFont.Name;
        font.Size = height;
    }
}

} // namespace

TSignReportSource::TSignReportSource(
    TProjectData& tender, TMemoryReportManager& reports, const TReportConfig& config, TTemplateManager* templates)
    : m_tender(tender)
    , m_reports(reports)
    , m_config(config)
    , m_templates(templates)
    , m_prepare(std::make_unique<TReportPrepare>(tender))
    , m_connection(std::make_unique<TReportConnection>(tender))
{
}

TSignReportSource::~TSignReportSource() = default;

TReportOpener TSignReportSource::Opener()
{
    return [this](const TSignTemplate& entry, bool fillZero) -> std::unique_ptr<IReportRenderer> {
        return entry.Node ? Open(*entry.Node, fillZero) : nullptr;
    };
}

std::unique_ptr<IReportRenderer> TSignReportSource::Open(const TTemplateNode& node, bool fillZero)
{
    TTemplateNode* const shown = m_templates ? m_templates->Current : nullptr;
    try {
        return layOut(node, fillZero);
    } catch (const EAbort&) {
        // A tender picker of the form was cancelled: the template shown
        // before stays the current one.
        if (m_templates)
            m_templates->Current = shown;
        throw;
    }
}

std::unique_ptr<IReportRenderer> TSignReportSource::layOut(const TTemplateNode& node, bool fillZero)
{
    if (m_templates)
        m_templates->Current = const_cast<TTemplateNode*>(&node);
    if (node.DataPrepare != 0)
        m_prepare->Prepare(node.DataPrepare);
    if (!m_connection->SelectConnection(node))
        throw EAbort(); // the tender picker of its gather was cancelled
    std::unique_ptr<TPrintComXML> report = loadTemplate(node, fillZero);
    if (!report)
        return nullptr;
    report->FetchData();
    report->Paginate();
    return std::make_unique<TPrintComRenderer>(std::move(report));
}

std::unique_ptr<TPrintComXML> TSignReportSource::loadTemplate(const TTemplateNode& node, bool fillZero)
{
    TReportArchiver archiver;
    archiver.OpenArchive(node.DocumentFileName(m_tender.PhaseIndex()));
    const std::optional<QByteArray> document = archiver.ExtractToStream();
    auto report = std::make_unique<TPrintComXML>();
    if (!document || !report->LoadFromStream(*document))
        return nullptr;
    // The settings go into the document, which is read again so that every
    // object takes them the way a saved template would.
    ApplyReportSettings(*report, m_config, &node, fillZero);
    QByteArray adjusted;
    if (!report->SaveToStream(adjusted) || !report->LoadFromStream(adjusted))
        return nullptr;
    report->Settings.PadDecimals = fillZero;
    ApplyPaper(*report, m_config);
    bindEvents(*report);
    return report;
}

void TSignReportSource::bindEvents(TPrintCom& report)
{
    report.OnGetDatasetEvent = [this](const TDatasetInfoRec& info, TndDataSet*& dataSet) {
        // Type 0 is a template's own query text, which the signing window
        // does not run.
        if (info.DatasetType == 0)
            return;
        dataSet = m_reports.GetDataSet(info.DatasetType, m_tender);
        if (!dataSet && m_reports.PickerCancelled())
            throw EAbort(); // its tender picker was cancelled: no report is wanted
    };
    report.OnGetDataConnection = [this](SqlDatabase*& connection) { connection = m_connection->Connection(); };
    report.OnContentDisplay = [this](TFontRec& font, int dataType, bool reading, int drawType, bool printing) {
        SignContentFont(m_config, font, dataType, reading, drawType, printing);
    };
    report.OnCrossTabLabelShow = [&report](int valueIndex, double& left, double& right, bool& show, int showType) {
        CrossTabLabelShow(report, valueIndex, left, right, show, showType);
    };
}
