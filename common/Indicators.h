#pragma once
// A small round signal lamp. TCustomIndicator holds an on colour, an off
// colour and the state; TSpotIndicator paints it as a sunken spot with a
// coloured centre in the square of the control's height (top-left corner).
// Drawing goes through the suite's canvas in device pixels, so on a screen with
// a device pixel ratio above 1 the circles are drawn at the device's
// resolution instead of being blown up.
#include "platform/Canvas.h"

#include <QWidget>

namespace platform {
class TCanvas;
}

namespace common {

class TCustomIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TCustomIndicator(QWidget* parent = nullptr);

    platform::TColor ColorOff() const { return FColorOff; }
    void SetColorOff(platform::TColor v);
    platform::TColor ColorOn() const { return FColorOn; }
    void SetColorOn(platform::TColor v);
    bool Indicate() const { return FIndicate; }
    void SetIndicate(bool v);
    // A change repaints the lamp; setting the current value again does nothing.
    void SetEnabled(bool v);

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

    platform::TColor FColorOff = platform::clBlack;
    platform::TColor FColorOn = platform::clWhite;
    bool FIndicate = false;
};

class TSpotIndicator : public TCustomIndicator {
    Q_OBJECT
public:
    explicit TSpotIndicator(QWidget* parent = nullptr);

    int Border() const { return FBorder; }
    void SetBorder(int v);
    // The colour of the centre as it is painted now.
    platform::TColor CentreColor() const;

    // Paints the lamp of height h (logical pixels) at the canvas' origin, in
    // device pixels of the given pixel ratio.
    static void PaintSpot(platform::TCanvas& canvas, int h, int border, platform::TColor centre,
                          double scale = 1);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int FBorder = 2;
};

}  // namespace common
