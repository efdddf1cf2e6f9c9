/*
 * Reads the hardware addresses of network adapters from a sysfs-style folder with one subfolder
 * per adapter. ReadMacAddresses does the work in one pass, dropping adapters as it goes, and sorts
 * the rest by interface index; the other two functions feed it the system's folder and pick the
 * first entry. Nothing is cached, so a later call reads the disk again.
 */
#include "project/util/MacAddress.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace
{

// Gives an empty text when the file cannot be opened, which toInt turns into 0, so an adapter
// without a readable index counts as index 0.
QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(256)).trimmed();
}

} // namespace

QStringList ReadMacAddresses(const QString& netClassFolder)
{
    struct Adapter {
        int index;
        QString name;
        QString address;
    };
    constexpr int kLoopbackType = 772;
    QList<Adapter> adapters;
    const QStringList names = QDir(netClassFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QString base = netClassFolder + QLatin1Char('/') + name + QLatin1Char('/');
        if (name == QLatin1String("lo") || readSmallFile(base + QStringLiteral("type")).toInt() == kLoopbackType)
            continue;
        QString address = readSmallFile(base + QStringLiteral("address")).remove(QLatin1Char(':')).toUpper();
        const bool allZero = std::all_of(address.cbegin(), address.cend(), [](QChar c) { return c == u'0'; });
        if (address.isEmpty() || allZero)
            continue;
        adapters.append({ readSmallFile(base + QStringLiteral("ifindex")).toInt(), name, address });
    }
    std::stable_sort(adapters.begin(), adapters.end(),
        [](const Adapter& x, const Adapter& y) { return x.index != y.index ? x.index < y.index : x.name < y.name; });
    QStringList result;
    for (const Adapter& adapter : adapters)
        result << adapter.address;
    return result;
}

QStringList GetMacAddressList()
{
    return ReadMacAddresses(QStringLiteral("/sys/class/net"));
}

QString GetMacAddress()
{
    // Empty when no adapter is left.
    return GetMacAddressList().value(0);
}
