/*
 * Checks the blank database file that the build produces and the upgraders that fill it. The file
 * must be an ordinary SQLite database without tables; a copy of it, run through the upgrader of a
 * schema family, must end up with that family's tables.
 */
#include "platform/SqlDatabase.h"
#include "project/schema/SchemaCatalog.h"
#include "project/storage/TUpdateDB.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

// The template the build put beside the program.
const QString kBuiltBaseDat = QStringLiteral(QM_BASE_DAT);

// Upgrades work on a copy so that the built file stays blank. QFile::copy does not overwrite, so a
// file of that name already in the temp folder fails the test.
QString copyOfBaseDat(const QString& name)
{
    const QString path = GetAppTempPath() + name;
    EXPECT_TRUE(QFile::copy(kBuiltBaseDat, path));
    return path;
}

} // namespace

TEST(BaseDat, IsAPlainDatabaseWithoutTables)
{
    QFile file(kBuiltBaseDat);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The length of 16 takes in the zero byte after the 15 characters, which belongs to SQLite's
    // file signature.
    EXPECT_EQ(file.read(16), QByteArray("SQLite format 3", 16));
    // Whoever tests a file for the stored-database header reads 1092 bytes.
    EXPECT_GT(file.size(), 1092);
    file.close();
    SqlDatabase db = SqlDatabase::open(kBuiltBaseDat, SqlDatabase::Mode::ReadOnly);
    EXPECT_TRUE(db.tableNames().isEmpty());
}

TEST(BaseDat, BecomesAMainOrAPeriodDatabaseThroughItsUpgrader)
{
    struct Case {
        const char* file;
        SchemaFamily family;
        // The unique_ptr makes a Case impossible to copy, so the loop below has to go by
        // reference.
        std::unique_ptr<TUpdateDB> upgrader;
    };
    Case cases[] = {
        { "Main.dat", SchemaFamily::Main, std::make_unique<TUpdateProjectDB>() },
        { "Phase1.dat", SchemaFamily::Phase, std::make_unique<TUpdatePhaseDB>() },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedInteraction ui;
        SqlDatabase db = SqlDatabase::open(copyOfBaseDat(QString::fromLatin1(c.file)), SqlDatabase::Mode::ReadWrite);
        // Without a finished upgrade the column counts below would mean nothing, so the test stops
        // here.
        ASSERT_TRUE(c.upgrader->UpdateConnection(db));
        // Compares the number of columns per table, not their names or types.
        for (const TQvTableSchema& table : schemaTables(c.family))
            EXPECT_EQ(db.columns(table.Name()).size(), static_cast<qsizetype>(table.fields.size())) << table.name;
        EXPECT_TRUE(ui.messages().isEmpty());
    }
}
