/*
 * Drives a picture button, a combo box used as a cell editor, a gradient label and a scroll box
 * with synthetic events, and checks their pictures, masks, stored text and callbacks. The button
 * tests share a fixture that shows a window, counts clicks and records enter and leave. For the
 * combo box two fakes play the other side: a cell that holds one text, and a parent widget that
 * logs the calls it gets and filters typed characters. Tests that need focus or scrolling wait
 * until the window is active before they send events.
 */
#include "controls/kit/IKxCellEditorHost.h"
#include "controls/kit/small/TBrvButton.h"
#include "controls/kit/small/TKxComboBox.h"
#include "controls/kit/small/TMScrollBox.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace
{

// A 40 x 24 picture: a magenta background (the key colour) around a
// coloured rounded body with a caption.
QPixmap buttonPicture(const QColor& body, const QString& caption)
{
    QPixmap pixmap(40, 24);
    // The rounded body starts at (2, 2), so (0, 0) keeps the key colour. The tests look at that
    // corner to tell the paint modes apart.
    pixmap.fill(Qt::magenta);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(QRect(2, 2, 36, 20), 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, caption);
    return pixmap;
}

// Sends a move straight to the widget, without moving the real pointer. pos is local and may lie
// outside the widget; buttons tells which ones are held, since a move event names no button that
// changed.
void sendMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent move(
        QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

struct ButtonWindow {
    QWidget window;
    TBrvButton* button = new TBrvButton(&window);
    int clicks = 0;
    QStringList events;

    ButtonWindow()
    {
        button->SetPicNormal(buttonPicture(QColor(0, 102, 204), QStringLiteral("上报")));
        button->SetPicMouseOver(buttonPicture(QColor(0, 140, 255), QStringLiteral("上报")));
        button->SetPicMouseDown(buttonPicture(QColor(0, 60, 140), QStringLiteral("上报")));
        button->SetPicDisable(buttonPicture(QColor(160, 160, 160), QStringLiteral("上报")));
        button->move(10, 10);
        button->OnClick = [this](TBrvButton*) { ++clicks; };
        button->OnMouseEnter = [this](QEvent&) { events << QStringLiteral("enter"); };
        button->OnMouseLeave = [this](QEvent&) { events << QStringLiteral("leave"); };
        window.resize(120, 60);
        // A constructor can't use ASSERT_TRUE, which returns from the function on failure. A
        // window that doesn't become active is noted as a failure and the test goes on.
        EXPECT_TRUE(showActive(window));
    }
    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(button, &event);
    }
};

} // namespace

TEST(TBrvButton, PictureFollowsTheMouseAndTheEnabledFlag)
{
    using P = TBrvButton::Picture;
    ButtonWindow w;
    TBrvButton* b = w.button;
    b->SetPaintMode(TPaintMode::pmTransparent);
    EXPECT_EQ(b->size(), QSize(40, 24));
    EXPECT_EQ(b->ChosenPicture(), P::Normal);
    w.enter();
    EXPECT_EQ(b->ChosenPicture(), P::MouseOver);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(b->ChosenPicture(), P::MouseDown);
    saveShot(w.window, QStringLiteral("kit_brvbutton_down"));
    // Leaving while held shows the normal picture, coming back the pressed one.
    sendMove(b, QPoint(80, 40), Qt::LeftButton);
    // (80, 40) lies outside the 40 x 24 button. No leave event is sent, so the button has to work
    // out from the move's position that the pointer left.
    EXPECT_FALSE(b->MouseOver());
    EXPECT_EQ(b->ChosenPicture(), P::Normal);
    sendMove(b, QPoint(20, 12), Qt::LeftButton);
    EXPECT_EQ(b->ChosenPicture(), P::MouseDown);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.events, QStringList({ "enter", "leave", "enter" }));

    // Released outside: no click.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 12));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(90, 40));
    EXPECT_EQ(w.clicks, 1);

    // Disabled: the disabled picture, no click; without one, the normal picture.
    b->SetEnabled(false);
    EXPECT_EQ(b->ChosenPicture(), P::Disable);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(w.clicks, 1);
    b->SetPicDisable(QPixmap());
    EXPECT_EQ(b->ChosenPicture(), P::Normal);
}

