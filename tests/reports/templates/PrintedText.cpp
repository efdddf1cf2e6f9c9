#include "tests/reports/templates/PrintedText.h"

#include <QLocale>

QString amountText(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

QString quantityText(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 3);
}

QString withoutRadicals(const QString& text)
{
    QString result;
    for (const QChar ch : text)
        result += ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF
            ? QString(ch).normalized(QString::NormalizationForm_KC)
            : QString(ch);
    return result;
}
