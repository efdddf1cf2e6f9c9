#include "project/util/BillsJsonExport.h"

#include "platform/QmError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>
#include <charconv>

QString JsonStringLiteral(const QString& text)
{
    // QJsonDocument escapes quotes, backslashes and control characters; the
    // compact array form is ["..."], whose inner part is the literal.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

namespace
{

bool isPlainJsonChar(QChar c)
{
    return c.unicode() >= 0x20 && c != QLatin1Char('"') && c != QLatin1Char('\\') && !c.isSurrogate();
}

void appendNumber(QByteArray& out, int n)
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end.ptr - digits);
}

void appendString(QByteArray& out, const QString& text)
{
    if (std::all_of(text.begin(), text.end(), isPlainJsonChar)) {
        out += '"';
        out += text.toUtf8();
        out += '"';
    } else {
        out += JsonStringLiteral(text).toUtf8();
    }
}

// The fields of one node, on one line.
void appendFields(QByteArray& out, const BillsJsonNode& node)
{
    out += "  \"id\": ";
    appendNumber(out, node.id);
    out += ", \"pid\": ";
    appendNumber(out, node.parentId);
    out += ", \"order\": ";
    appendNumber(out, node.order);
    out += ", \"full_path\": ";
    appendString(out, node.fullPath);
    out += ", \"level\": ";
    appendNumber(out, node.level);
    out += ", \"is_leaf\" : ";
    appendNumber(out, node.isLeaf ? 1 : 0);
    out += ", \"code\": ";
    appendString(out, node.code);
    out += ", \"b_code\": ";
    appendString(out, node.bCode);
    out += ", \"name\": ";
    appendString(out, node.name);
    out += ", \"unit\": ";
    appendString(out, node.unit);
}

// The file's text in UTF-8: "[", then per node "{", CR LF, its fields, CR
// LF, "}" and "," when another follows, then "]" and CR LF.
QByteArray jsonBytes(const std::vector<BillsJsonNode>& nodes)
{
    QByteArray out;
    out.reserve(qsizetype(nodes.size()) * 200 + 8);
    out += '[';
    for (size_t i = 0; i < nodes.size(); ++i) {
        out += "{\r\n";
        appendFields(out, nodes[i]);
        out += i + 1 < nodes.size() ? "\r\n}," : "\r\n}";
    }
    out += "]\r\n";
    return out;
}

} // namespace

QStringList BillsJsonLines(const std::vector<BillsJsonNode>& nodes)
{
    QStringList lines = QString::fromUtf8(jsonBytes(nodes)).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    return lines;
}

void WriteBillsJsonFile(const QString& fileName, const std::vector<BillsJsonNode>& nodes)
{
    QSaveFile file(fileName);
    const auto failed
        = [&] { return EQmError(QStringLiteral("无法写入文件[%1]！").arg(fileName), file.errorString()); };
    const QByteArray bytes = jsonBytes(nodes);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failed();
}
