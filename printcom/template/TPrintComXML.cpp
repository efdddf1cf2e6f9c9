// Reading a template from its XML form.
#include "printcom/template/TPrintComXML.h"

#include "platform/XmlDepth.h"
#include "printcom/template/KeyList.h"
#include "printcom/template/PrintComUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

// Loads a template's XML form and fills the settings and object lists that the base class holds.
// LoadTemplateFromFile hands the bytes to LoadFromStream, which picks a decoding, limits the
// nesting, parses, sets the declaration aside and lets readSections walk the sections. Those
// readers pass the key lists to inherited Read methods and, for many objects, remember which
// element a record came from. The steps share Settings, so the unit and page rectangle must be
// known before strips and bands are placed; ComputeBandExtent turns band heights into pixels. A
// load that fails after clearing ends with no document and a reason in m_lastError.
TBandExtent ComputeBandExtent(double height, int layers, double pixelsPerUnit)
{
    TBandExtent band;
    band.Extent = RoundEven(height * pixelsPerUnit);
    // The layer height comes from the rounded extent, so the layers fill the band exactly: height
    // 2.5, 2 layers and 10 pixels per unit give 25 and 12.5. With 0 layers it stays 0 and nothing
    // is divided.
    if (layers > 0)
        band.LayerHeight = double(band.Extent) / layers;
    return band;
}

TPrintComXML::TPrintComXML() = default;

TPrintComXML::~TPrintComXML() = default;

void TPrintComXML::ClearTemplate()
{
    m_doc.reset();
    // The keys are bare record addresses. An entry that outlived its record could be found again
    // by a new record at the same address.
    m_elements.clear();
    m_retired.clear();
    TPrintCom::ClearTemplate();
}

void TPrintComXML::CloseTemplateFile()
{
    // Drops just the document and the links into it; the settings, the object lists and the
    // retired records stay usable.
    m_doc.reset();
    m_elements.clear();
}

bool TPrintComXML::LoadTemplateFromFile(const QString& fileName, int kind)
{
    if (kind != 1)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Nothing has been cleared at this point, so a file that cannot be opened leaves the
        // loaded template in place.
        m_lastError = QStringLiteral("无法打开报表模板“%1”").arg(fileName);
        return false;
    }
    return LoadFromStream(file.readAll());
}

namespace
{

// The encoding the XML declaration names; empty when there is none.
QString declaredEncoding(const QByteArray& stream)
{
    const qsizetype end = stream.indexOf("?>");
    // With a byte order mark in front this test fails and the result is empty, which leaves the
    // encoding to the XML parser.
    if (!stream.startsWith("<?xml") || end < 0)
        return {};
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Latin-1 maps each byte to one character, so the declaration can be searched before the real
    // encoding is known.
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(stream.left(end)));
    // Upper case lets "gb2312" match the names in isGbEncoding.
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

bool isGbEncoding(const QString& encoding)
{
    return encoding == QStringLiteral("GB2312") || encoding == QStringLiteral("GBK")
        || encoding == QStringLiteral("GB18030") || encoding == QStringLiteral("CP936");
}

} // namespace

bool TPrintComXML::refuseDeepNesting(bool within)
{
    if (!within)
        m_lastError = QStringLiteral("报表模板的 XML 嵌套超过 %1 层，无法打开。").arg(kMaxTemplateDepth);
    return within;
}

bool TPrintComXML::LoadFromStream(const QByteArray& stream)
{
    if (stream.isEmpty()) {
        m_lastError = QStringLiteral("报表模板为空");
        return false;
    }
    ClearTemplate();
    // Must be empty before parsing: a message found afterwards is how a nesting refusal is told
    // from a syntax error.
    m_lastError.clear();
    m_doc = std::make_unique<QDomDocument>();
    m_gbEncoded = isGbEncoding(declaredEncoding(stream));
    QString message;
    int line = 0;
    int column = 0;
    bool parsed = false;
    if (m_gbEncoded) {
        // Qt's GB2312 decoder rejects characters real files hold; GB18030
        // is a superset of both GB2312 and GBK.
        QStringDecoder decoder("GB18030");
        const QString text = decoder.decode(stream);
        // Bytes that do not decode stop the load here, before replacement characters could get
        // into the template's texts.
        if (decoder.hasError()) {
            m_lastError = QStringLiteral("报表模板不是有效的 GB18030 文本");
            m_doc.reset();
            return false;
        }
        // The && keeps setContent from running at all on a document that is nested too deep.
        parsed = refuseDeepNesting(XmlNestingWithin(text, kMaxTemplateDepth))
            && m_doc->setContent(text, &message, &line, &column);
    } else {
        // The raw bytes go to the parser, which works out the encoding itself from a byte order
        // mark or the declaration.
        parsed = refuseDeepNesting(XmlNestingWithin(stream, kMaxTemplateDepth))
            && m_doc->setContent(stream, &message, &line, &column);
    }
    // Only refuseDeepNesting can have set a message by now; a syntax error is still without one
    // and gets its line and column below.
    if (!parsed && !m_lastError.isEmpty()) {
        m_doc.reset();
        return false;
    }
    if (!parsed) {
        m_lastError
            = QStringLiteral("报表模板的 XML 格式有误（第 %1 行第 %2 列）：%3").arg(line).arg(column).arg(message);
        m_doc.reset();
        return false;
    }
    takeDeclaration(stream);
    try {
        readSections();
        // Formula objects are the last section read, so compiling has to wait until readSections
        // is through.
        CompileFormulas();
    } catch (const EQmError& error) {
        m_lastError = error.userMessage();
        // Document and element map go together, so that no record stays tied to an element of a
        // dropped document.
        m_doc.reset();
        m_elements.clear();
        return false;
    }
    // Reached only when every section was read and the formulas compiled.
    m_state = State::Loaded;
    return true;
}

