#include "ui/common/ProductInfo.h"

#include "project/util/AppVersion.h"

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
    return QStringLiteral("技术支持：请见帮助中心");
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
    return QStringLiteral("请见主页");
}

QString CompanyQQ()
{
    return QStringLiteral("请见主页");
}

QString HomePage()
{
    return QStringLiteral("https://qumetra.example.org/");
}

QString HelpCentreUrl()
{
    return QStringLiteral("https://qumetra.example.org/help/");
}

} // namespace product
