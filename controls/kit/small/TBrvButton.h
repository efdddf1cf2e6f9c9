#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>

enum class TPaintMode { pmNormal, pmCrop, pmTransparent };

// A button drawn entirely from pictures, one per state (normal, mouse over,
// pressed, disabled), optionally shaped to its picture. It clicks only while
// its own Enabled flag is on; it takes the size of its picture.
class TBrvButton : public QWidget
{
public:
    // The mouse message of the event (an enter, leave, press or release).
    using TOnMouseEvent = std::function<void(QEvent& msg)>;
    enum class Picture { None, Normal, MouseOver, MouseDown, Disable };

    explicit TBrvButton(QWidget* parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool Disabled() const { return !m_enabled; }

    const QPixmap& PicNormal() const { return m_picNormal; }
    // Rebuilds the crop region from the new picture while one is in effect.
    void SetPicNormal(const QPixmap& picture);
    const QPixmap& PicMouseOver() const { return m_picMouseOver; }
    void SetPicMouseOver(const QPixmap& picture) { m_picMouseOver = picture; }
    const QPixmap& PicMouseDown() const { return m_picMouseDown; }
    void SetPicMouseDown(const QPixmap& picture) { m_picMouseDown = picture; }
    const QPixmap& PicDisable() const { return m_picDisable; }
    void SetPicDisable(const QPixmap& picture) { m_picDisable = picture; }
    // Images 0 to 3 become the normal, mouse-over, pressed and disabled
    // pictures as far as the list has them; nothing for an empty or the same list.
    void SetImageList(const QList<QPixmap>& images);

    TPaintMode PaintMode() const { return m_paintMode; }
    void SetPaintMode(TPaintMode value);

    bool MouseOver() const { return m_mouseOver; }
    bool Pressed() const { return m_pressed; }
    // The picture the next paint draws.
    Picture ChosenPicture() const;

    std::function<void(TBrvButton* sender)> OnClick;
    TOnMouseEvent OnMouseDown;
    TOnMouseEvent OnMouseEnter;
    TOnMouseEvent OnMouseLeave;
    TOnMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QPixmap& picture(Picture which) const;
    void setMouseOver(bool value, QEvent& event);
    void applyCrop();
    void fitToPicture();

    QPixmap m_picNormal;
    QPixmap m_picMouseOver;
    QPixmap m_picMouseDown;
    QPixmap m_picDisable;
    QList<QPixmap> m_imageList;
    TPaintMode m_paintMode = TPaintMode::pmNormal;
    bool m_enabled = true;
    bool m_mouseOver = false;
    bool m_pressed = false;
    bool m_doubleClick = false;
};
