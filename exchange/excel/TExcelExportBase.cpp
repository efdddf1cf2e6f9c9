/*
 * Names the temporary workbook on construction, moves the finished one on to its target, and
 * deletes the temporary on destruction.
 */
#include "exchange/excel/TExcelExportBase.h"

#include "exchange/excel/XlsxBook.h"
#include "project/util/FileUtils.h"

#include <QFile>

TExcelExportBase::TExcelExportBase()
    : m_tempFile(MakeTempFileName())
{
}

TExcelExportBase::~TExcelExportBase()
{
    QFile::remove(m_tempFile);
}

void TExcelExportBase::Finish(const QString& target)
{
    m_written = FinishExcelExport(m_tempFile, target);
}
