/*
 * Supplies fixed display texts; only the version and the help path are looked up, on each call.
 */
#include "ui/common/ProductInfo.h"

#include "project/util/AppPaths.h"
#include "project/util/AppVersion.h"

#include <QFileInfo>

namespace product
{

QString Title()
{
    return QStringLiteral("Qumetra 公路工程计量支付系统");
}

QString Version()
{
    return GetAppVersion(4);
}

QString MakerLine()
{
    return QStringLiteral("Qumetra 开发组");
}

QString SupportLine()
{
    return QStringLiteral("技术支持：请见帮助中心（F1）");
}

QString Copyright()
{
    return QStringLiteral("© 2024 Qumetra 开发组");
}

QString ServiceCentre()
{
    return QStringLiteral("帮助中心");
}

QString Telephone()
{
    return QStringLiteral("暂无");
}

QString CompanyQQ()
{
    return QStringLiteral("暂无");
}

QString HelpFile()
{
    // Joined without a separator, so the program folder has to end with one.
    const QString file = GetExePath() + QStringLiteral("README.md");
    // A folder of that name does not count as help.
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace product