void TPrintComXML::takeDeclaration(const QByteArray& stream)
{
    // The declaration is kept apart and written back as it was: the
    // document object cannot write GB encodings itself.
    m_declaration.clear();
    const QDomNode first = m_doc->firstChild();
    // QDomDocument keeps the XML declaration as a processing instruction named "xml" in front of
    // the root.
    if (first.isProcessingInstruction() && first.nodeName() == QStringLiteral("xml")) {
        m_doc->removeChild(first);
        // The 2 takes in the "?>" itself: in <?xml version="1.0"?> it is found at 19, and 21
        // characters are kept.
        if (stream.startsWith("<?xml")) // not behind a byte order mark
            m_declaration = QString::fromLatin1(stream.left(stream.indexOf("?>") + 2));
    }
}

QDomElement TPrintComXML::section(const QString& name)
{
    // Needs a document. The result is never null, so callers read attributes and children without
    // testing, but merely asking for a missing section adds an empty one to the document.
    QDomElement root = m_doc->documentElement();
    if (root.isNull()) {
        root = m_doc->createElement(QStringLiteral("报表模板"));
        m_doc->appendChild(root);
    }
    QDomElement found = root.firstChildElement(name);
    if (found.isNull()) {
        found = m_doc->createElement(name);
        root.appendChild(found);
    }
    // A QDomElement is a handle on a shared node, so changes made through the result reach the
    // document.
    return found;
}

void TPrintComXML::remember(const void* object, const QDomElement& element)
{
    // A second call for the same record replaces its element.
    m_elements[object] = element;
}

void TPrintComXML::readSections()
{
    QDomElement root = m_doc->documentElement();
    if (root.isNull())
        throw EPrintComError(QStringLiteral("报表模板没有根元素"));
    // The order of these calls follows the geometry, not the document: main settings give the page
    // rectangle, vertical strips narrow it, the bands are stacked inside it, the totals stand on
    // the column foot, and the flow band takes the room left over.
    readMainInfo(root);
    readIndependent();
    readQueriesAndDatasets();
    readVerticalColumns();
    readAreas();
    readBands();
    // ReadContentObject appends the new record to a list chosen by its second argument, here 1 for
    // bill objects and 0 in readFlow. The record to remember is then the last of that list.
    readObjects(section(QStringLiteral("帐单显示对象信息")), {}, [this](const QDomElement& e, const QString& text) {
        ReadContentObject(text, 1);
        remember(m_lists.BillObjects.back().get(), e);
    });
    readTotals();
    readFlow();
    readObjects(section(QStringLiteral("图形信息")), {}, [this](const QDomElement& e, const QString& text) {
        ReadShapeObject(text);
        remember(m_lists.Shapes.back().get(), e);
    });
    // ReadPageNoObject returns its record, so no list has to be consulted.
    readObjects(section(QStringLiteral("页码信息")), {},
        [this](const QDomElement& e, const QString& text) { remember(ReadPageNoObject(text), e); });
    // Has to follow readFlow, because a cross-tab replaces the layout kind and the flow band set
    // there.
    readCrossTab();
    readObjects(section(QStringLiteral("参数图形信息")), {}, [this](const QDomElement& e, const QString& text) {
        ReadChartObject(text);
        remember(m_lists.Charts.back().get(), e);
    });
    readObjects(section(QStringLiteral("计算式信息")), {},
        [this](const QDomElement&, const QString& text) { ReadFormulaObject(text); });
}

