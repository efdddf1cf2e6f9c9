// storage.save: opening a stored 50 MB main database and saving it through the
// enciphering connection (decipher, connect, compact, encipher, prove,
// replace), against the bare work a save cannot avoid on the same file in the
// same run: copying it, VACUUM INTO, and enciphering its bytes.
#include "bench/BenchReport.h"
#include "platform/FileCipher.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TenderCipher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{

constexpr qint64 kTargetBytes = 50LL * 1024 * 1024;

// A main database of about 50 MB: bills rows with codes, names, figures and a
// memo, plus an index as the real tables have.
void makeDatabase(const QString& path)
{
    SqlDatabase db = SqlDatabase::open(path);
    db.exec(QStringLiteral("CREATE TABLE Bills (ID INT PRIMARY KEY, ParentID INT, Code TEXT(50), B_Code TEXT(50), "
                           "Name TEXT(255), Unit TEXT(20), Quantity DOUBLE, Price DOUBLE, TotalPrice DOUBLE, "
                           "Memo LONGTEXT)"));
    db.exec(QStringLiteral("CREATE INDEX idxCode ON Bills (Code)"));
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO Bills VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int id = 0;
    while (QFileInfo(path).size() < kTargetBytes) {
        SqlTransaction tx(db);
        for (int i = 0; i < 20000; ++i, ++id) {
            insert.reset();
            insert.bindAll({ id, id / 10, QStringLiteral("%1-%2-%3").arg(id / 1000).arg(id / 10 % 100).arg(id % 10),
                QStringLiteral("40%1-%2").arg(id % 97).arg(id % 13),
                QStringLiteral("路基土石方 第%1项 挖方 填方 及 排水工程").arg(id), QStringLiteral("m3"), id * 1.25,
                13.5 + id % 7, id * 1.25 * (13.5 + id % 7),
                QStringLiteral("计量说明：按图纸尺寸以立方米计算，第%1段").arg(id) });
            insert.execute();
        }
        tx.commit();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));

    const QString plain = home.filePath(QStringLiteral("plain.dat"));
    makeDatabase(plain);
    const QString stored = home.filePath(QStringLiteral("Main.dat"));
    QFile::copy(plain, stored);
    {
        TEncryptConnection first;
        first.Open(stored);
        first.Save();
    }
    noteBench("storage.save",
        QStringLiteral("plain %1 MB, stored %2 MB; goal ratio <= 1.5")
            .arg(QFileInfo(plain).size() / 1048576.0, 0, 'f', 1)
            .arg(QFileInfo(stored).size() / 1048576.0, 0, 'f', 1)
            .toStdString());

    const double ours = bestSeconds(
        [&] {
            TEncryptConnection connection;
            connection.Open(stored);
            connection.Save();
        },
        5);

    const FileCipher cipher = TenderFileCipher();
    const QString copy = home.filePath(QStringLiteral("copy.dat"));
    const QString vacuumed = home.filePath(QStringLiteral("vacuumed.dat"));
    const QString sealed = home.filePath(QStringLiteral("sealed.dat"));
    const double base = bestSeconds(
        [&] {
            QFile::remove(copy);
            QFile::remove(vacuumed);
            QFile::copy(plain, copy);
            {
                SqlDatabase db = SqlDatabase::open(plain, SqlDatabase::Mode::ReadWrite);
                db.execute(QStringLiteral("VACUUM INTO ?"), { vacuumed });
            }
            cipher.encryptFile(plain, sealed);
        },
        5);

    reportBench("storage.save", ours, base);
    return 0;
}
