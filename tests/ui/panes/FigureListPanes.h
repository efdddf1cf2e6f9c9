#pragma once

// The lists that take figures, each opened in its pane over a generated
// tender, at the cell a figure is typed or pasted into.

#include "tests/ui/panes/PaneFixture.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

// The pane of one list over the open tender, the cell a figure goes into and
// what the tender holds: the cell's figure first, then what follows from it.
struct FigureListPane {
    std::unique_ptr<QWidget> frame;
    TKXGrid* grid = nullptr;
    int col = 0;
    int row = 0;
    std::function<QStringList()> stored;
};

// A tender of one period with materials, the change orders of the pane tests
// and one other measurement item.
class FigureListPanes : public PaneTest
{
public:
    FigureListPanes();
    ~FigureListPanes() override;

    // A column of the second bill (8.25 x 800) of the first change order;
    // what follows: the bill's amount and the change order's.
    void changeOrderBill(const QString& column);
    // The amount of the period of the first ordinary payment; what follows:
    // its formula of the period and the item's total and formula.
    void paymentItems();
    // The amount of the period of the first other measurement item; what
    // follows: its amount to date.
    void otherItems();
    // The information price of the first material; what follows: its price
    // difference and the amounts of the difference.
    void materials();
    // A column of the one signed-contract bill (12.5 x 1000 = 12500), the
    // pane in editing mode; what follows: the bill's other figures.
    void dealBills(const QString& column);

    FigureListPane pane;
};
