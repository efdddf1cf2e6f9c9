#pragma once

#include "controls/kit/KitColors.h"
#include "controls/kit/combo/TVokDropDownBox.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class TDropDownWindow;

enum class TcbStyle {
    cbsStandard, // window border and the platform's combo button
    cbsOffice2000, // flat, edges appear on hover and focus
    cbsOfficeXP // flat, highlight-coloured frame and button on hover and focus
};
enum class TVokVertAlignment { tvaTop, tvaCenter, tvaBottom };
enum class TVokHorzAlignment { taLeftJustify, taRightJustify, taCenter };

// A self-painted combo box whose list opens in a separate borderless pop-up
// window (TDropDownWindow). It holds the text, an embedded single-line
// editor and the pop-up window; a descendant supplies the list control.
class TVokCustomComboBox : public QWidget
{
public:
    using TBorderStyle = TVokDropDownBox::TBorderStyle;

    explicit TVokCustomComboBox(QWidget* parent = nullptr);
    ~TVokCustomComboBox() override;

    QString Text() const { return m_text; }
    // Nothing when equal; otherwise stores it, puts it into the editor (whose
    // change runs EditorChange), re-aligns the editor and repaints.
    virtual void SetText(const QString& value);

    bool DroppedDown() const { return m_droppedDown; }
    TVokDropDownBox& DropDownBox() { return m_dropDownBox; }
    QLineEdit* Editor() const { return m_editor; }
    TDropDownWindow* DropDownWindow() const { return m_window.get(); }

    bool AutoCloseUp() const { return m_autoCloseUp; }
    void SetAutoCloseUp(bool value) { m_autoCloseUp = value; }
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    // Switching the border also swaps a height of 19 and 21.
    void SetBorderStyle(TBorderStyle value);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    TcbStyle Style() const { return m_style; }
    void SetStyle(TcbStyle value);
    bool ShowEditor() const { return m_showEditor; }
    void SetShowEditor(bool value);
    bool ShowHighLight() const { return m_showHighLight; }
    void SetShowHighLight(bool value);
    TVokVertAlignment VertAlignment() const { return m_vertAlignment; }
    void SetVertAlignment(TVokVertAlignment value);
    TVokHorzAlignment HorzAlignment() const { return m_horzAlignment; }
    void SetHorzAlignment(TVokHorzAlignment value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    kit::TColor Color() const { return m_color; }
    void SetColor(kit::TColor value);

    // Opens the list below the combo box (above it near the bottom of the
    // screen) and fires OnDropDown.
    virtual void DropDown();
    // Closes the list; without accept the text saved at opening comes back
    // without OnChanged. The window's size is kept for the next opening.
    virtual void CloseUp(bool accept);
    // Empties the text.
    virtual void Clear();

    // The text area: the client rectangle less the button, shrunk by the frame.
    QRect TextArea() const;
    QRect ButtonRect() const;
    // The client rectangle inside the window border of the standard style.
    QRect ClientRect() const;

    std::function<void(TVokCustomComboBox* sender)> OnChanged;
    std::function<void(TVokCustomComboBox* sender)> OnDropDown;
    std::function<void(TVokCustomComboBox* sender)> OnCloseUp;

protected:
    // The list control of the pop-up window; the descendant owns it.
    void SetListControl(QWidget* list);
    QWidget* ListControl() const { return m_list; }

    virtual bool ShowFocus() const;
    virtual void DrawBorder(QPainter& painter);
    virtual void DrawText(QPainter& painter);
    virtual void DrawButton(QPainter& painter);
    virtual void AdjustDropDownWidth();
    // Every key the pop-up window sees, after its own handling.
    virtual void DropDownKeyDown(QKeyEvent&) { }
    virtual void EditorChange();
    virtual void EditorExit();
    virtual void Change();
    // Whether the editor's text is being set by the program (not typed).
    bool SettingEditor() const { return m_settingEditor; }
    // Sets the editor's text as the program, keeping EditorChange informed.
    void SetEditorText(const QString& text);

    void AlignEditor();
    bool Hot() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TDropDownWindow;
    friend class TDropDownToolStrip;

    bool handleKey(QKeyEvent* event);
    void recomputeAutoSize();
    int frameWidth() const;
    QColor color(kit::TColor value) const { return kit::toQColor(value, palette()); }

    QString m_text;
    QString m_savedText;
    QLineEdit* m_editor;
    std::unique_ptr<TDropDownWindow> m_window;
    TVokDropDownBox m_dropDownBox;
    QWidget* m_list = nullptr;
    bool m_droppedDown = false;
    bool m_mouseOver = false;
    bool m_settingEditor = false;
    bool m_editorDetached = false;

    bool m_autoCloseUp = true;
    int m_buttonWidth;
    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    bool m_ctl3D = true;
    TcbStyle m_style = TcbStyle::cbsStandard;
    bool m_showEditor = true;
    bool m_showHighLight = false;
    TVokVertAlignment m_vertAlignment = TVokVertAlignment::tvaCenter;
    TVokHorzAlignment m_horzAlignment = TVokHorzAlignment::taLeftJustify;
    bool m_autoSize = false;
    kit::TColor m_color = kit::clWindow;
};
