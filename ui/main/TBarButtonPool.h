#pragma once

#include "ui/common/BarButtonPool.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSpinBox;

// The main window's pool of bar buttons with fixed captions, shown by no bar
// of the main window: the frames' pop-up menus list them and bind their own
// actions to them (BindBarButtonAction), so a button takes the caption,
// enabled state and visibility of the action bound last. Frames own actions,
// never buttons.
class TBarButtonPool : public QObject, public IBarButtonPool
{
public:
    explicit TBarButtonPool(QObject* parent = nullptr);
    ~TBarButtonPool() override;

    QAction* Button(const QString& name) const override;
    QStringList Names() const;
    // "显示至...": the sub-menu of the six level buttons and "只显示项目节".
    QAction* ExpandTo() const { return m_expandTo; }
    // "批量插入": the spin edit (2 .. 200) of the batch insert.
    QAction* BatchInsert() const { return m_batchInsert; }
    QSpinBox* BatchInsertSpin() const { return m_batchInsertSpin; }

private:
    QHash<QString, QAction*> m_buttons;
    QStringList m_order;
    QMenu* m_expandMenu;
    QAction* m_expandTo;
    QAction* m_batchInsert;
    QSpinBox* m_batchInsertSpin;
};