void TPrintComXML::readMainInfo(const QDomElement& root)
{
    // The page never depends on a printer: geometry is computed at a fixed
    // logical resolution, so a template loads on a machine without one.
    const QDomElement main = section(QStringLiteral("主表信息"));
    // A missing attribute and an empty one both come back as empty text and are treated alike
    // below.
    auto attribute = [&main](const char16_t* name) { return main.attribute(QString::fromUtf16(name)); };
    try {
        // The root's name takes precedence; the one in "主表信息" is used when the root has none.
        Settings.TemplateName = root.attribute(QStringLiteral("名称"));
        if (!attribute(u"版本信息").isEmpty())
            ReadVersion(attribute(u"版本信息"));
        if (Settings.TemplateName.isEmpty())
            Settings.TemplateName = attribute(u"名称");
        // Read ahead of the page information, whose pixel height depends on ContinuousDisplay.
        if (!attribute(u"显示调整参数").isEmpty())
            ReadDisplayAdjust(attribute(u"显示调整参数"));
        if (!attribute(u"页面信息").isEmpty())
            ReadPageInfo(attribute(u"页面信息"));
        const QString unit = attribute(u"单位");
        // The unit is set even when none is given, since the margins and all later heights are
        // multiplied by its factor.
        ReadUnit(unit.isEmpty() ? QStringLiteral("象素点") : unit);
        if (!attribute(u"页边距").isEmpty())
            ReadMargins(attribute(u"页边距"));
        SetTempFolder(attribute(u"临时目录"));
        if (!attribute(u"数据库信息").isEmpty())
            ReadDatabaseInfo(attribute(u"数据库信息"));
    } catch (const EPrintComError& error) {
        // Puts the section's name in front of the message, as readObjects does for the sections it
        // walks.
        throw EPrintComError(QStringLiteral("“主表信息”：%1").arg(error.userMessage()));
    }
}

void TPrintComXML::readIndependent()
{
    readObjects(section(QStringLiteral("独立参数信息")), {}, [this](const QDomElement& e, const QString& text) {
        // The -1 marks a parameter that belongs to no query; readQueriesAndDatasets passes 0 for
        // bill and 1 for flow.
        ReadParamObject(text, -1);
        remember(m_lists.Params.back().get(), e);
    });
    readObjects(section(QStringLiteral("独立字段信息")), {},
        [this](const QDomElement&, const QString& text) { ReadFieldObject(text, -1); });
}

namespace
{

int intAttribute(const QDomElement& element, const QString& name, int min, int max)
{
    const TKeyReader reader(QStringLiteral("“%1”").arg(element.tagName()));
    return reader.toInt({ name, element.attribute(name) }, min, max);
}

double realAttribute(const QDomElement& element, const QString& name, double min, double max)
{
    const TKeyReader reader(QStringLiteral("“%1”").arg(element.tagName()));
    return reader.toReal({ name, element.attribute(name) }, min, max);
}

} // namespace

