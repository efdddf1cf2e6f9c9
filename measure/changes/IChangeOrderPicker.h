#pragma once

class TBGLSelectInfo;
class TProjectData;

// The change-order picker "变更令选择" of the project window, as the
// measurement asks it which change orders a changed quantity draws on. The
// window installs its implementation; tests install a scripted one; without
// either the picker answers Cancel, so no selection is ever made up.
class IChangeOrderPicker
{
public:
    virtual ~IChangeOrderPicker() = default;

    // Shows the picker for the bill of both selections, starting from the
    // current selection and the new selection's quantity. OK writes the chosen
    // codes and the quantity taken from each into the new selection's lists
    // and answers true; Cancel answers false and leaves it as it was. tender
    // is the open tender whose change orders are offered (nullptr when the
    // measurement runs without one).
    virtual bool ShowBGLSelectForm(const TBGLSelectInfo& current, TBGLSelectInfo& selection, TProjectData* tender) = 0;
};

// The installed picker; one that always cancels until one is installed.
IChangeOrderPicker& changeOrderPicker();

// Installs a picker (not owned) and returns the previous one; nullptr goes
// back to the cancelling fallback.
IChangeOrderPicker* installChangeOrderPicker(IChangeOrderPicker* picker);

// Restores the previous picker when it leaves scope.
class ChangeOrderPickerScope
{
public:
    explicit ChangeOrderPickerScope(IChangeOrderPicker& picker)
        : m_previous(installChangeOrderPicker(&picker))
    {
    }
    ~ChangeOrderPickerScope() { installChangeOrderPicker(m_previous); }
    ChangeOrderPickerScope(const ChangeOrderPickerScope&) = delete;
    ChangeOrderPickerScope& operator=(const ChangeOrderPickerScope&) = delete;

private:
    IChangeOrderPicker* m_previous;
};
