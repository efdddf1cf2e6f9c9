#include "platform/XlsReader.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const QString templatePath = QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls");

// The row whose first cell reads key, or -1.
int rowOfKey(const XlsReader& xls, const QString& key)
{
    for (int row = 0; row < xls.rowCount(); ++row)
        if (xls.cellText(row, 0) == key)
            return row;
    return -1;
}

} // namespace

TEST(XlsReader, ReadsTheFirstSheetOfTheShippedTemplate)
{
    const XlsReader xls(templatePath);
    ASSERT_GE(xls.rowCount(), 2);
    ASSERT_EQ(xls.columnCount(), 7);
    const QStringList header = { QStringLiteral("层次编号"), QStringLiteral("项目节编号"), QStringLiteral("清单子目号"),
        QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("ID"), QStringLiteral("标志") };
    for (int column = 0; column < header.size(); ++column)
        EXPECT_EQ(xls.cellText(0, column), header[column]);

    // Hierarchy numbers are stored as text, so 1.3.10 does not collapse into a number.
    const int row = rowOfKey(xls, QStringLiteral("1.3.10"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(xls.cellText(row, 1), QStringLiteral("1-3-10"));
    EXPECT_EQ(xls.cellText(row, 3), QStringLiteral("水泥混凝土面层"));
    EXPECT_EQ(xls.cellText(row, 2), QString());
    EXPECT_EQ(xls.cellNumber(row, 2), std::nullopt);

    const int adjustment = rowOfKey(xls, QStringLiteral("7.1"));
    ASSERT_GT(adjustment, 0);
    EXPECT_EQ(xls.cellText(adjustment, 5), QStringLiteral("54"));
    EXPECT_EQ(xls.cellNumber(adjustment, 5), 54.0);
    // A text cell holding a plain number reads as that number too.
    EXPECT_EQ(xls.cellNumber(adjustment, 0), 7.1);
    EXPECT_EQ(xls.cellNumber(adjustment, 3), std::nullopt);
}

TEST(XlsReader, CellsOutsideTheSheetAreEmpty)
{
    const XlsReader xls(templatePath);
    for (auto [row, column] : { std::pair { -1, 0 }, { 0, -1 }, { xls.rowCount(), 0 }, { 0, xls.columnCount() } }) {
        SCOPED_TRACE(testing::Message() << row << "," << column);
        EXPECT_EQ(xls.cellText(row, column), QString());
        EXPECT_EQ(xls.cellNumber(row, column), std::nullopt);
    }
}

TEST(XlsReader, RefusesMissingAndDamagedFilesWithAClearMessage)
{
    QFile original(templatePath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray workbook = original.readAll();

    const QTemporaryDir dir;
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // nullopt: no file at all
        const char* messagePart;
    } cases[] = {
        { "missing.xls", std::nullopt, "不存在" },
        { "empty.xls", QByteArray(), "已损坏" },
        { "text.xls", QByteArray("层次编号\t名称\n1\t总则\n"), "已损坏" },
        { "truncated.xls", workbook.left(workbook.size() / 3), "已损坏" },
        { "no-header.xls", QByteArray(512, '\xff') + workbook.mid(512), "已损坏" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        try {
            XlsReader xls(path);
            ADD_FAILURE() << "opened a bad workbook";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(path));
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(c.messagePart))) << e.what();
        }
    }
}
