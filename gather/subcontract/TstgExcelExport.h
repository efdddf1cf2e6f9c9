#pragma once

#include <QString>
#include <QStringList>

class TstgGatherData;

// The workbooks of the sub-contract gather's result window: the error lists
// of every sub tender (a sheet each) or of one, and the gather tree
// "分包数据汇总". Each is written to a temporary file first and then put in
// the target's place (after "存在同名文件，是否替换？" when it exists).
class TstgExcelExport
{
public:
    explicit TstgExcelExport(const TstgGatherData& data);

    // The file written; empty when the user kept an existing target.
    QString ExportAllErrors(const QString& target);
    QString ExportTenderErrors(int tenderID, const QString& tenderName, const QString& target);
    QString ExportGather(const QString& target);

private:
    const TstgGatherData& m_data;
};

// Its error workbooks.
class TstgErrorExcelExport : public TstgExcelExport
{
public:
    using TstgExcelExport::TstgExcelExport;
};

// Its gather workbook.
class TstgGatherExcelExport : public TstgExcelExport
{
public:
    using TstgExcelExport::TstgExcelExport;
};

// Sheet names made from tender names, valid for a workbook: the characters
// a sheet name cannot hold ([ ] : * ? / \) become "_", leading and trailing
// apostrophes go, an empty name becomes "Sheet", the reserved "History" gets
// a suffix, names are cut to 31 characters and a name already used (letter
// case ignored) gets "(2)", "(3)" ... within the 31.
QStringList MakeSheetNames(const QStringList& names);
