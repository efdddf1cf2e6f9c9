// The grid on a 100,000-row table whose texts come from an adapter hook.
//   grid.paint       one full viewport (45 rows x 30 columns) painted by the
//                    grid, against drawing the same strings into the same
//                    image with QPainter alone.
//   grid.scroll_end  a thumb drag to the last row and the paint of what it
//                    shows (the cells there are made on the way), against
//                    grid.paint.
//   grid.select_end  Ctrl+Shift+End on the first row, selecting to the last
//                    of the 100,000 rows, and the paint of what it shows,
//                    against grid.paint.
//   grid.paste       a 10,000 x 10 block of tab-separated text pasted from
//                    the clipboard into a grid without an adapter (parsed
//                    and written cell by cell), against parsing it alone.
//   slist.get        1,000,000 random reads of a sparse list of 100,000
//                    items, against a std::vector.
// And a note of the heap taken by a 100,000-row grid model with 1,000
// coloured cells, against the size of the same table held densely.
#include "bench/BenchReport.h"

#include "controls/FontSetup.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/KxClipboardText.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/slist/TSList.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kRows = 100'000;
constexpr int kCols = 30;
constexpr int kShownRows = 45;

// Texts of a ledger: codes, names, units and amounts.
std::vector<QString> makeTexts()
{
    const QStringList names = { QStringLiteral("挖土方"), QStringLiteral("利用土方填筑路基"),
        QStringLiteral("水泥稳定碎石底基层"), QStringLiteral("沥青混凝土面层"), QStringLiteral("钢筋"),
        QStringLiteral("C30混凝土"), QStringLiteral("总额"), QStringLiteral("m3") };
    std::vector<QString> texts;
    std::mt19937 random(5);
    for (int i = 0; i < 997; ++i) {
        switch (i % 4) {
        case 0:
            texts.push_back(QStringLiteral("%1-%2-a").arg(200 + int(random() % 300)).arg(1 + int(random() % 9)));
            break;
        case 1:
            texts.push_back(names[int(random() % names.size())]);
            break;
        default:
            texts.push_back(QString::number(double(random() % 10'000'000) / 100.0, 'f', 2));
            break;
        }
    }
    return texts;
}

const QString& textAt(const std::vector<QString>& texts, int col, int row)
{
    return texts[static_cast<std::size_t>((qint64(row) * 31 + col) % qint64(texts.size()))];
}

// A grid of kRows data rows whose client shows kShownRows x kCols cells.
std::unique_ptr<TKXGrid> makeGrid(const std::vector<QString>& texts)
{
    auto grid = std::make_unique<TKXGrid>();
    grid->setFont(QFont(QStringLiteral("宋体"), 9));
    grid->SetColCount(kCols + 1);
    grid->SetRowCount(kRows + 1);
    grid->SetOptions(grid->Options() | TGridOption::goCellNotMaintainData);
    grid->SetAdapterGetCellText(
        [&texts](TKxGridModel*, const QPoint& c, QString& value, bool) { value = textAt(texts, c.x(), c.y()); });
    const QSize client(40 + kCols * 73, 19 + kShownRows * 19);
    grid->resize(client + QSize(2, 2));
    grid->show();
    // The scroll bars come and go with the size: settle on the client.
    for (int i = 0; i < 4 && grid->viewport()->size() != client; ++i) {
        grid->resize(grid->size() + (client - grid->viewport()->size()));
        QApplication::processEvents();
    }
    return grid;
}

double paintOnce(TKXGrid& grid, QImage& image)
{
    const auto start = std::chrono::steady_clock::now();
    grid.viewport()->render(&image);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same strings in the same rectangles, with the grid's text flags.
void drawPlain(QImage& image, const TKXGrid& grid, const std::vector<QString>& texts)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setFont(grid.Font());
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;
    for (int row = 0; row <= kShownRows; ++row) {
        const int top = row * 19;
        for (int col = 0; col <= kCols; ++col) {
            const int left = col == 0 ? 0 : 40 + (col - 1) * 73;
            const int width = col == 0 ? 40 : 73;
            painter.drawText(QRect(left + 3, top + 3, width - 5, 16), flags, textAt(texts, col, row));
        }
    }
}

