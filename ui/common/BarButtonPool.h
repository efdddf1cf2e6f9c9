#pragma once

class QAction;
class QString;

// The main window's pool of bar buttons as the frames see it: buttons with
// fixed captions that no bar shows, looked up by name ("dxbtnNewProject", ...).
// A frame binds its own actions to them (BindBarButtonAction) and lists them
// in its pop-up menu; the button then follows the action bound last. The main
// window's pool implements it; tests hand a frame a stand-in.
class IBarButtonPool
{
public:
    virtual ~IBarButtonPool() = default;

    // The button of that name; nullptr for an unknown name.
    virtual QAction* Button(const QString& name) const = 0;
};
