#pragma once

#include "tests/ui/UiFixture.h"
#include "ui/main/TMainForm.h"

#include <memory>

// A test of the main window as a user has it: the tender list with one
// folder ("京港高速公路"), the window shown and active. A menu a failed check
// left open closes before the window goes.
class MainWindowUiTest : public UiTest
{
protected:
    ~MainWindowUiTest() override;

    // Adds the folder and shows the window at the size, waiting until it is
    // active.
    void showMainWindow(int width, int height);

    TndIDTreeNode* folder = nullptr;
    std::unique_ptr<TMainForm> window;
};
