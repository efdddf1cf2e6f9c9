#pragma once

#include <QDialog>

class QLabel;

// The about box "关于": the program's name and version, the maker's lines
// and its home page, which opens in the browser when clicked.
class TAboutForm : public QDialog
{
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QString SoftName() const;
    QString Version() const;
    QLabel* WebSiteLabel() const { return m_lblWebSite2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLinkColour(QPalette::ColorRole role);

    QLabel* m_lblSoftName;
    QLabel* m_lblVersion;
    QLabel* m_lblWebSite2;
};

// Shows the about box modally over the main window.
void ShowAboutBox();

// The about box's picture, drawn in code: the program's road emblem.
QPixmap AboutPicture(int size);
