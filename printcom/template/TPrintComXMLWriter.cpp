// Writing changed settings and objects back into a template's XML document,
// and saving the document.
#include "printcom/template/KeyListWriter.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintComXML.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QStringEncoder>

// Carries edited settings and objects back into the XML document in m_doc and turns that document
// into bytes or a file. A save method for an object first checks that a document is loaded and
// that the object is still listed, then rebuilds its whole key list and stores it as one attribute
// of the element that m_elements maps to the object's address. Deleting takes the element, the
// mapping and the list entry away together. These changes stay in memory until SaveToStream or
// SaveTemplateToFile is called.
bool TPrintComXML::SaveToStream(QByteArray& stream) const
{
    if (!m_doc)
        return false;
    QString text = m_doc->toString(1);
    // The declaration is held as text apart from the document, so it goes in front before
    // encoding. Its text is not adjusted here, so m_gbEncoded has to agree with the encoding it
    // names.
    if (!m_declaration.isEmpty())
        text.prepend(m_declaration + QLatin1Char('\n'));
    if (m_gbEncoded) {
        QStringEncoder encoder("GB18030");
        stream = encoder.encode(text);
    } else {
        stream = text.toUtf8();
    }
    return true;
}

bool TPrintComXML::SaveTemplateToFile(const QString& fileName)
{
    QByteArray bytes;
    // The bytes are built before the target is opened, so without a document the file is not
    // touched.
    if (!SaveToStream(bytes))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write and then makes commit() return false, so the result is
    // not tested here. The old file is replaced only by a successful commit.
    file.write(bytes);
    return file.commit();
}

// Finds the object's element by address, or creates one at the end of the section and remembers
// it, so a second save updates the same element instead of adding another. Callers must have
// checked m_doc.
QDomElement TPrintComXML::elementFor(const void* object, const QString& sectionName, const QString& childName)
{
    const auto found = m_elements.find(object);
    if (found != m_elements.end())
        return found->second;
    QDomElement element = m_doc->createElement(childName);
    section(sectionName).appendChild(element);
    remember(object, element);
    return element;
}

void TPrintComXML::writeObject(
    const void* object, const QString& sectionName, const QString& childName, const QString& keys)
{
    elementFor(object, sectionName, childName).setAttribute(QStringLiteral("内容"), keys);
}

