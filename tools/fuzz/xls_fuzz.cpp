// A libFuzzer target over the .xls reader, built and run by hand with
// run_xls_fuzz.sh (not part of the build or of the tests). Each input is read
// twice: as a whole file, through the reader the imports use, and as a
// workbook stream, which reaches the cell records without passing the
// compound file's checks first.
#include "platform/XlsCells.h"
#include "platform/XlsCompoundFile.h"
#include "platform/XlsMergedCells.h"
#include "platform/XlsReader.h"

#include <QFile>
#include <cstdint>
#include <unistd.h>

namespace
{

constexpr qint64 kMaxCells = 200000;

void readAsFile(const QByteArray& bytes)
{
    static const QString path = QStringLiteral("/dev/shm/xls_fuzz_%1.xls").arg(getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(bytes);
    file.close();
    try {
        const XlsReader xls(path, kMaxCells);
        qsizetype length = 0;
        for (int r = 0; r < xls.rowCount(); ++r)
            for (int c = 0; c < xls.columnCount(); ++c)
                length += xls.cellText(r, c).size();
        if (length < 0)
            abort();
    } catch (const EXlsReader&) {
    }
}

void readAsStream(const QByteArray& stream)
{
    const std::optional<XlsActiveSheet> sheet = ReadXlsActiveSheetOfStream(stream);
    if (!sheet || sheet->enciphered)
        return;
    try {
        qint64 cells = 0;
        ReadXlsSheetCells(
            stream, sheet->offset, kMaxCells, [&](int, int, XlsCellValue&& value) { cells += value.text.size() + 1; });
    } catch (const XlsStructureBroken&) {
    } catch (const XlsTooManyStrings&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readAsFile(bytes);
    readAsStream(bytes);
    return 0;
}
