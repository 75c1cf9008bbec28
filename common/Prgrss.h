#pragma once
// Progress controls drawn with the suite's canvas.
//
// TCustomProgress: diagonal stripes that move by Increment pixels on every
// tick of its own timer (status psOn), or on every Interval-th call of Nudge
// (status psNudge) for callers that drive the animation themselves.
//
// TNewProgressBar: a flat bar in three styles: npsNormal fills the part
// Position is of Min..Max; npsReverse moves a block of BarWidth pixels to and
// fro; npsContinuous lets a block run through from left to right, again and
// again (an operation of unknown length).
#include "platform/Canvas.h"

#include <QWidget>

class QTimer;

namespace common {

enum TProgressStatus { psOn, psOff, psNudge };
enum TNewProgressBarStyle { npsNormal, npsReverse, npsContinuous };

class TCustomProgress : public QWidget {
    Q_OBJECT
public:
    explicit TCustomProgress(QWidget* parent = nullptr);

    void Start() { SetProgressStatus(psOn); }
    void Stop() { SetProgressStatus(psOff); }
    // The timer runs exactly while `paused` is false.
    void Pause(bool paused);
    // In psNudge: one animation step every Interval + 1 calls.
    void Nudge();

    TProgressStatus ProgressStatus() const { return FProgressStatus; }
    void SetProgressStatus(TProgressStatus v);
    int Interval() const { return FProgressInterval; }
    void SetInterval(int ms);
    int Increment() const { return FIncr; }
    void SetIncrement(int v) { FIncr = v; }
    // Animation offset in pixels.
    int Current() const { return FProgressCurrent; }
    bool TimerActive() const;

    platform::TColor ForeColor() const { return FProgressForeColor; }
    void SetForeColor(platform::TColor c);
    platform::TColor BackColor() const { return FProgressBackColor; }
    void SetBackColor(platform::TColor c);

    // One animation step: offset += Increment, the increment signal, repaint.
    void Step();

signals:
    void increment();

protected:
    void paintEvent(QPaintEvent* e) override;
    // The drawing of the control on a canvas in its pixels.
    virtual void Paint(platform::TCanvas& c);

    TProgressStatus FProgressStatus = psOff;
    QTimer* FProgressTimer = nullptr;
    platform::TColor FProgressForeColor = platform::clBlue;
    platform::TColor FProgressBackColor = platform::clRed;
    int FProgressInterval = 10;
    int FProgressCurrent = 0;
    int FIncr = 2;
    int NudgeCounter = 0;
};

class TNewProgressBar : public TCustomProgress {
    Q_OBJECT
public:
    explicit TNewProgressBar(QWidget* parent = nullptr);

    // npsNormal: position 0, no animation; the other styles start the animation.
    void Reset();

    platform::TColor BarColor() const { return ForeColor(); }
    void SetBarColor(platform::TColor c) { SetForeColor(c); }
    int BarWidth() const { return FBarWidth; }
    void SetBarWidth(int v);
    int Border() const { return FBorder; }
    void SetBorder(int v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    int Max() const { return FMax; }
    void SetMax(int v);
    int Min() const { return FMin; }
    void SetMin(int v);
    int Position() const { return FPos; }
    void SetPosition(int v);
    TNewProgressBarStyle Style() const { return FStyle; }
    void SetStyle(TNewProgressBarStyle v);
    // Filled with the parent's colour instead of BackColor.
    bool Transparent() const { return FTrans; }
    void SetTransparent(bool v);
    bool Forward() const { return FBarFwd; }

    // Inset of the bar from the edges.
    int Inset() const;
    // Where the bar is drawn now (empty when nothing is drawn).
    QRect BarRect();

protected:
    void Paint(platform::TCanvas& c) override;

private:
    int FBarWidth = 50;
    int FBorder = 1;
    int FPos = 0;
    int FMin = 0;
    int FMax = 100;
    bool FBarFwd = true;
    bool FFlat = true;
    bool FTrans = true;
    TNewProgressBarStyle FStyle = npsNormal;
};

}  // namespace common
