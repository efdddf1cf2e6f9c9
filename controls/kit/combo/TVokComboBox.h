#pragma once

#include "controls/kit/combo/TVokCustomComboBox.h"

#include <QListWidget>
#include <QStringList>

// The list box of a combo box's pop-up window: fixed item height, the item
// under the pointer highlighted (hot tracking), and a moving selection by
// keyboard reported as a choice, as a list box reports it.
class TVokListBox : public QListWidget
{
public:
    explicit TVokListBox(QWidget* parent = nullptr);

    std::function<void()> OnKeySelect;
    std::function<void(const QPoint& pos)> OnHover;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The combo box with an item list in its pop-up window and auto-completion
// of typed text: the period and audit-round pickers of a tender.
class TVokComboBox : public TVokCustomComboBox
{
public:
    explicit TVokComboBox(QWidget* parent = nullptr);
    ~TVokComboBox() override;

    QStringList& Items() { return m_items; }
    const QStringList& Items() const { return m_items; }
    void SetItems(const QStringList& items) { m_items = items; }
    int ItemIndex() const { return m_itemIndex; }
    // Inside the items: that item's text; otherwise -1 and an empty text.
    void SetItemIndex(int index);
    bool AutoComplete() const { return m_autoComplete; }
    void SetAutoComplete(bool value) { m_autoComplete = value; }
    int ItemHeight() const { return m_itemHeight; }
    // Never below the height of the list's text.
    void SetItemHeight(int value);
    TVokListBox* List() const { return m_listBox; }

    // Empties the text, the items and the list.
    void Clear() override;
    // Fills the list from the items with ItemIndex selected, then opens it.
    void DropDown() override;

    // A chosen item: may replace the text the choice puts into the combo box.
    std::function<void(int itemIndex, QString& text)> OnSelectItem;

protected:
    void AdjustDropDownWidth() override;
    void EditorChange() override;
    virtual void ListClick();
    virtual void ListMouseMove(const QPoint& pos);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOfText(const QString& text) const;
    void autoComplete();

    QStringList m_items;
    int m_itemIndex = -1;
    bool m_autoComplete = true;
    int m_itemHeight = 14;
    TVokListBox* m_listBox;
    bool m_filling = false;
    bool m_erasing = false;
};
