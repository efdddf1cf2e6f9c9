#pragma once

#include "project/tender/TProjectData.h"
#include "tools/TenderGenerator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A new tender file under "我的项目" as the tender list makes one: a copy of
// the empty template Data/Base.dat named Main.dat, zipped. Returns its path.
QString makeEmptyTenderFile(const QString& simpleName);

// A generated tender file under "我的项目"; returns its path.
QString makeGeneratedTenderFile(const QString& simpleName, const TenderSpec& spec);

// A tender-list record for a tender file under "我的项目".
TTenderListRecord tenderRecord(const QString& simpleName, int id = 1, const QString& name = QStringLiteral("一标段"));

QByteArray fileBytes(const QString& path);

// Every file below the folder (relative paths), for checks that nothing was
// left behind.
QStringList filesBelow(const QString& folder);

// The value of a property row of Main.dat read straight from a tender file.
QString storedProperty(const QString& tenderFile, const QString& name);