// Takes an object out of the document and its list; an object that is not in the list changes
// nothing.
template <class T> void TPrintComXML::removeObject(std::vector<std::unique_ptr<T>>& list, T* object)
{
    const auto found = std::find_if(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
    if (found == list.end())
        return;
    const auto element = m_elements.find(object);
    // An object that was never read from or written to the document has no element, and only its
    // list entry goes.
    if (element != m_elements.end()) {
        QDomNode parent = element->second.parentNode();
        parent.removeChild(element->second);
        m_elements.erase(element);
    }
    // The object is kept alive in m_retired, so pointers to it held elsewhere stay valid and its
    // address, the key of m_elements, is not reused meanwhile. It must be moved out before erase
    // destroys the list entry.
    m_retired.push_back(std::shared_ptr<T>(std::move(*found)));
    list.erase(found);
}

namespace
{

// Compares addresses without dereferencing object, so a pointer that is no longer listed is simply
// not found.
template <class T> bool holds(const std::vector<std::unique_ptr<T>>& list, const T* object)
{
    return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}

const QString kMainInfo = QStringLiteral("主表信息");

} // namespace

// Paper name and orientation share one attribute, so a change to either rewrites both: "A4" and
// "横向" give "[A4][横向]".
void TPrintComXML::writePageInfo()
{
    section(kMainInfo).setAttribute(
        QStringLiteral("页面信息"), QStringLiteral("[%1][%2]").arg(Settings.PaperName, Settings.OrientationText));
}

void TPrintComXML::SetPageOrientation(const QString& text)
{
    if (!m_doc)
        return;
    // Stored first, because writePageInfo takes its text from Settings.
    Settings.OrientationText = text;
    writePageInfo();
}

void TPrintComXML::SetPaperName(const QString& text)
{
    if (!m_doc)
        return;
    Settings.PaperName = text;
    writePageInfo();
}

// The text is stored and written as given, without being parsed or checked.
void TPrintComXML::SaveFlowRowHeight(const QString& text)
{
    if (!m_doc)
        return;
    Bands.Flow.RowHeightText = text;
    section(QStringLiteral("流水显示对象信息")).setAttribute(QStringLiteral("层高"), text);
}

void TPrintComXML::SaveMargin(int index, double value)
{
    if (!m_doc)
        return;
    // This order fixes both the meaning of index (0 left, 1 right, 2 top, 3 bottom) and the order
    // of the brackets in the attribute.
    double* margins[] = { &Settings.MarginLeft, &Settings.MarginRight, &Settings.MarginTop, &Settings.MarginBottom };
    // Another index changes no margin, but the attribute is still rewritten from Settings.
    // SaveMargin(1, 10) replaces the right margin, the second bracket, and repeats the other
    // three.
    if (index >= 0 && index < 4)
        *margins[index] = value;
    QString text;
    for (const double* margin : margins)
        text += QLatin1Char('[') + FormatTemplateReal(*margin) + QLatin1Char(']');
    section(kMainInfo).setAttribute(QStringLiteral("页边距"), text);
}

// Takes no values of its own: the caller changes Settings first, and all five values are then
// written as one key list.
void TPrintComXML::SaveDisplayAdjust()
{
    if (!m_doc)
        return;
    section(kMainInfo).setAttribute(QStringLiteral("显示调整参数"),
        DisplayAdjustKeyList(Settings.ContinuousDisplay, Settings.ColumnsPerPage, Scaling(), Settings.MoveEmptyRowsUp,
            Settings.ShowEmptyRows));
}

namespace
{

// A QDomElement copy refers to the same node, so setting attributes on the parameter changes the
// document.
void writeArea(QDomElement element, int layers, double height)
{
    element.setAttribute(QStringLiteral("高度"), FormatTemplateReal(height));
    element.setAttribute(QStringLiteral("层数"), QString::number(layers));
}

// Any kind but 0 gives the foot section, so callers reject values other than 0 and 1 beforehand.
QString headFootSection(int kind)
{
    return kind == 0 ? QStringLiteral("表头信息") : QStringLiteral("表尾信息");
}

} // namespace

void TPrintComXML::SaveTitleArea(int layers, double height)
{
    if (!m_doc)
        return;
    writeArea(section(QStringLiteral("表题信息")), layers, height);
    Bands.Title.LayerCount = layers;
}

// Keeps both height and layer count in Bands as well as in the document.
void TPrintComXML::SaveSumArea(int layers, double height)
{
    if (!m_doc)
        return;
    writeArea(section(QStringLiteral("合计信息")), layers, height);
    Bands.TotalsHeight = height;
    Bands.Totals.LayerCount = layers;
}

// Writes to the document only; no value in Bands is updated here.
void TPrintComXML::SaveHeadFootArea(int kind, int layers, double height)
{
    if (!m_doc || (kind != 0 && kind != 1))
        return;
    writeArea(section(headFootSection(kind)), layers, height);
}

// The caller edits the object in place and then calls this. The list check comes first, so the key
// list is built only from an object the list still owns.
void TPrintComXML::SaveSumObject(TSumRec* object)
{
    if (m_doc && holds(m_lists.Sums, object))
        writeObject(object, QStringLiteral("合计信息"), QStringLiteral("合计"), SumKeyList(*object));
}

void TPrintComXML::SaveColumnObject(int kind, TColumnRec* object)
{
    if (!m_doc || (kind != 0 && kind != 1))
        return;
    // Section and child element carry the same name here, so name is passed twice.
    const QString name = kind == 0 ? QStringLiteral("栏头信息") : QStringLiteral("栏尾信息");
    if (holds(kind == 0 ? m_lists.ColumnHeads : m_lists.ColumnFoots, object))
        writeObject(object, name, name, ColumnKeyList(*object));
}

void TPrintComXML::SaveFlowObject(TContentRec* object)
{
    if (m_doc && holds(m_lists.FlowObjects, object))
        writeObject(object, QStringLiteral("流水显示对象信息"), QStringLiteral("显示对象"), ContentKeyList(*object));
}

// Bill and flow objects use the same child name; only the section tells them apart.
void TPrintComXML::SaveBillObject(TContentRec* object)
{
    if (m_doc && holds(m_lists.BillObjects, object))
        writeObject(object, QStringLiteral("帐单显示对象信息"), QStringLiteral("显示对象"), ContentKeyList(*object));
}

void TPrintComXML::SaveCrossTabObject(TCrossContentRec* object)
{
    if (m_doc && holds(m_lists.CrossTabs, object))
        writeObject(object, QStringLiteral("交叉字段信息"), QStringLiteral("显示对象"), CrossTabKeyList(*object));
}

void TPrintComXML::SaveTitleObject(TTitleRec* object)
{
    if (m_doc && holds(m_lists.Titles, object))
        writeObject(object, QStringLiteral("表题信息"), QStringLiteral("表题"), TitleKeyList(*object));
}

void TPrintComXML::SaveHeadFootObject(int kind, THeadRec* object)
{
    if (!m_doc || (kind != 0 && kind != 1))
        return;
    if (holds(kind == 0 ? m_lists.TableHeads : m_lists.TableFoots, object))
        writeObject(object, headFootSection(kind), headFootSection(kind), HeadKeyList(*object));
}

void TPrintComXML::SaveFigureObject(TPicRec* shape)
{
    if (m_doc && holds(m_lists.Shapes, shape))
        writeObject(shape, QStringLiteral("图形信息"), QStringLiteral("图形对象"), ShapeKeyList(*shape));
}

void TPrintComXML::SavePageNoObject(TPageRec* object)
{
    if (m_doc && holds(m_lists.PageNos, object))
        writeObject(object, QStringLiteral("页码信息"), QStringLiteral("页码"), PageNoKeyList(*object));
}

void TPrintComXML::SaveParamObject(TParamRec* param)
{
    if (m_doc && m_lists.IndependentParams.contains(param))
        writeObject(param, QStringLiteral("独立参数信息"), QStringLiteral("参数对象"), ParamKeyList(*param));
}

// Unlike writeObject, this never creates an element: an item without a remembered one is left
// unwritten.
void TPrintComXML::SaveActiveArea(const TAreaItem* item)
{
    if (!m_doc || !item)
        return;
    QString keys;
    const void* object = nullptr;
    // Text is tested before Column, so an item holding both is saved as text.
    if (item->Text) {
        keys = TextItemKeyList(*item->Text);
        object = item->Text.get();
    } else if (item->Column) {
        keys = ColumnKeyList(*item->Column);
        object = item->Column.get();
    }
    // Items of other kinds are left as they are; an item's element was
    // remembered when the area was read.
    const auto found = object ? m_elements.find(object) : m_elements.end();
    if (found != m_elements.end())
        found->second.setAttribute(QStringLiteral("内容"), keys);
}

void TPrintComXML::DeleteTitleObject(TTitleRec* object)
{
    if (m_doc)
        removeObject(m_lists.Titles, object);
}

void TPrintComXML::DeleteHeadFootObject(int kind, THeadRec* object)
{
    if (!m_doc || (kind != 0 && kind != 1))
        return;
    removeObject(kind == 0 ? m_lists.TableHeads : m_lists.TableFoots, object);
}

// The shape stays alive after removal, because removeObject moves it to m_retired.
void TPrintComXML::DeleteFigureObject(TPicRec* shape)
{
    if (m_doc)
        removeObject(m_lists.Shapes, shape);
}

void TPrintComXML::DeletePageNoObject(TPageRec* object)
{
    if (m_doc)
        removeObject(m_lists.PageNos, object);
}

void TPrintComXML::DeleteSumObject(int sumType)
{
    if (!m_doc)
        return;
    // Runs backwards because removeObject erases entry i and shifts the later ones down. With
    // types 2, 5, 2 and sumType 2, index 2 goes, index 1 stays and index 0 goes, leaving 5.
    for (size_t i = m_lists.Sums.size(); i-- > 0;) {
        if (m_lists.Sums[i]->SumType == sumType)
            removeObject(m_lists.Sums, m_lists.Sums[i].get());
    }
}
