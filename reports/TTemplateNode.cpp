/*
 * Reads the plain header text of a template file into the fields of a TTemplateNode, without
 * deciphering the document. Loading takes the first bytes of the file, splits the text into
 * "key=value" lines and assigns each known key through a table of member pointers; templates
 * flagged with extras then load their interaction info. Errors of type EQmError are shown to the
 * user and not passed on, so the node still exists and has a name to be listed by.
 */
#include "reports/TTemplateNode.h"

#include "reports/TInteractInfo.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "reports/TReportArchiver.h"

#include <QFile>
#include <QFileInfo>
#include <variant>

namespace
{

// The node reads the header record up to the end of the text it looks at.
constexpr qint64 kHeadBytes = SrtFile::HeaderTextOffset + SrtFile::HeaderTextRead;

bool flagOf(QStringView value)
{
    // Exact match on the untrimmed value: "是" is true, while " 是", "1" or an empty value is false.
    return value == QStringView(u"是");
}

// Blanks around the number are allowed, so " 2 " gives 2. Empty, non-numeric or overflowing text
// gives 0.
int integerOf(QStringView value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

TTemplateNode::TTemplateNode(const QString& fileName)
    : FileName(fileName)
{
    load();
}

void TTemplateNode::Reload()
{
    // Has to come first: parsing assigns only the keys it finds, so a key since removed from the
    // file would otherwise keep its old value.
    resetValues();
    load();
}

// The variants sit in a subfolder named after the template: "t/a.srt" with period 3 gives
// "t/a/a_3.srt". Only the last suffix is dropped, so "a.b.srt" uses "a.b". Whether the file exists
// is not checked.
QString TTemplateNode::GetVariantFileName(int period) const
{
    const QFileInfo info(FileName);
    const QString simple = info.completeBaseName();
    return QStringLiteral("%1/%2/%3_%4.srt").arg(info.path(), simple, simple).arg(period);
}

QString TTemplateNode::DocumentFileName(int period) const
{
    return MultiTableFilter ? GetVariantFileName(period) : FileName;
}

void TTemplateNode::load()
{
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly)) {
            if (!file.exists())
                throw EQvFileSystem(QStringLiteral("文件[%1]不存在！").arg(FileName));
            throw EQvFileSystem(file.errorString());
        }
        // Reads 123 + 290 = 413 bytes at most, which is all that HeaderTextOf looks at.
        HeaderText = SrtFile::HeaderTextOf(file.read(kHeadBytes));
        parseHeader();
        // Depends on parseHeader having set the flag. It stays inside the try so that an EQmError
        // raised there is reported the same way, with the header values already kept.
        if (HasExtras)
            LoadInteractInfo();
    } catch (const EQmError& e) {
        ShowInfo(QStringLiteral("报表文件[%1]无法打开，错误信息：\r\n%2.\r\n如需帮助，请与软件的技术支持联系。")
                     .arg(FileName, e.userMessage()));
    }
    // A file whose header names no report (damaged, cut short, no template
    // at all) is listed by its file name, so the user can tell which it is.
    if (Name.isEmpty())
        Name = QFileInfo(FileName).fileName();
}

// Every field that setValue can fill must be listed here, or a reload could leave a stale value in
// it.
void TTemplateNode::resetValues()
{
    HeaderText.clear();
    Name = Category = CategoryName = SubCategory = SubCategoryName = QString();
    Category3 = Category3Name = Category4 = Category4Name = NoDataHint = QString();
    HasPriceChange = MultiTableFilter = HasExtras = false;
    InteractType = InteractSubType = DataPrepare = DatabaseKind = OwnFormat = 0;
}

void TTemplateNode::parseHeader()
{
    quint32 seen = 0; // the keys met so far: the first line of a key counts
    for (QStringView line : QStringView(HeaderText).split(QLatin1Char('\n'))) {
        // With CRLF line ends the carriage return would stay in the value, and "是" followed by it
        // would no longer count as true.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it. Only the first "=" separates, so
        // "名称=a=b" gives the value "a=b"; the key is trimmed, the value is not.
        if (equals > 0)
            setValue(line.left(equals).trimmed(), line.mid(equals + 1), seen);
    }
}

void TTemplateNode::setValue(QStringView key, QStringView value, quint32& seen)
{
    using Field = std::variant<QString TTemplateNode::*, bool TTemplateNode::*, int TTemplateNode::*>;
    struct Key {
        const char16_t* name;
        Field field;
    };
    // The position in this table is also the key's bit in seen. The 18 entries fit its 32 bits;
    // more than 32 would need a wider type.
    static const Key keys[] = {
        { u"名称", &TTemplateNode::Name },
        { u"分类", &TTemplateNode::Category },
        { u"分类名称", &TTemplateNode::CategoryName },
        { u"子分类", &TTemplateNode::SubCategory },
        { u"子分类名称", &TTemplateNode::SubCategoryName },
        { u"分类3", &TTemplateNode::Category3 },
        { u"分类3名称", &TTemplateNode::Category3Name },
        { u"分类4", &TTemplateNode::Category4 },
        { u"分类4名称", &TTemplateNode::Category4Name },
        { u"含单价变更", &TTemplateNode::HasPriceChange },
        { u"多表筛选", &TTemplateNode::MultiTableFilter },
        { u"含附加", &TTemplateNode::HasExtras },
        { u"交互类型", &TTemplateNode::InteractType },
        { u"交互子类型", &TTemplateNode::InteractSubType },
        { u"数据准备", &TTemplateNode::DataPrepare },
        { u"数据库", &TTemplateNode::DatabaseKind },
        { u"自主格式", &TTemplateNode::OwnFormat },
        { u"无数据提示", &TTemplateNode::NoDataHint },
    };
    for (quint32 i = 0; i < std::size(keys); ++i) {
        // Compares the whole key, so "分类" does not match "分类3". A key found nowhere in the table
        // is ignored.
        if (key.compare(QStringView(keys[i].name), Qt::CaseInsensitive) != 0)
            continue;
        if ((seen & (1u << i)) != 0)
            return;
        // Marked before the value is looked at: after "数据库=x", which gives 0, a later "数据库=1" is
        // still ignored.
        seen |= 1u << i;
        if (auto* text = std::get_if<QString TTemplateNode::*>(&keys[i].field))
            this->*(*text) = value.toString();
        else if (auto* flag = std::get_if<bool TTemplateNode::*>(&keys[i].field))
            this->*(*flag) = flagOf(value);
        else
            this->*std::get<int TTemplateNode::*>(keys[i].field) = integerOf(value);
        return;
    }
}

void TTemplateNode::LoadInteractInfo()
{
    // An existing object is parsed again in place, so whoever shares the pointer sees the new
    // content.
    if (InteractInfo)
        InteractInfo->Parse();
    else
        InteractInfo = std::make_shared<TInteractInfo>(FileName);
}
