#pragma once

#include "project/manager/TTenderListRow.h"
#include "project/tender/TProjectData.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/WaitFor.h"

#include <QPoint>
#include <Qt>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QString;
class QWidget;
class TKXGrid;
class TProgramContext;
class TBillsIDTreeNode;
class TProjectManagerData;
class TndIDTree;
class TndIDTreeNode;

// A program folder with the files the program ships (the empty database
// template, the ledger template and the default payment items), the data
// modules every tender gets, the program-wide objects and a scripted user.
// The user's home is a folder of the program folder, so deleted tenders go
// to a trash of the test's own.
class UiTest : public testing::Test
{
protected:
    UiTest();
    ~UiTest() override;

    TProjectManagerData& list();
    // Folders and tenders of the tender list (a tender gets its empty file).
    TndIDTreeNode* addFolder(const QString& name, TndIDTreeNode* after = nullptr);
    TndIDTreeNode* addSubFolder(const QString& name, TndIDTreeNode* folder);
    TndIDTreeNode* addTender(const QString& name, TndIDTreeNode* folder);
    // What opening the tender of a node needs.
    TTenderListRecord recordOf(const TndIDTreeNode* node);

    ScriptedInteraction ui;
    std::unique_ptr<TProgramContext> context;

private:
    QByteArray m_home;
    QByteArray m_dataHome;
};

// Installs the shipped files into the program folder.
void installShippedFiles();

// Types text into a cell of a grid as a user does: the cell made current,
// the keys (the first opens the cell's editor, which then has the focus),
// then Enter.
void typeInto(TKXGrid& grid, int col, int row, const QString& text);

// A double click with the left button as a mouse gives it: a press and a
// release, then the double click and its release (QTest's mouseDClick sends
// the double click alone and leaves the button held).
void doubleClickAt(QWidget* widget, QPoint at);

// A key pressed as the keyboard sends it: to the window that has the
// keyboard focus (on an X display the one the X server gives it to, a moment
// after a menu closed); fails the test when no window of the program has it.
void typeToFocusWindow(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The first node of a bills tree, top to bottom, that the test takes;
// nullptr when none does.
TBillsIDTreeNode* firstBillsNode(const TndIDTree& tree, const std::function<bool(const TBillsIDTreeNode*)>& test);

// A bills row as the ledger names it: its item code, bill code and name,
// those it has, parted by spaces.
QString billsRowName(const TndIDTreeNode* node);