void benchPaint(const std::vector<QString>& texts, double& paintSeconds)
{
    std::unique_ptr<TKXGrid> grid = makeGrid(texts);
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    paintOnce(*grid, image); // the cells are made on the first paint
    QImage plain(grid->viewport()->size(), QImage::Format_RGB32);
    // Interleaved, so that both meet the same load of the machine.
    double ours = 1e9;
    double base = 1e9;
    for (int i = 0; i < 15; ++i) {
        ours = std::min(ours, paintOnce(*grid, image));
        const auto start = std::chrono::steady_clock::now();
        drawPlain(plain, *grid, texts);
        base = std::min(base, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const QPoint last = TKxGridGeometry(*grid).GetLastVisibleCoord(true, true);
    reportBench("grid.paint", ours, base);
    noteBench("grid.paint",
        "goal ratio <= 1.5; viewport " + std::to_string(image.width()) + "x" + std::to_string(image.height())
            + ", last fully shown cell (" + std::to_string(last.x()) + ", " + std::to_string(last.y()) + ")");
    paintSeconds = ours;
}

void benchScrollEnd(const std::vector<QString>& texts, double paintSeconds)
{
    double ours = 1e9;
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<TKXGrid> grid = makeGrid(texts);
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        paintOnce(*grid, image);
        QScrollBar* bar = grid->verticalScrollBar();
        const auto start = std::chrono::steady_clock::now();
        bar->setSliderPosition(bar->maximum());
        grid->viewport()->render(&image);
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (TKxGridGeometry(*grid).GetLastVisibleCoord(true, true).y() != kRows)
            noteBench("grid.scroll_end", "the drag did not reach the last row");
    }
    reportBench("grid.scroll_end", ours, paintSeconds);
    noteBench("grid.scroll_end", "goal ratio <= 2");
}

void benchSelectEnd(const std::vector<QString>& texts, double paintSeconds)
{
    double ours = 1e9;
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<TKXGrid> grid = makeGrid(texts);
        grid->setFocus();
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        paintOnce(*grid, image);
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::sendEvent(grid.get(), &key);
        grid->viewport()->render(&image);
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (grid->Selection().GetBounds().Bottom != kRows + 1)
            noteBench("grid.select_end", "the selection did not reach the last row");
    }
    reportBench("grid.select_end", ours, paintSeconds);
    noteBench("grid.select_end", "goal ratio <= 2");
}

void benchPaste(const std::vector<QString>& texts)
{
    constexpr int kPasteRows = 10'000;
    constexpr int kPasteCols = 10;
    const QString text = ClipboardTextOf(
        kPasteCols, kPasteRows, [&texts](int col, int row) { return textAt(texts, col + 1, row + 1); });
    QGuiApplication::clipboard()->setText(text);
    // The baseline parses into one sheet again and again, as the clipboard
    // object does with its own.
    TKxSheet sheet;
    double ours = 1e9;
    double base = 1e9;
    for (int i = 0; i < 7; ++i) {
        auto grid = std::make_unique<TKXGrid>();
        grid->SetColCount(kPasteCols + 1);
        grid->SetRowCount(kPasteRows + 1);
        grid->resize(800, 600);
        grid->show();
        QApplication::processEvents();
        auto start = std::chrono::steady_clock::now();
        grid->PasteFromClipboard({ 1, 1, 2, 2 });
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (grid->Cells(kPasteCols, kPasteRows)->GetText() != textAt(texts, kPasteCols, kPasteRows))
            noteBench("grid.paste", "the last cell was not pasted");
        start = std::chrono::steady_clock::now();
        ParseClipboardText(QGuiApplication::clipboard()->text(), sheet);
        base = std::min(base, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    reportBench("grid.paste", ours, base);
    noteBench("grid.paste", "goal ratio <= 2; " + std::to_string(text.size()) + " characters");
}

void benchSListGet()
{
    constexpr int kItems = 100'000;
    constexpr int kReads = 1'000'000;
    TSList list;
    std::vector<TSList::Item> dense(kItems);
    for (int i = 0; i < kItems; ++i) {
        list.Put(i, i + 1);
        dense[static_cast<std::size_t>(i)] = i + 1;
    }
    std::vector<int> indexes(kReads);
    std::mt19937 random(3);
    for (int& index : indexes)
        index = static_cast<int>(random() % kItems);
    volatile TSList::Item sink = 0;
    auto timed = [](const auto& fn) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Interleaved, so that both meet the same load of the machine.
    double ours = 1e9;
    double base = 1e9;
    for (int round = 0; round < 25; ++round) {
        ours = std::min(ours, timed([&] {
            TSList::Item sum = 0;
            for (const int index : indexes)
                sum += list.Get(index);
            sink = sink + sum;
        }));
        base = std::min(base, timed([&] {
            TSList::Item sum = 0;
            for (const int index : indexes)
                sum += dense[static_cast<std::size_t>(index)];
            sink = sink + sum;
        }));
    }
    reportBench("slist.get", ours, base);
    noteBench("slist.get", "goal ratio <= 3");
}

void noteMemory()
{
    std::mt19937 random(9);
    const std::size_t before = mallinfo2().uordblks;
    auto grid = std::make_unique<TKxGridModel>();
    grid->SetColCount(kCols + 1);
    grid->SetRowCount(kRows + 1);
    for (int i = 0; i < 1000; ++i) {
        const int col = 1 + int(random() % kCols);
        const int row = 1 + int(random() % kRows);
        grid->CellColors().SetValue(col, row, TColors::RGB(253, 253, 167));
    }
    const std::size_t sparse = mallinfo2().uordblks - before;
    // Held densely: a colour per cell and a height per row, 4 bytes each.
    const std::size_t dense = (std::size_t(kRows + 1) * (kCols + 1) + (kRows + 1) + (kCols + 1)) * 4;
    noteBench("grid.memory",
        "100,000 rows x 31 columns with 1,000 coloured cells: " + std::to_string(sparse) + " bytes on the heap, "
            + std::to_string(dense) + " bytes held densely (ratio "
            + std::to_string(double(sparse) / double(dense)).substr(0, 6) + ")");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installCjkFontSubstitutions();
    const std::vector<QString> texts = makeTexts();
    double paintSeconds = 0;
    benchPaint(texts, paintSeconds);
    benchScrollEnd(texts, paintSeconds);
    benchSelectEnd(texts, paintSeconds);
    benchPaste(texts);
    benchSListGet();
    noteMemory();
    return 0;
}
