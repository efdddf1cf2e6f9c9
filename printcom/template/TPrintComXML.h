#pragma once

#include "printcom/template/TPrintCom.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>
#include <memory>
#include <unordered_map>

class QDomDocument;

// A band's extent in pixels and its layer height for a height in template
// units, its layer count (0: not given) and the pixels per unit.
struct TBandExtent {
    int Extent = 0;
    double LayerHeight = 0;
};
TBandExtent ComputeBandExtent(double height, int layers, double pixelsPerUnit);

// The report component with its template held as an XML document: a root
// element with the template name and one section element per kind of
// setting or object, each object a child element whose "内容" holds its key
// list. The sections may come in any order. Changed settings and objects are
// written back into the document, which can then be saved and reloaded.
class TPrintComXML : public TPrintCom
{
public:
    TPrintComXML();
    ~TPrintComXML() override;

    // Loads a template from the bytes of its XML form. An empty stream
    // returns false and keeps the loaded template. Otherwise the template is
    // cleared and read; on an error the document is dropped, false comes
    // back and LastError() names the section and object. A template declared
    // in GB2312 or GBK is decoded as GB18030.
    // A document nested deeper than kMaxTemplateDepth is refused before it
    // is parsed.
    bool LoadFromStream(const QByteArray& stream);
    static constexpr int kMaxTemplateDepth = 256;
    // Kind 1 loads the XML file; other kinds return false.
    bool LoadTemplateFromFile(const QString& fileName, int kind) override;
    // Why the last load failed, for the user.
    const QString& LastError() const { return m_lastError; }
    bool HasDocument() const { return m_doc != nullptr; }

    void ClearTemplate() override;
    void CloseTemplateFile() override;

    // Writes the document (with its declaration, in its declared encoding)
    // into stream, replacing its content; false without a document.
    bool SaveToStream(QByteArray& stream) const;
    // Saves the document through a side file renamed over the target.
    bool SaveTemplateToFile(const QString& fileName) override;

    // ---- settings and objects written back into the document ----
    void SetPageOrientation(const QString& text) override;
    void SaveFlowRowHeight(const QString& text) override;
    void SetPaperName(const QString& text) override;
    void SaveMargin(int index, double value) override;
    void DeleteTitleObject(TTitleRec* object) override;
    void DeleteSumObject(int sumType) override;
    void DeleteFigureObject(TPicRec* shape) override;
    void SaveTitleArea(int layers, double height) override;
    void SaveSumArea(int layers, double height) override;
    void SaveHeadFootArea(int kind, int layers, double height) override;
    void SaveSumObject(TSumRec* object) override;
    void SaveColumnObject(int kind, TColumnRec* object) override;
    void SaveFlowObject(TContentRec* object) override;
    void SaveBillObject(TContentRec* object) override;
    void SaveCrossTabObject(TCrossContentRec* object) override;
    void SaveTitleObject(TTitleRec* object) override;
    void SaveHeadFootObject(int kind, THeadRec* object) override;
    void SaveFigureObject(TPicRec* shape) override;
    void SavePageNoObject(TPageRec* object) override;
    void SaveParamObject(TParamRec* param) override;
    void SaveActiveArea(const TAreaItem* item) override;
    void SaveDisplayAdjust() override;
    void DeleteHeadFootObject(int kind, THeadRec* object) override;
    void DeletePageNoObject(TPageRec* object) override;

private:
    // Sets the message of a nesting too deep; returns within.
    bool refuseDeepNesting(bool within);
    // The first child of the root with this name, created at its end when
    // missing.
    QDomElement section(const QString& name);
    void takeDeclaration(const QByteArray& stream);
    void readSections();
    void readMainInfo(const QDomElement& root);
    void readIndependent();
    void readQueriesAndDatasets();
    void readVerticalColumns();
    void readAreas();
    void readBands();
    void readTotals();
    void readFlow();
    void resetFlowBand();
    void readCrossTab();
    // Calls read for every child element (of the name, when given) with a
    // non-empty "内容"; an error names the section and the object's place.
    template <class Read> void readObjects(const QDomElement& section, const QString& childName, Read read);
    void setRows(const TKeyReader& reader, const QString& rowHeightText);
    void remember(const void* object, const QDomElement& element);

    // The element of an object, or a new child of the section.
    QDomElement elementFor(const void* object, const QString& sectionName, const QString& childName);
    void writeObject(const void* object, const QString& sectionName, const QString& childName, const QString& keys);
    // Drops an object's element and retires the record (callers may still
    // hold it until the template is cleared).
    template <class T> void removeObject(std::vector<std::unique_ptr<T>>& list, T* object);
    void writePageInfo();

    std::unique_ptr<QDomDocument> m_doc;
    bool m_gbEncoded = false; // declared GB2312, GBK or GB18030
    QString m_declaration; // the XML declaration's text, written back as read
    QString m_lastError;
    std::unordered_map<const void*, QDomElement> m_elements;
    std::vector<std::shared_ptr<void>> m_retired;
};

template <class Read>
void TPrintComXML::readObjects(const QDomElement& sectionElement, const QString& childName, Read read)
{
    int place = 0;
    for (QDomElement child = sectionElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        ++place;
        if (!childName.isEmpty() && child.tagName() != childName)
            continue;
        const QString text = child.attribute(QStringLiteral("内容"));
        if (text.isEmpty())
            continue;
        try {
            read(child, text);
        } catch (const EPrintComError& error) {
            throw EPrintComError(QStringLiteral("“%1”第 %2 个对象（%3）：%4")
                                     .arg(sectionElement.tagName())
                                     .arg(place)
                                     .arg(child.tagName(), error.userMessage()));
        }
    }
}
