#include "project/util/AppVersion.h"

#include "platform/UserInteraction.h"

#include <QList>
#include <QStringList>
#include <algorithm>

QString GetAppVersion(int parts)
{
    if (parts < 1 || parts > 4)
        return {};
    const QStringList numbers = QStringLiteral(QM_APP_VERSION).split(QLatin1Char('.'));
    QStringList taken;
    for (int i = 0; i < parts; ++i)
        taken << QString::number(numbers.value(i).toInt());
    return taken.join(QLatin1Char('.'));
}

int CompareVersion(const QString& a, const QString& b, int count)
{
    const QString zero = QStringLiteral("0.0.0.0");
    const QString x = a.isEmpty() ? zero : a;
    const QString y = b.isEmpty() ? zero : b;
    if (x.compare(y, Qt::CaseInsensitive) == 0)
        return 0;
    auto parse = [](const QString& text, QList<quint32>& numbers) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return false;
        for (const QString& part : parts) {
            bool ok = false;
            const quint32 value = part.toUInt(&ok);
            // toUInt also accepts a plus sign and blanks around the number, so the characters are
            // checked as well.
            const bool digitsOnly
                = std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (!ok || part.isEmpty() || !digitsOnly)
                return false;
            numbers << value;
        }
        return true;
    };
    QList<quint32> left;
    QList<quint32> right;
    if (!parse(x, left) || !parse(y, right)) {
        ShowWarningDlg(QStringLiteral("无法比较文件版本！"));
        return -10;
    }
    for (int i = 0; i < std::min(count, 4); ++i) {
        if (left[i] != right[i])
            return left[i] > right[i] ? i + 1 : -(i + 1);
    }
    return 0;
}
