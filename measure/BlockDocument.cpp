/*
 * Turns a block's text into clipboard bytes and back, and does the same for the floats inside it.
 * Writing knows one codec, while reading chooses among three by the declaration or a byte order
 * mark. The functions share no state, and a failed read comes back as an empty optional. Encoding
 * does not filter characters, so text has to pass BlockWritableText beforehand.
 */
#include "measure/BlockDocument.h"

#include "platform/UserInteraction.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace
{

// The declared encoding; the text is GBK in practice.
const char* const kDeclaredEncoding = "GB2312";
const char* const kCodec = "GB18030";

// The encoding the declaration names (empty when there is none).
QString declaredEncoding(const QByteArray& document)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Latin-1 maps each byte to one character, so GBK bytes cannot upset the search before the
    // codec is known. In UTF-16 text the zero bytes between the letters prevent a match, which
    // leaves the choice to the byte order mark.
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(document.left(256)));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

QByteArray EncodeBlockDocument(const QString& body)
{
    QStringEncoder encoder(kCodec);
    QByteArray document = QByteArray("<?xml version=\"1.0\" encoding=\"") + kDeclaredEncoding + "\"?>\n";
    document += encoder.encode(body);
    document += '\n';
    return document;
}

std::optional<QString> DecodeBlockDocument(const QByteArray& document)
{
    const QString encoding = declaredEncoding(document).toUpper();
    const char* codec = kCodec;
    if (encoding == QLatin1String("UTF-8"))
        codec = "UTF-8";
    else if (encoding.startsWith(QLatin1String("UTF-16")) || document.startsWith("\xff\xfe")
        || document.startsWith("\xfe\xff"))
        codec = "UTF-16";
    QStringDecoder decoder(codec);
    QString text = decoder.decode(document);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString BlockFloatText(double x)
{
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, not
    // 0.30000000000000004.
    return QString::number(x, 'g', 15);
}

std::optional<double> ReadBlockFloat(const QString& text)
{
    bool ok = false;
    double x = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        x = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

QString BlockWritableText(const QString& text, bool* dropped)
{
    const auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
    };
    QString kept;
    kept.reserve(text.size());
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole and the index steps over its second half; a lone half ends
        // in the last branch.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            kept += c;
        } else {
            any = true;
        }
    }
    if (dropped)
        *dropped = any;
    return any ? kept : text;
}

void TellDroppedControlCharacters(const QString& kind, const QStringList& items)
{
    if (items.isEmpty())
        return;
    constexpr int kListed = 10;
    // With 25 items, ten are listed and the closing line gives the total of 25.
    QString list = QStringList(items.mid(0, kListed)).join(QLatin1Char('\n'));
    if (items.size() > kListed)
        list += QStringLiteral("\n……共%1条").arg(items.size());
    ShowWarning(QStringLiteral("以下%1的文字中含有控制字符（不可见字符），剪贴板不能保存，复制时已将其略去：\n%2")
                    .arg(kind, list));
}