TEST(TBrvButton, DoubleClickClicksOnce)
{
    ButtonWindow w;
    QTest::mouseClick(w.button, Qt::LeftButton, {}, QPoint(20, 12));
    // For a widget QTest sends just the double-click event here, without a release, so the next
    // line adds it. The one click counted is from the single click before; the release that ends a
    // double click adds none.
    QTest::mouseDClick(w.button, Qt::LeftButton, {}, QPoint(20, 12));
    QTest::mouseRelease(w.button, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(w.clicks, 1);
}

TEST(TBrvButton, CropModeCutsTheKeyColourOutOfTheWindow)
{
    ButtonWindow w;
    TBrvButton* b = w.button;
    b->SetPaintMode(TPaintMode::pmCrop);
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b->mask().contains(QPoint(20, 12)));
    b->SetPaintMode(TPaintMode::pmNormal);
    // An unset mask is an empty region in Qt and contains no point, so this passes only if normal
    // mode sets a mask that covers the corner.
    EXPECT_TRUE(b->mask().contains(QPoint(0, 0)));

    // Transparent mode leaves the key colour unpainted.
    b->SetPaintMode(TPaintMode::pmTransparent);
    const QImage image = picture(*b);
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(8, 12), QColor(0, 102, 204));

    // An image list fills the pictures in order.
    const QList<QPixmap> images
        = { buttonPicture(Qt::darkGreen, QStringLiteral("通过")), buttonPicture(Qt::green, QStringLiteral("通过")) };
    b->SetImageList(images);
    EXPECT_EQ(b->PicNormal().cacheKey(), images[0].cacheKey());
    EXPECT_EQ(b->PicMouseOver().cacheKey(), images[1].cacheKey());
}

TEST(TVokGradLabel, FillsAGradientBehindItsCaption)
{
    TVokGradLabel label;
    label.setText(QStringLiteral("  合同支付"));
    label.SetColorBegin(0x9C6A3A); // RGB(58, 106, 156)
    label.SetColorEnd(kit::clWhite);
    label.resize(200, 22);
    const QImage image = picture(label);
    saveShot(image, QStringLiteral("kit_gradlabel"));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(58, 106, 156));
    // The last column stops just short of the end colour: red is 58 + 197 * 199 / 200 = 254.015,
    // so 254 and not 255.
    EXPECT_EQ(image.pixelColor(199, 1), TVokGradLabel::GradientColumn(QColor(58, 106, 156), Qt::white, 199, 200));
    // Halves round to even: 58 + 197 * 100 / 200 = 156.5 -> 156.
    EXPECT_EQ(TVokGradLabel::GradientColumn(QColor(58, 106, 156), Qt::white, 100, 200), QColor(156, 180, 206));
    // Equal colours give a solid strip.
    label.SetColorEnd(0x9C6A3A);
    const QImage solid = picture(label);
    EXPECT_EQ(solid.pixelColor(150, 1), QColor(58, 106, 156));
}

namespace
{

// One text serves as both the stored and the shown text, and a save overwrites it, so a test can
// read back what the combo box wrote.
struct FakeCell : IKxEditedCell {
    QString text;
    QString GetText() const override { return text; }
    QString GetDisplayText() const override { return text; }
    void SetText(const QString& value) override { text = value; }
};

// The combo box gets this widget just as its parent and has to find the host interface from there.
// The log keeps the calls in the order they come.
class FakeCellEditor : public QWidget, public IKxCellEditorHost
{
public:
    void StoreEditedCell() override { log << QStringLiteral("store"); }
    void EndEditing(bool accept) override { log << QStringLiteral("end %1").arg(accept); }
    void EditedValueChanged() override { }
    void HostKeyDown(int& key, Qt::KeyboardModifiers) override { log << QStringLiteral("key %1").arg(key); }
    // Works on the caller's character: c is changed in place, and a null QChar means the character
    // is refused. The log entry comes first and so also holds refused characters.
    void HostKeyPress(QChar& c) override
    {
        log << QStringLiteral("char ") + c;
        // The grid's key filter: digits only, the full-width stop as ".".
        if (c == QChar(0x3002))
            c = QLatin1Char('.');
        else if (!c.isDigit() && c != QLatin1Char('.'))
            c = QChar();
    }
    QStringList log;
};

} // namespace

