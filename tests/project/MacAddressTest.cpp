/*
 * Builds a folder of made-up network adapters and expects their addresses as upper-case hex
 * without colons, ordered by interface index.
 */
#include "project/util/MacAddress.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(MacAddress, MacAddressesFromTheAdapterFolder)
{
    TempProgramFolder dir;
    auto adapter = [&](const char* name, const char* address, int index, int type) {
        const QString base = dir.filePath(QString::fromUtf8(name)) + QLatin1Char('/');
        QDir().mkpath(base);
        for (const auto& [file, value] : { std::pair { "address", QByteArray(address) },
                 std::pair { "ifindex", QByteArray::number(index) }, std::pair { "type", QByteArray::number(type) } }) {
            QFile f(base + QString::fromUtf8(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(value + '\n');
        }
    };
    adapter("lo", "00:00:00:00:00:00", 1, 772);
    adapter("wlan0", "a4:5e:60:01:02:0f", 3, 1);
    adapter("eth0", "08:00:27:ab:cd:ef", 2, 1);
    adapter("dummy0", "00:00:00:00:00:00", 4, 1);
    // eth0 (index 2) comes before wlan0 (index 3) although it was written later. lo and dummy0
    // have all-zero addresses and are left out.
    EXPECT_EQ(
        ReadMacAddresses(dir.path()), (QStringList { QStringLiteral("080027ABCDEF"), QStringLiteral("A45E6001020F") }));
    EXPECT_TRUE(ReadMacAddresses(dir.filePath(QStringLiteral("missing"))).isEmpty());
    // value(0) gives an empty string for an empty list, so this also holds on a machine without
    // adapters.
    EXPECT_EQ(GetMacAddress(), GetMacAddressList().value(0));
}
