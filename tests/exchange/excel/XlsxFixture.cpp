#include "tests/exchange/excel/XlsxFixture.h"

#include "platform/ZipArchive.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

void writeXlsx(const QString& path, const std::vector<std::vector<QVariant>>& rows,
    const std::vector<XlsxMerge>& merges, const QString& sheetName)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(book, nullptr);
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.isEmpty() ? nullptr : name.constData());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    }
    for (const XlsxMerge& m : merges) {
        worksheet_merge_range(sheet, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol), lxw_row_t(m.lastRow),
            lxw_col_t(m.lastCol), m.text.toUtf8().constData(), nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

void writeHandMadeXlsx(const QString& path, const QByteArray& sheetXml, const QByteArray& sharedStrings)
{
    ZipWriter zip(path);
    zip.addData(QStringLiteral("xl/workbook.xml"),
        "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.addData(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    zip.addData(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml);
    if (!sharedStrings.isEmpty())
        zip.addData(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    zip.close();
}

QString openpyxl(const QString& path, const QString& script)
{
    const QString program = QStringLiteral("import sys, openpyxl\n"
                                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                           "ws = wb.active\n")
        + script;
    // Debian's interpreter, where python3-openpyxl is installed, whatever
    // other python3 comes first on the PATH.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), program, path });
    EXPECT_TRUE(python.waitForFinished(60000));
    const QString err = QString::fromUtf8(python.readAllStandardError());
    EXPECT_EQ(python.exitCode(), 0) << err.toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}