TEST(TKxComboBox, LoadsAndStoresTheCell)
{
    struct LoadCase {
        const char* name;
        bool autoAdd;
        QString cellText;
        int index;
        QString text;
        int count;
    };
    // index, text and count are expected after loading, and text again after saving. With adding
    // on, " 特大 " loses its spaces and is appended behind the three items, at index 3 with a count
    // of 4; a text of spaces alone becomes empty and adds no item.
    const LoadCase cases[] = {
        { "known kind", false, QStringLiteral("较大"), 1, QStringLiteral("较大"), 3 },
        { "unknown kind without adding", false, QStringLiteral("特大"), -1, QStringLiteral("特大"), 3 },
        { "empty text with adding", true, QStringLiteral("  "), -1, QString(), 3 },
        { "unknown kind with adding", true, QStringLiteral(" 特大 "), 3, QStringLiteral("特大"), 4 },
        { "known kind with adding", true, QStringLiteral("重大"), 2, QStringLiteral("重大"), 3 },
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKxComboBox combo;
        combo.addItems({ QStringLiteral("一般"), QStringLiteral("较大"), QStringLiteral("重大") });
        combo.SetAutoAddNewText(c.autoAdd);
        FakeCell cell;
        cell.text = c.cellText;
        combo.EditorLoadCell(cell);
        EXPECT_EQ(combo.currentIndex(), c.index);
        EXPECT_EQ(combo.currentText(), c.text);
        EXPECT_EQ(combo.count(), c.count);
        combo.EditorSaveCell(cell);
        EXPECT_EQ(cell.text, c.text);
    }
    TKxComboBox combo;
    combo.SetAutoSaveText(false);
    combo.setEditText(QStringLiteral("一般"));
    FakeCell cell;
    cell.text = QStringLiteral("较大");
    combo.EditorSaveCell(cell);
    EXPECT_EQ(cell.text, QStringLiteral("较大"));
}

TEST(TKxComboBox, PassesKeysAndCharactersToTheCellEditor)
{
    FakeCellEditor host;
    auto* combo = new TKxComboBox(&host);
    combo->addItems({ QStringLiteral("一般"), QStringLiteral("较大"), QStringLiteral("重大") });
    combo->setGeometry(0, 0, 120, 22);
    host.resize(140, 40);
    ASSERT_TRUE(showActive(host));
    combo->setFocus();
    combo->setEditText(QStringLiteral("12"));
    QLineEdit* line = combo->lineEdit();
    line->setCursorPosition(2);

    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Tab);
    QTest::keyClick(combo, Qt::Key_F2);
    QTest::keyClick(combo, Qt::Key_End); // at the end: leaves the cell
    QTest::keyClick(combo, Qt::Key_Left); // not at the start: stays
    QTest::keyClick(combo, Qt::Key_Home); // moves the caret to the start
    QTest::keyClick(combo, Qt::Key_Home); // at the start: leaves the cell
    // Seven keys give five entries: Left and the first Home stay in the edit field because the
    // caret can still move there.
    EXPECT_EQ(host.log,
        QStringList({ QStringLiteral("key %1").arg(Qt::Key_Down), QStringLiteral("key %1").arg(Qt::Key_Tab),
            QStringLiteral("key %1").arg(Qt::Key_F2), QStringLiteral("key %1").arg(Qt::Key_End),
            QStringLiteral("key %1").arg(Qt::Key_Home) }));
    EXPECT_EQ(combo->currentText(), QStringLiteral("12"));

    // Typed characters pass the host's filter first.
    host.log.clear();
    // The Home key left the caret at the start, so it is put back behind "12". The filter then
    // drops x, keeps 3 and 5 and turns the full-width stop into a point, which gives "123.5". The
    // refused x is logged too, hence four entries.
    line->setCursorPosition(2);
    typeText(combo, QStringLiteral("x3。5"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("123.5"));
    EXPECT_EQ(host.log.size(), 4);

    // Choosing an item stores it at once.
    host.log.clear();
    Q_EMIT combo->activated(2);
    EXPECT_EQ(host.log, QStringList({ "store" }));
    saveShot(host, QStringLiteral("kit_kxcombobox"));
}

TEST(TMScrollBox, ReportsScrollingAfterTheContentMoved)
{
    TMScrollBox box;
    auto* content = new QWidget;
    content->resize(600, 800);
    box.setWidget(content);
    box.resize(200, 150);
    ASSERT_TRUE(showActive(box));
    QList<int> vertical;
    int horizontal = 0;
    // Records where the content is at the moment of the call: -120 for a bar value of 120 shows
    // that it moved before the handler ran.
    box.OnVScroll = [&](TMScrollBox* sender) { vertical << sender->widget()->y(); };
    box.OnHScroll = [&](TMScrollBox*) { ++horizontal; };
    box.verticalScrollBar()->setValue(120);
    box.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(vertical, QList<int>({ -120 }));
    EXPECT_EQ(horizontal, 1);
}
