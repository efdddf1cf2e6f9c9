/*
 * Builds the about box, draws its picture and shows it modally. The texts come from the `product`
 * functions and go straight into labels, from which SoftName and Version read them back. An event
 * filter makes one plain label act as a link: it recolours the label under the mouse and opens the
 * help file on a left click.
 */
#include "ui/dialogs/TAboutForm.h"

#include "ui/common/BusyGuard.h"
#include "ui/common/DesktopOpener.h"
#include "ui/common/ProductInfo.h"
#include "ui/common/WindowHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

QPixmap AboutPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(41, 98, 170));
    painter.drawEllipse(QRectF(0, 0, size, size));
    // A road running into the distance.
    QPainterPath road;
    road.moveTo(size * 0.22, size * 0.92);
    road.lineTo(size * 0.46, size * 0.30);
    road.lineTo(size * 0.54, size * 0.30);
    road.lineTo(size * 0.78, size * 0.92);
    road.closeSubpath();
    painter.setBrush(QColor(70, 70, 78));
    painter.drawPath(road);
    painter.setPen(QPen(QColor(250, 210, 60), size * 0.03, Qt::DashLine));
    painter.drawLine(QPointF(size * 0.5, size * 0.34), QPointF(size * 0.5, size * 0.9));
    return picture;
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent)
    , m_lblSoftName(new QLabel(product::Title(), this))
    , m_lblVersion(new QLabel(product::Version(), this))
    , m_lblWebSite2(new QLabel(
          product::HelpFile().isEmpty() ? QStringLiteral("暂无") : QStringLiteral("README.md（随程序提供的说明）"),
          this))
{
    setWindowTitle(QStringLiteral("关于"));
    auto* picture = new QLabel(this);
    picture->setPixmap(AboutPicture(72));
    picture->setAlignment(Qt::AlignTop);

    auto* grid = new QGridLayout;
    int row = 0;
    // `row` is captured by reference and moves on with each call, so the order of calls is the
    // order on screen.
    auto addLine = [&](const QString& caption, QWidget* value) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    addLine(QStringLiteral("软件名称："), m_lblSoftName);
    addLine(QStringLiteral("版 本 号："), m_lblVersion);
    addLine(QStringLiteral("版权所有："), new QLabel(product::Copyright(), this));
    addLine(QStringLiteral("客服中心："), new QLabel(product::ServiceCentre(), this));
    addLine(QStringLiteral("电话:"), new QLabel(product::Telephone(), this));
    addLine(QStringLiteral("主页:"), m_lblWebSite2);
    addLine(QStringLiteral("企业QQ:"), new QLabel(product::CompanyQQ(), this));

    // A plain QLabel has no clicked signal, so the dialog watches its events.
    m_lblWebSite2->installEventFilter(this);
    setLinkColour(QPalette::Link);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

QString TAboutForm::SoftName() const
{
    return m_lblSoftName->text();
}

QString TAboutForm::Version() const
{
    return m_lblVersion->text();
}

void TAboutForm::setLinkColour(QPalette::ColorRole role)
{
    // A QLabel paints plain text in WindowText, so that role of its own palette gets the colour
    // the dialog has for `role`.
    QPalette colours = m_lblWebSite2->palette();
    colours.setColor(QPalette::WindowText, palette().color(role));
    m_lblWebSite2->setPalette(colours);
}

// The cases only add to the event; the base class result is returned, so the label still gets it.
// Without a help file the label reads "暂无" and a click does nothing.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lblWebSite2) {
        switch (event->type()) {
        case QEvent::Enter:
            setLinkColour(QPalette::Highlight);
            m_lblWebSite2->setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            setLinkColour(QPalette::Link);
            m_lblWebSite2->unsetCursor();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !product::HelpFile().isEmpty())
                OpenWithDesktop(product::HelpFile());
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox()
{
    BusyGuard busy;
    // exec() returns only once the box is closed, so it can live on the stack.
    TAboutForm box(GetDialogOwner());
    box.exec();
}
