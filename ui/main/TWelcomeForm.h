#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;

// The borderless welcome picture shown while the program starts: it fades in
// by steps of 5 of its alpha value for at most 1500 ms, is held for 2000 ms,
// and fades out by steps of 10 for at most 700 ms. "Welcome.jpg" in the
// program folder replaces the built-in picture; one that cannot be read
// leaves the built-in picture in place.
class TWelcomeForm : public QWidget
{
public:
    explicit TWelcomeForm(QWidget* parent = nullptr);

    // The picture shown: "Welcome.jpg" of the program folder when it reads as
    // a picture, else the built-in one.
    static QPixmap LoadPicture();
    // The program's own picture, drawn in code: its name on a road running
    // into the distance.
    static QPixmap BuiltInPicture();

    int Alpha() const { return m_alpha; }
    // Sets the alpha value (0 transparent .. 255 opaque) and repaints at once.
    void SetAlpha(int alpha);

    // Shows the form centred and fades it in; holds it holdMs; brings it to
    // the front.
    void FadeIn(int holdMs = 2000);
    // Fades it out to 0.
    void FadeOut();

    // Each alpha value as it is set (for the tests of the fades).
    std::function<void(int alpha)> OnAlpha;

private:
    QLabel* m_imgWelcome;
    int m_alpha = 0;
};

// Shows the splash (faded in and held); CloseWelcomeSplash fades it out and
// frees it. Nothing happens when no splash is shown.
void ShowWelcomeSplash();
void CloseWelcomeSplash();
