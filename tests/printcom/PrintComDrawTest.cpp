// Report cells drawn on images: wrapping, shrinking to fit, vertical text,
// borders, and the report faces.
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/LineBreaks.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/PrintComUtils.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The bounding box of the pixels that are not white; null when none.
QRect inkBox(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel, so the box needs
    // no special first case. Any shade other than pure white counts, including the soft edges of
    // smoothed text.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage whiteImage(int width, int height)
{
    // A new QImage has undefined pixels, so it must be filled before anything is drawn or
    // measured. RGB32 pixels read back fully opaque, which is what the comparison with qRgb needs.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TFontRec songti(int size)
{
    // Only the size is set; the face, weight and slant are the defaults of TFontRec.
    TFontRec font;
    font.Size = size;
    return font;
}

TEST(ReportFonts, WindowsFacesMapToInstalledCjkFaces)
{
    EXPECT_EQ(ReportFontFamily(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(ReportFontFamily(QStringLiteral("仿宋_GB2312")), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(ReportFontFamily(QStringLiteral("黑体")), QStringLiteral("WenQuanYi Zen Hei"));
    EXPECT_EQ(ReportFontFamily(QStringLiteral("SimHei")), QStringLiteral("WenQuanYi Zen Hei"));
    EXPECT_EQ(ReportFontFamily(QStringLiteral("楷体")), QStringLiteral("AR PL UKai CN"));
    // A face outside the mapping keeps its own name.
    EXPECT_EQ(ReportFontFamily(QStringLiteral("Arial")), QStringLiteral("Arial"));
    for (const char* face : { "宋体", "黑体", "楷体" }) {
        const QFont font = ReportFont(songti(16), 16);
        QFont asked = ReportFont(
            [&] {
                TFontRec f;
                f.Name = QString::fromUtf8(face);
                return f;
            }(),
            16);
        // QFontInfo reports the font Qt really chose, not the one asked for, so this fails on a
        // machine where the mapped face is not installed.
        EXPECT_EQ(QFontInfo(asked).family(), ReportFontFamily(QString::fromUtf8(face))) << face;
        EXPECT_EQ(font.pixelSize(), 16);
    }
    TFontRec bold;
    bold.Weight = 700;
    bold.Italic = 1;
    EXPECT_TRUE(ReportFont(bold, 12).bold());
    EXPECT_TRUE(ReportFont(bold, 12).italic());
    // Report colours keep red in the lowest byte: 255 is pure red and 0xFF0000 is blue, the
    // reverse of the usual RGB notation.
    EXPECT_EQ(ReportColor(255), QColor(255, 0, 0));
    EXPECT_EQ(ReportColor(0xFF0000), QColor(0, 0, 255));
}

TEST(WrapLines, BreaksGreedilyByTheCharactersAdvances)
{
    const QFontMetricsF metrics(ReportFont(songti(16), 16));
    const double advance = metrics.horizontalAdvance(QChar(0x8BA1)); // 计
    ASSERT_GT(advance, 0);
    const TCellPadding padding;
    // Room for five characters and a bit: the sixth would reach the limit.
    const int width = int(5 * advance) + padding.Left + padding.Right + 2 + 4;
    const TPixelRect cell { 0, 0, width, 100 };
    const QString text = QStringLiteral("计量支付证书中间计量表变更");
    const QStringList lines = WrapLines(cell, padding, false, metrics, text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("计量支付证"));
    EXPECT_EQ(lines.at(1), QStringLiteral("书中间计量"));
    EXPECT_EQ(lines.at(2), QStringLiteral("表变更"));
    // With the flag on, a bar forces a new line and is itself dropped, so two bars in a row leave
    // an empty line between them.
    EXPECT_EQ(WrapLines(cell, padding, true, metrics, QStringLiteral("甲||乙")),
        (QStringList { QStringLiteral("甲"), QString(), QStringLiteral("乙") }));
    // Every line takes at least one character, however narrow the cell.
    EXPECT_EQ(WrapLines({ 0, 0, 3, 10 }, padding, false, metrics, QStringLiteral("计量")).size(), 2);
    // An empty text gives one empty line, not an empty list, so callers can count on at least one
    // line.
    EXPECT_EQ(WrapLines(cell, padding, false, metrics, QString()), QStringList { QString() });
}

// A line breaks between CJK characters and at spaces and punctuation, never
// inside a run of Latin letters, digits and their signs unless the run alone
// is wider than the cell; a last line of one CJK character takes company.
// Each cell's inner width lies just above the width of `fits`, where a
// character-by-character break would cut the texts' terms.
TEST(WrapLines, BreaksBetweenTermsNotInsideThem)
{
    const QFontMetricsF metrics(ReportFont(songti(16), 16));
    const TCellPadding padding;
    // The digit cases rely on this: the cell is sized for 1234567 but must hold 8901234 just as
    // exactly.
    for (const QChar digit : QStringLiteral("1234567890"))
        ASSERT_EQ(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(QLatin1Char('0')));
    struct Case {
        const char* text;
        const char* fits;
        std::vector<const char*> lines;
    };
    // In 挖土方弃方运距，超过 seven characters fit, but the comma would then open the second line, so 距
    // moves down with it. In the last case twelve of thirteen characters fit and 更 would stand
    // alone, so 变 joins it.
    const Case cases[] = {
        { "钢筋混凝土圆管涵1-Φ1.5m", "钢筋混凝土圆管涵1-Φ1", { "钢筋混凝土圆管涵", "1-Φ1.5m" } },
        { "K12+300～K12+860 左幅", "K12+300～K12+860 左", { "K12+300～K12+860 ", "左幅" } },
        { "盖板涵 4m×3m", "盖板涵 4m", { "盖板涵 ", "4m×3m" } },
        // A run wider than the cell breaks by character, on lines of its own.
        { "涵1234567890123456789", "1234567", { "涵", "1234567", "8901234", "56789" } },
        // Plain CJK breaks anywhere; no line starts with closing punctuation.
        { "计量支付证书中间计量表变更", "计量支付证", { "计量支付证", "书中间计量", "表变更" } },
        { "挖土方弃方运距，超过", "挖土方弃方运距", { "挖土方弃方运", "距，超过" } },
        { "路基土石方:挖方", "路基土石方", { "路基土石", "方:挖方" } },
        // A lone last character takes the one before it.
        { "计量支付证书中间计量表变更", "计量支付证书中间计量表变", { "计量支付证书中间计量表", "变更" } },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const double inner = metrics.horizontalAdvance(QString::fromUtf8(c.fits));
        // The room ends up at least half a pixel wider than the fitting text, even after rounding.
        // A width of 48 gives ceil(48.5) = 49, so the text fits under a strict comparison while
        // one more character does not.
        const int width = int(std::ceil(inner + 0.5)) + padding.Left + padding.Right + 2;
        const QStringList lines = WrapLines({ 0, 0, width, 100 }, padding, false, metrics, text);
        QStringList expected;
        for (const char* line : c.lines)
            expected << QString::fromUtf8(line);
        EXPECT_EQ(lines, expected);
        // Joining the lines must give back the text, so a blank at a break stays at the end of its
        // line, as in the K12 case.
        EXPECT_EQ(lines.join(QString()), text); // nothing lost or doubled
    }
}

// A code, a chainage or a figure is one unbroken run and is laid out whole on
// one line; a text with a blank, an ideograph or a bracket may wrap.
TEST(WrapLines, ACodeIsOneUnbrokenRun)
{
    // The signs inside codes and figures, such as the hyphen, plus, comma, point and wide tilde,
    // do not end a run. An empty text is not a run, so callers get false for it.
    const std::pair<const char*, bool> cases[] = {
        { "010101001001", true },
        { "203-1-a", true },
        { "K12+300～K12+860", true },
        { "1,234,567.89", true },
        { "1-Φ1.5m", true },
        { "", false },
        { "203-1 a", false },
        { "钢筋", false },
        { "101-1（改）", false },
        { "a|b", false },
    };
    for (const auto& [text, unbroken] : cases)
        EXPECT_EQ(IsUnbrokenRun(QString::fromUtf8(text)), unbroken) << text;
}

TEST(DrawTextInRect, ASixLineTextInAThreeLineCellShrinksUntilItFits)
{
    const QString text = QStringLiteral(
        "本期计量金额按合同清单单价乘以本期完成数量计算，变更部分按批复的变更令单价计算，保留两位小数。");
    const TCellPadding padding;
    const TPixelRect cell { 10, 10, 130, 67 };
    const TFontRec font = songti(16);
    // These two checks set up the case: at 16 pixels the cell takes three lines while the text
    // needs six or more, so the drawing has to shrink the font.
    ASSERT_EQ(LineCapacity(16, cell, padding), 3);
    const QFontMetricsF metrics(ReportFont(font, 16));
    ASSERT_GE(WrapLines(cell, padding, false, metrics, text).size(), 6);

    QImage image = whiteImage(140, 80);
    QPainter painter(&image);
    const TDrawnText drawn = DrawTextInRect(painter, text, cell, font, padding, 1.0, false, true, 3);
    // The painter is ended before the image is saved and measured, so that nothing still draws on
    // it.
    painter.end();
    // The macro must be a string literal, since the file name below is joined to it at compile
    // time. The picture is for looking at; no check depends on the saved file.
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    image.save(QStringLiteral(QM_SHOTS_DIR "/printcom_draw_text_in_rect.png"));
    EXPECT_LT(drawn.FontHeight, 16);
    EXPECT_GE(drawn.FontHeight, 4);
    // The line limit belongs to the final font height, not to the 16 pixels asked for: a smaller
    // font allows more lines.
    EXPECT_EQ(drawn.MaxLines, LineCapacity(drawn.FontHeight, cell, padding));
    EXPECT_LE(drawn.Lines.size(), drawn.MaxLines);
    EXPECT_EQ(drawn.Lines.join(QString()), text); // everything fits now
    // One pixel larger would not have fitted.
    const int larger = drawn.FontHeight + 1;
    // Together with the fit above, this shows that shrinking stops at the first height that works
    // and does not go further than needed.
    EXPECT_GT(WrapLines(cell, padding, false, QFontMetricsF(ReportFont(font, larger)), text).size(),
        LineCapacity(larger, cell, padding));
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isNull());
    // QRect counts its last pixel in, so a width of 121 from 10 reaches 130 and a height of 58
    // reaches 67, the right and bottom edges of the cell.
    EXPECT_TRUE(QRect(10, 10, 121, 58).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GT(ink.height(), 30); // the lines spread over the cell
}

// A centred line sits in the middle of its cell: the CJK faces' large
// ascent must not push it down onto the cell's bottom border.
TEST(DrawTextInRect, ALineIsCentredInItsCell)
{
    // The faces have different ascents, so each is tried at three sizes. The cell is three times
    // as high as the font, which leaves space for a line that is off centre to show.
    for (const char* face : { "宋体", "黑体", "楷体" }) {
        for (const int size : { 12, 16, 24 }) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(size));
            TFontRec font = songti(size);
            font.Name = QString::fromUtf8(face);
            const TPixelRect cell { 0, 0, 200, 3 * size };
            QImage image = whiteImage(cell.Right, cell.Bottom);
            QPainter painter(&image);
            DrawTextInRect(painter, QStringLiteral("中国计量"), cell, font, TCellPadding(), 1.0, true, true, 4);
            painter.end();
            const QRect ink = inkBox(image);
            ASSERT_FALSE(ink.isNull());
            const double inkMiddle = ink.top() + ink.height() / 2.0;
            // The tolerance grows with the font because glyphs do not fill their line evenly. At
            // size 16 the cell is 48 high, and the middle of the ink must lie within 2.6 pixels of
            // 24.
            EXPECT_NEAR(inkMiddle, cell.height() / 2.0, 0.1 * size + 1)
                << "ink " << ink.top() << " .. " << ink.bottom() << " in a cell of " << cell.height();
        }
    }
}

TEST(DrawTextInRect, StopsShrinkingAtFourPixels)
{
    QImage image = whiteImage(60, 20);
    QPainter painter(&image);
    // Two hundred characters cannot fit a cell of 50 by 12 even at 4 pixels, so the font stays at
    // 4 and the lines beyond the capacity are cut.
    const TDrawnText drawn = DrawTextInRect(
        painter, QString(200, QChar(0x8BA1)), { 0, 0, 50, 12 }, songti(16), TCellPadding(), 1.0, false, false, 0);
    EXPECT_EQ(drawn.FontHeight, 4);
    EXPECT_EQ(drawn.Lines.size(), drawn.MaxLines);
    // Left and right are equal here: a cell without width gives no lines at all.
    const TDrawnText nothing = DrawTextInRect(
        painter, QStringLiteral("x"), { 5, 5, 5, 20 }, songti(16), TCellPadding(), 1.0, false, false, 0);
    EXPECT_TRUE(nothing.Lines.isEmpty());
}

TEST(DrawTextInRect, AlignsByColumnAndScales)
{
    for (const int alignment : { 0, 2 }) {
        QImage image = whiteImage(400, 100);
        QPainter painter(&image);
        // The scale applies to cell and font alike, so 200 by 50 becomes 400 by 100 and fills the
        // image. Alignment 0 puts the ink at the left edge and 2 at the right.
        DrawTextInRect(painter, QStringLiteral("合计"), { 0, 0, 200, 50 }, songti(12), TCellPadding(), 2.0, false,
            false, alignment);
        painter.end();
        const QRect ink = inkBox(image);
        SCOPED_TRACE(alignment);
        ASSERT_FALSE(ink.isNull());
        if (alignment == 0)
            EXPECT_LT(ink.left(), 20);
        else
            EXPECT_GT(ink.right(), 380);
        EXPECT_GT(ink.height(), 14); // a font of 24 pixels at scale 2
    }
}

// A figure wider than its cell is drawn smaller on one line, never wrapped
// nor cut; one that fits keeps its font.
TEST(DrawFigureInRect, AFigureWiderThanItsCellShrinksOnOneLine)
{
    const QString figure = QStringLiteral("-999,999,999,999.99");
    const TCellPadding padding;
    const TPixelRect cell { 0, 0, 90, 24 };
    const TFontRec font = songti(16);
    // The figure must be too wide at 16 pixels, or the shrinking below would not be tested.
    ASSERT_GT(WrapLines(cell, padding, false, QFontMetricsF(ReportFont(font, 16)), figure).size(), 1);
    for (const double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        QImage image = whiteImage(int(100 * scale), int(30 * scale));
        QPainter painter(&image);
        TTextFaces faces(&painter);
        const TDrawnText drawn = DrawFigureInRect(painter, faces, figure, cell, font, padding, scale, true, 5);
        painter.end();
        ASSERT_EQ(drawn.Lines, QStringList { figure });
        EXPECT_LT(drawn.FontHeight, RoundEven(16 * scale));
        // The measurements are repeated on the scaled cell, since the font height returned is in
        // scaled pixels. At scale 2 the starting height is 32, not 16.
        const TPixelRect scaled = ScaleRect(cell, scale);
        const QFontMetricsF shown(ReportFont(font, drawn.FontHeight));
        EXPECT_EQ(WrapLines(scaled, padding, false, shown, figure).size(), 1);
        // The largest such font: a pixel more would wrap.
        const QFontMetricsF larger(ReportFont(font, drawn.FontHeight + 1));
        EXPECT_GT(WrapLines(scaled, padding, false, larger, figure).size(), 1);
        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.left(), 0);
        EXPECT_LE(ink.right(), scaled.Right);
        // Two lines would make the ink about twice the font height, so this bound shows that only
        // one was drawn.
        EXPECT_LT(ink.height(), drawn.FontHeight + 2); // one line
    }
    QImage image = whiteImage(100, 30);
    QPainter painter(&image);
    TTextFaces faces(&painter);
    EXPECT_EQ(
        DrawFigureInRect(painter, faces, QStringLiteral("1,250.00"), cell, font, padding, 1.0, true, 5).FontHeight, 16);
}

TEST(FigureFontHeight, TheLargestHeightAtWhichTheFigureKeepsOneLine)
{
    const TPixelRect cell { 0, 0, 53, 20 }; // 48 pixels inside padding 2 and 1, less 2
    const TCellPadding padding;
    // A simple linear width stands in for a real font, so the results do not depend on installed
    // faces and can be worked out by hand.
    auto widthAt = [](int height) { return 4.0 * height; };
    EXPECT_EQ(FigureFontHeight(16, cell, padding, widthAt), 11); // 44 < 48, 48 is not
    // A figure that fits keeps the height asked for: 40 is below 48, and the height is not raised
    // to 11.
    EXPECT_EQ(FigureFontHeight(10, cell, padding, widthAt), 10);
    EXPECT_EQ(FigureFontHeight(16, { 0, 0, 4, 20 }, padding, widthAt), 1); // never below one pixel
}

TEST(DrawVerticalText, ReadsDownwardAtTheRightEdge)
{
    QImage image = whiteImage(60, 200);
    QPainter painter(&image);
    DrawVerticalText(painter, QStringLiteral("中间计量"), { 0, 0, 60, 200 }, songti(16), TCellPadding(), 1.0, 0);
    painter.end();
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isNull());
    // Four characters of 16 pixels below one another are about 64 high and 16 wide. Were they
    // drawn side by side, the ink would be wider than high.
    EXPECT_GT(ink.height(), 2 * ink.width());
    EXPECT_GT(ink.left(), 30);
    EXPECT_LT(ink.top(), 10);
}

TEST(DrawLineText, ShrinksToTheCellsWidthAtTheBottomRight)
{
    QImage image = whiteImage(100, 40);
    QPainter painter(&image);
    // Six characters at 30 pixels would need about 180 pixels, three times the cell's width, so
    // the font has to shrink for the right edge to hold.
    DrawLineText(painter, QStringLiteral("仅供审核使用"), { 0, 0, 60, 40 }, songti(30), TCellPadding(), 1.0);
    painter.end();
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_LE(ink.right(), 60);
    EXPECT_GT(ink.bottom(), 25);
}

TEST(DrawCellBorders, DrawsSidesWiderThanATenth)
{
    QImage image = whiteImage(100, 60);
    QPainter painter(&image);
    TBorderRec border;
    // The right side is never set, so the check at x = 90 also shows that a side left at its
    // defaults is not drawn.
    border.Width[TBorderRec::Left] = 1;
    border.Color[TBorderRec::Left] = 255; // red
    border.Width[TBorderRec::Top] = 0.2; // not drawn
    border.Width[TBorderRec::Bottom] = 1.5;
    border.Color[TBorderRec::Bottom] = 0xFF0000; // blue
    DrawCellBorders(painter, { 10, 10, 90, 50 }, border, 1.0);
    painter.end();
    // The points lie away from the corners, where two sides could overlap and the colour would
    // depend on the drawing order.
    EXPECT_EQ(image.pixel(10, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(90, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 255));
}

// The borders as the line stroker draws them: each side of its width, colour
// and style, one pen per side.
void strokeBorders(QPainter& painter, const TPixelRect& r, const TBorderRec& border, double scale)
{
    // This is the reference the faster or different drawing is held to, pixel for pixel. The scale
    // is applied to the rectangle first, so the lines end on whole pixels of the scaled cell.
    const TPixelRect s = ScaleRect(r, scale);
    // The order left, right, top, bottom has to match the side indices of TBorderRec, since one
    // index picks the line, width, style and colour. Later sides paint over earlier ones at the
    // corners.
    const QLine sides[4] = { QLine(s.Left, s.Top, s.Left, s.Bottom), QLine(s.Right, s.Top, s.Right, s.Bottom),
        QLine(s.Left, s.Top, s.Right, s.Top), QLine(s.Left, s.Bottom, s.Right, s.Bottom) };
    // The border's style is used directly as an index, so it must lie between 0 and 5; 5 draws
    // nothing.
    const Qt::PenStyle styles[6]
        = { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen };
    for (int side = 0; side < 4; ++side) {
        if (border.Width[side] <= 0.2)
            continue;
        QPen pen(ReportColor(border.Color[side]));
        // The lower limit of 1 matters because a pen of width 0 is a special case in Qt: it stays
        // one pixel wide whatever the painter's scaling, which would differ from a real width of 1
        // on the zoomed painter.
        pen.setWidth(std::max(1, RoundEven(border.Width[side] * scale)));
        pen.setStyle(styles[border.Style[side]]);
        painter.setPen(pen);
        painter.drawLine(sides[side]);
    }
}

TEST(DrawCellBorders, GivesTheLineStrokersPixelsOnImages)
{
    struct Case {
        const char* name;
        TPixelRect cell;
        double widths[4];
        int styles[4];
        double scale;
        QPoint offset;
        bool clip;
        double zoom = 1; // the painter's own scaling
    };
    // The cells without height or width make opposite sides fall on the same pixels, so the
    // drawing order decides the colour. For the cell out of the image all four sides lie outside,
    // and both images must stay white.
    const Case cases[] = {
        { "thin solid sides", { 10, 12, 90, 40 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.0, {}, false },
        { "scaled for the preview", { 10, 12, 90, 40 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.25, {}, false },
        { "moved by the page offset", { 10, 12, 90, 40 }, { 1, 0.5, 1, 1 }, { 0, 0, 0, 0 }, 1.0, { 7, 3 }, false },
        { "clipped", { 10, 12, 90, 40 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.0, { 5, 5 }, true },
        { "wide, dashed and dotted sides", { 10, 12, 90, 40 }, { 2, 1, 1, 3 }, { 0, 1, 2, 0 }, 1.0, {}, false },
        { "a cell of no height", { 10, 30, 90, 30 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.0, {}, false },
        { "a cell of no width", { 40, 12, 40, 44 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.0, {}, false },
        { "out of the image", { -20, -5, 140, 90 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.0, {}, false },
        { "on a zoomed painter", { 10, 12, 50, 30 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, 1.0, { 2, 1 }, false, 1.5 },
    };
    for (const Case& c : cases) {
        TBorderRec border;
        for (int side = 0; side < 4; ++side) {
            border.Width[side] = c.widths[side];
            border.Style[side] = c.styles[side];
            // Each side gets its own colour, so sides that are swapped or painted in another order
            // at the corners make the images differ.
            border.Color[side] = 0x204080 + side * 0x30;
        }
        QImage drawn = whiteImage(120, 70);
        QImage stroked = whiteImage(120, 70);
        for (QImage* image : { &drawn, &stroked }) {
            QPainter painter(image);
            // The translation comes before the scaling, so the offset is in image pixels and is
            // not enlarged by the zoom.
            painter.translate(c.offset);
            painter.scale(c.zoom, c.zoom);
            // The clip is set after the transform and moves with it. It spans 20 to 70 across and
            // 15 to 45 down in cell coordinates, so of the clipped cell only a stretch of the
            // bottom side at 40 is left.
            if (c.clip)
                painter.setClipRect(QRect(20, 15, 50, 30));
            // Green is used by none of the borders; it marks the pen the caller had set, which
            // must be back after the call.
            painter.setPen(QPen(Qt::green));
            if (image == &drawn) {
                DrawCellBorders(painter, c.cell, border, c.scale);
                EXPECT_EQ(painter.pen(), QPen(Qt::green)) << c.name; // the painter's pen is as it was
            } else {
                strokeBorders(painter, c.cell, border, c.scale);
            }
        }
        EXPECT_EQ(drawn, stroked) << c.name;
    }
}

TEST(WrapLines, AFaceOfTheRunBreaksAsItsMetrics)
{
    // A face from TTextFaces can be given to WrapLines in place of font metrics and must lead to
    // the same breaks. One object serves all three heights, so a face kept for one height must not
    // be handed out for another.
    TTextFaces faces;
    // The texts include characters beyond 16 bits, such as 𠀀, which take two QChars each and must
    // be measured as one, as well as bars, an empty text and unbroken figures.
    const QString texts[] = { QStringLiteral("计量支付证书中间计量表变更"), QStringLiteral("K12+345.678~K13+000"),
        QStringLiteral("甲||乙|丙丁戊己庚辛"), QStringLiteral("𠀀𠀁计量𠀂ab"), QString(),
        QStringLiteral("1,234,567.89") };
    const TCellPadding padding;
    for (const int height : { 9, 12, 16 }) {
        TFontRec font = songti(height);
        const QFontMetricsF metrics(ReportFont(font, height));
        for (const QString& text : texts) {
            // At 3 pixels there is no room inside the padding and the one-character minimum takes
            // effect; at 400 even the longest text fits on one line unless its bars split it.
            for (const int width : { 3, 30, 61, 400 }) {
                const TPixelRect cell { 0, 0, width, 50 };
                for (const bool split : { false, true }) {
                    EXPECT_EQ(WrapLines(cell, padding, split, faces.Get(font, height), text),
                        WrapLines(cell, padding, split, metrics, text))
                        << text.toStdString() << " " << width << " " << height;
                }
            }
        }
    }
}

} // namespace