void TPrintComXML::readQueriesAndDatasets()
{
    // Goes through the holder's children twice, so all its parameters are read before its first
    // field, however they are mixed in the document.
    auto readChildren = [this](const QDomElement& holder, int kind) {
        readObjects(holder, QStringLiteral("参数对象"),
            [this, kind](const QDomElement&, const QString& text) { ReadParamObject(text, kind); });
        readObjects(holder, QStringLiteral("指标对象"),
            [this, kind](const QDomElement&, const QString& text) { ReadFieldObject(text, kind); });
    };
    const QDomElement queries = section(QStringLiteral("查询语句"));
    for (QDomElement e = queries.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Any other tag gives -1 and is skipped without an error.
        const int kind = e.tagName() == QStringLiteral("帐单查询对象") ? 0
            : e.tagName() == QStringLiteral("流水查询对象")            ? 1
                                                                       : -1;
        if (kind < 0)
            continue;
        auto query = std::make_unique<TSQLRec>();
        const QString openType = e.attribute(QStringLiteral("SQL打开方式"));
        // An open type that is missing or not a whole number keeps the record's default and does
        // not fail the load.
        if (IsIntegerText(openType))
            query->OpenType = intAttribute(e, QStringLiteral("SQL打开方式"), -1000, 1000);
        query->SQL = e.attribute(QStringLiteral("SQL语句"));
        // "qty { 5" becomes "qty < 5"; every "{" in the statement is replaced.
        query->SQL.replace(QLatin1Char('{'), QLatin1Char('<')); // templates write "{" for "<"
        (kind == 0 ? m_lists.BillQueries : m_lists.FlowQueries).push_back(std::move(query));
        readChildren(e, kind);
    }
    const QDomElement datasets = section(QStringLiteral("DATASET信息"));
    for (QDomElement e = datasets.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const int kind = e.tagName() == QStringLiteral("帐单DATASET对象") ? 0
            : e.tagName() == QStringLiteral("流水DATASET对象")            ? 1
                                                                          : -1;
        if (kind < 0)
            continue;
        auto binding = std::make_unique<TDatasetInfoRec>();
        binding->ID
            = intAttribute(e, QStringLiteral("ID"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        binding->Name = e.attribute(QStringLiteral("名称"));
        binding->DatasetType = intAttribute(e, QStringLiteral("DATASET类型"), -1000, 1000);
        (kind == 0 ? m_lists.BillDatasets : m_lists.FlowDatasets).push_back(std::move(binding));
        readChildren(e, kind);
    }
}

void TPrintComXML::readVerticalColumns()
{
    const QString name = QStringLiteral("表竖栏");
    QDomElement strip = section(name);
    // Takes at most two strips, and the second only when it directly follows the first; an element
    // with another tag ends the loop.
    for (int count = 0; count < 2 && !strip.isNull() && strip.tagName() == name; ++count) {
        auto column = std::make_unique<TVerticalColumn>(*this);
        // The second strip is placed in the rectangle the first has already narrowed.
        column->ReadFromXml(strip, Settings.PageRect, Settings.PixelsPerUnit);
        const int width = RoundEven(column->StripWidth * Settings.PixelsPerUnit);
        // With the page from 10 to 500 and a strip 20 wide, a right strip moves Right to 480 and a
        // left one moves Left to 30.
        if (column->isRightSide())
            Settings.PageRect.Right -= width;
        else
            Settings.PageRect.Left += width;
        m_lists.VerticalColumns.push_back(std::move(column));
        strip = strip.nextSiblingElement();
    }
}

namespace
{

int areaItemKind(const QString& tag)
{
    // The position in this list is the kind number, from 0 for "文本" to 7 for "表栏", so the order
    // must agree with AreaItemKind. An unknown tag gives -1.
    static const QStringList kinds
        = { QStringLiteral("文本"), QStringLiteral("参数"), QStringLiteral("字段"), QStringLiteral("合计"),
              QStringLiteral("图形"), QStringLiteral("参数图形"), QStringLiteral("页码"), QStringLiteral("表栏") };
    return int(kinds.indexOf(tag));
}

} // namespace

void TPrintComXML::readAreas()
{
    const QDomElement areas = section(QStringLiteral("活动区域信息"));
    for (QDomElement e = areas.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto area = std::make_unique<TActiveAreaRec>();
        area->Name = e.attribute(QStringLiteral("名称"));
        try {
            const QString type = e.attribute(QStringLiteral("类型"));
            area->AreaType = type.isEmpty() ? -1 : intAttribute(e, QStringLiteral("类型"), -1000, 1000);
            if (!e.attribute(QStringLiteral("ID")).isEmpty())
                area->ID = intAttribute(
                    e, QStringLiteral("ID"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            area->Height = realAttribute(e, QStringLiteral("高度"), 0, 1e4);
            area->Layers = intAttribute(e, QStringLiteral("层数"), 1, 1000);
        } catch (const EPrintComError& error) {
            throw EPrintComError(QStringLiteral("“活动区域信息”的区域“%1”：%2").arg(area->Name, error.userMessage()));
        }
        area->UpperArea = e.attribute(QStringLiteral("上接壤区域"));
        area->LowerArea = e.attribute(QStringLiteral("下接壤区域"));
        // The record stays where it is when its unique_ptr moves into the list, so this reference
        // remains valid below.
        TActiveAreaRec& added = *area;
        m_lists.Areas.push_back(std::move(area));
        int place = 0;
        for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            // Counts children of every kind from 1, so the number in an error matches the position
            // in the document.
            ++place;
            TAreaItem item;
            item.Kind = areaItemKind(child.tagName());
            const QString text = child.attribute(QStringLiteral("内容"));
            try {
                // The range test relies on text, parameter and field having neighbouring numbers.
                // Kinds without a branch here are kept as items that carry just their Kind.
                if (item.Kind >= AreaItemKind::Text && item.Kind <= AreaItemKind::Field)
                    item.Text = ReadAreaTextItem(text, added);
                else if (item.Kind == AreaItemKind::Sum)
                    item.Sum = ReadAreaSumItem(text, added);
                else if (item.Kind == AreaItemKind::Column)
                    item.Column = ReadAreaColumnItem(text, added);
            } catch (const EPrintComError& error) {
                throw EPrintComError(QStringLiteral("“活动区域信息”的区域“%1”第 %2 项：%3")
                                         .arg(added.Name)
                                         .arg(place)
                                         .arg(error.userMessage()));
            }
            // At most one of the three is set. Moving the item into the list afterwards hands over
            // the pointer, not the record, so the remembered address stays good.
            for (const void* object :
                { (const void*)item.Text.get(), (const void*)item.Sum.get(), (const void*)item.Column.get() }) {
                if (object)
                    remember(object, child);
            }
            added.Items.push_back(std::move(item));
        }
    }
}
