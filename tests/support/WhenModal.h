#pragma once

// Answering a modal window from within its own event loop, as a user does
// once it shows.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// Runs step, from the event loop, on the first modal window of that kind to
// show; a window the step leaves open is closed, so that no test hangs.
template <class Window> void whenModal(std::function<void(Window&)> step, int tries = 3000)
{
    QTimer::singleShot(10, [step, tries] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            if (tries > 0)
                whenModal<Window>(step, tries - 1);
            return;
        }
        step(*window);
        if (window->isVisible() && window->result() != QDialog::Accepted)
            window->reject();
    });
}
