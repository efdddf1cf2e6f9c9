#pragma once

#include <QString>
#include <QStringList>

// The hardware addresses of the machine's network adapters in the system's
// order, as upper-case hexadecimal without separators; loopback and all-zero
// addresses are skipped.
QStringList GetMacAddressList();
QString GetMacAddress();
// The same read from a folder laid out like /sys/class/net.
QStringList ReadMacAddresses(const QString& netClassFolder);
