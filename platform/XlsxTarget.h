#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The program writes workbooks as .xlsx (Office Open XML) only: a workbook
// the user names "*.xls" goes out under the same name ending ".xlsx"; any
// other name stays as it is.
QString XlsxFileNameOf(const QString& target);

// When the user is asked before an existing file is replaced.
enum class XlsxReplace {
    // Only when the name written is not the one the user chose: the file
    // picker asked about the name chosen, not about this one.
    WhenRenamed,
    // Always ("存在同名文件，是否替换？" for the name chosen): for callers
    // whose target no picker asked about.
    Always,
};

// Writes a workbook the user named target: write(file) writes it under
// XlsxFileNameOf(target) and gives back the files it wrote (the one, or the
// parts of a workbook it splits). An existing file of the name written is
// replaced only after the user agrees (as replace says); when that name is
// not the one chosen, a note after the writing names the files it went to.
// Returns the files written, none when the user kept the existing file.
// What write raises reaches the caller, with no note.
QStringList WriteXlsxNamed(const QString& target, const std::function<QStringList(const QString& file)>& write,
    XlsxReplace replace = XlsxReplace::WhenRenamed);
