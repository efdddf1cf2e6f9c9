#include "project/util/BillsJsonExport.h"

#include "platform/QmError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

QString JsonStringLiteral(const QString& text)
{
    // QJsonDocument escapes quotes, backslashes and control characters; the
    // compact array form is ["..."], whose inner part is the literal.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

namespace
{

QString fieldsLine(const BillsJsonNode& node)
{
    const auto number = [](int n) { return QString::number(n); };
    QString line = QStringLiteral("  ");
    line += QStringLiteral("\"id\": ") + number(node.id);
    line += QStringLiteral(", \"pid\": ") + number(node.parentId);
    line += QStringLiteral(", \"order\": ") + number(node.order);
    line += QStringLiteral(", \"full_path\": ") + JsonStringLiteral(node.fullPath);
    line += QStringLiteral(", \"level\": ") + number(node.level);
    line += QStringLiteral(", \"is_leaf\" : ") + number(node.isLeaf ? 1 : 0);
    line += QStringLiteral(", \"code\": ") + JsonStringLiteral(node.code);
    line += QStringLiteral(", \"b_code\": ") + JsonStringLiteral(node.bCode);
    line += QStringLiteral(", \"name\": ") + JsonStringLiteral(node.name);
    line += QStringLiteral(", \"unit\": ") + JsonStringLiteral(node.unit);
    return line;
}

} // namespace

QStringList BillsJsonLines(const std::vector<BillsJsonNode>& nodes)
{
    QStringList lines { QStringLiteral("[") };
    for (size_t i = 0; i < nodes.size(); ++i) {
        lines.last() += QLatin1Char('{');
        lines << fieldsLine(nodes[i]);
        lines << QStringLiteral("}");
        if (i + 1 < nodes.size())
            lines.last() += QLatin1Char(',');
    }
    lines.last() += QLatin1Char(']');
    return lines;
}

void WriteBillsJsonFile(const QString& fileName, const std::vector<BillsJsonNode>& nodes)
{
    QSaveFile file(fileName);
    const auto failed
        = [&] { return EQmError(QStringLiteral("无法写入文件[%1]！").arg(fileName), file.errorString()); };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    for (const QString& line : BillsJsonLines(nodes)) {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        if (file.write(bytes) != bytes.size())
            throw failed();
    }
    if (!file.commit())
        throw failed();
}
