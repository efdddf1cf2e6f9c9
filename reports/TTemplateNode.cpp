#include "reports/TTemplateNode.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "reports/TReportArchiver.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace
{

// The node reads this much of a file: the header record with room to spare.
constexpr qint64 kHeadBytes = 3413;

bool flagOf(const QString& value)
{
    return value == QStringLiteral("是");
}

int integerOf(const QString& value)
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
    resetValues();
    load();
}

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
        if (!file.exists())
            throw EQvFileSystem(QStringLiteral("文件[%1]不存在！").arg(FileName));
        if (!file.open(QIODevice::ReadOnly))
            throw EQvFileSystem(file.errorString());
        HeaderText = SrtFile::HeaderTextOf(file.read(kHeadBytes));
        parseHeader();
    } catch (const EQmError& e) {
        ShowInfo(QStringLiteral("报表文件[%1]无法打开，错误信息：\r\n%2.\r\n如需帮助，请与软件的技术支持联系。")
                     .arg(FileName, e.userMessage()));
    }
}

void TTemplateNode::resetValues()
{
    HeaderText.clear();
    Name = Category = CategoryName = SubCategory = SubCategoryName = QString();
    Category3 = Category3Name = Category4 = Category4Name = QString();
    HasPriceChange = MultiTableFilter = HasExtras = false;
    InteractType = InteractSubType = DataPrepare = DatabaseKind = OwnFormat = 0;
}

void TTemplateNode::parseHeader()
{
    QSet<QString> seen;
    const QStringList lines = HeaderText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        // The first line of a key counts.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        setValue(key, line.mid(equals + 1));
    }
}

void TTemplateNode::setValue(const QString& key, const QString& value)
{
    struct TextKey {
        const char16_t* key;
        QString TTemplateNode::*field;
    };
    static const TextKey texts[] = {
        { u"名称", &TTemplateNode::Name },
        { u"分类", &TTemplateNode::Category },
        { u"分类名称", &TTemplateNode::CategoryName },
        { u"子分类", &TTemplateNode::SubCategory },
        { u"子分类名称", &TTemplateNode::SubCategoryName },
        { u"分类3", &TTemplateNode::Category3 },
        { u"分类3名称", &TTemplateNode::Category3Name },
        { u"分类4", &TTemplateNode::Category4 },
        { u"分类4名称", &TTemplateNode::Category4Name },
    };
    struct FlagKey {
        const char16_t* key;
        bool TTemplateNode::*field;
    };
    static const FlagKey flags[] = {
        { u"含单价变更", &TTemplateNode::HasPriceChange },
        { u"多表筛选", &TTemplateNode::MultiTableFilter },
        { u"含附加", &TTemplateNode::HasExtras },
    };
    struct IntegerKey {
        const char16_t* key;
        int TTemplateNode::*field;
    };
    static const IntegerKey integers[] = {
        { u"交互类型", &TTemplateNode::InteractType },
        { u"交互子类型", &TTemplateNode::InteractSubType },
        { u"数据准备", &TTemplateNode::DataPrepare },
        { u"数据库", &TTemplateNode::DatabaseKind },
        { u"自主格式", &TTemplateNode::OwnFormat },
    };
    for (const TextKey& text : texts) {
        if (key == QStringView(text.key))
            this->*text.field = value;
    }
    for (const FlagKey& flag : flags) {
        if (key == QStringView(flag.key))
            this->*flag.field = flagOf(value);
    }
    for (const IntegerKey& integer : integers) {
        if (key == QStringView(integer.key))
            this->*integer.field = integerOf(value);
    }
}
