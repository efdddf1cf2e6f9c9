#include "controls/FontSetup.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace
{

QStringList installedCjkFamilies()
{
    // The order is the order of preference, since it carries over to the substitution lists.
    const QStringList preferred = { QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei") };
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString& family : preferred) {
        if (families.contains(family, Qt::CaseInsensitive))
            found << family;
    }
    return found;
}

} // namespace

void installCjkFontSubstitutions()
{
    const QStringList cjk = installedCjkFamilies();
    // With none installed, substitutions and the default font stay untouched.
    if (cjk.isEmpty())
        return;
    const QStringList asked = { QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("黑体"),
        QStringLiteral("微软雅黑"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("SimHei"),
        QStringLiteral("Microsoft YaHei"), QStringLiteral("Tahoma"), QStringLiteral("MS Sans Serif"),
        QStringLiteral("Arial") };
    for (const QString& name : asked)
        QFont::insertSubstitutions(name, cjk);
    QFont font = QGuiApplication::font();
    // The present family stays first, so the CJK fonts only supply characters it lacks.
    font.setFamilies(QStringList { font.family() } + cjk);
    QGuiApplication::setFont(font);
}
