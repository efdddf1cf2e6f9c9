#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ProgramFolder.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CloudFixture::SetUp()
{
    FreePHPWeb(); // the program's client reads this test's Cloud.ini
    ASSERT_TRUE(standIn.start());
    // The client is made only after this ini exists, and must then report a server.
    standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
    web = std::make_unique<TPHPWeb>();
    web->SetUser(7, QStringLiteral("测试用户"));
    ASSERT_TRUE(web->HasServer());
}

// GoogleTest also runs this after a failed assertion in SetUp, when web may still be null, so
// nothing here uses it.
void CloudFixture::TearDown()
{
    standIn.stop();
    FreePHPWeb();
    FreeLogUtils();
}

QStringList CloudFixture::partNames(const WebStandIn::Request& request)
{
    QStringList names;
    // Only a non-empty file name marks a file part.
    for (const WebStandIn::Part& part : request.parts)
        names << (part.fileName.isEmpty() ? part.name : part.name + QStringLiteral("(file)"));
    return names;
}

QStringList CloudFixture::tempEntries()
{
    return leftInTempFolder(GetAppTempPath());
}

QString CloudFixture::logText()
{
    QString text;
    const QDir folder(programFolder() + QStringLiteral("log"));
    // A missing log folder lists nothing, which gives an empty text.
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QString CloudFixture::makeFile(const QString& name, const QByteArray& content)
{
    const QString path = programFolder() + name;
    // QFile creates no folders: for "UserData/s.rmf", UserData must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}
