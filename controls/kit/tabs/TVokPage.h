#pragma once

#include <QString>
#include <QWidget>

class TVokPages;

// One page of a page container. The container owns its pages, fills its
// client area with them and shows exactly one. A page is created hidden and
// joins a container through SetPageControl.
class TVokPage : public QWidget
{
public:
    explicit TVokPage(QWidget* parent = nullptr);
    // A page being destroyed first leaves its container.
    ~TVokPage() override;

    TVokPages* PageControl() const { return m_container; }
    // Moves the page to another container (or none): the old one removes it,
    // the new one inserts it and, unless it already shows a page, shows it.
    void SetPageControl(TVokPages* container);

    // -1 when the tab is not visible, else the number of pages with a visible
    // tab before this one in its container.
    int TabIndex() const;

    QString TabName() const { return m_tabName; }
    // The page's name becomes the container's name followed by the tab name;
    // an empty caption, or one equal to the page's name, becomes the tab name.
    void SetTabName(const QString& value);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool value);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    // Renames the page; a caption that equalled the old name follows it.
    void SetName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TVokPages;

    TVokPages* m_container = nullptr;
    QString m_tabName;
    bool m_tabVisible = true;
    QString m_caption;
};
