#pragma once

#include <QString>

// What every exporter holds: the temporary file its workbook is written to
// first (a new name in the program's temporary folder, deleted when the
// exporter is freed), and the step that makes it the user's file.
class TExcelExportBase
{
public:
    TExcelExportBase();
    virtual ~TExcelExportBase();
    TExcelExportBase(const TExcelExportBase&) = delete;
    TExcelExportBase& operator=(const TExcelExportBase&) = delete;

    // The file the last export wrote; empty when none (or after Cancel).
    const QString& WrittenFile() const { return m_written; }

protected:
    const QString& TempFile() const { return m_tempFile; }
    // FinishExcelExport of the temporary file onto target.
    void Finish(const QString& target);

private:
    QString m_tempFile;
    QString m_written;
};
