#pragma once

#include <QDialog>
#include <utility>
#include <vector>

class TKXGrid;
class TstgGclFailList;

// "s未导入清单项": the bills items a bills-of-quantities import could not
// place, with the five columns the import reads, so that the list saved as
// a workbook ("保  存") can be corrected and imported again; the price and
// the quantity are saved as number cells.
class TstgGclImportHintForm : public QDialog
{
public:
    explicit TstgGclImportHintForm(const TstgGclFailList& fails, QWidget* parent = nullptr);

    TKXGrid& zgFails() const { return *m_grid; }
    // Asks for a workbook; after a name was given, writes the grid and
    // closes with OK. A cancelled dialog leaves the window open.
    void btnSaveClick();

private:
    TKXGrid* m_grid = nullptr;
    std::vector<std::pair<double, double>> m_figures; // price and quantity of each row
};

// Makes the bills-of-quantities imports list their failures in this window.
void InstallGclFailWindow();
