#pragma once
// The "Auswertungen" tool window: minima, maxima and precipitation sums over a
// period of months, beside the main window.
#include "MinMaxScan.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace nimbar {

// A caption above a read-only value edit with its unit to the right.
class TLabeledValue : public QWidget {
public:
    TLabeledValue(const QString& caption, const QString& unit, QWidget* parent = nullptr);
    QLabel* EditLabel;
    QLineEdit* Edit;
    QLabel* UnitLabel;
};

// What the window takes over from the main window when the user asks it to
// follow the chart (btnRefresh).
struct TMinMaxHostView {
    QString DatPath;  // data folder, ending with the path delimiter
    int Monat = 1;    // shown month 1..12
    int Jahr = 0;     // shown year
};

class TMinMaxDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMinMaxDialog(QWidget* parent = nullptr);

    // --- Connections to the main window, set once after creating the window.
    // Shows a month of a year in the chart (MonatAnzeigen of the main window);
    // monat is 0 for the yearly result, meaning the year's first month.
    // Called only for results that have a date.
    std::function<void(int jahr, int monat)> MonatAnzeigen;
    // Called whenever the window closes, by any means ("Schließen", Esc, the
    // title bar, close() from ShowMinMax(false)): the main window releases
    // MinMaxView and unchecks itmMinMax.
    std::function<void()> MinMaxClosed;
    // The main window's data folder and shown month; btnRefresh sets the
    // period to end with that month. Without it btnRefresh does nothing.
    std::function<TMinMaxHostView()> HauptAnsicht;

    // Sets the period to the mdiff months ending with Monat/Jahr, takes APath
    // as the data folder, evaluates, and shows the window when it is hidden.
    void ShowData(const QString& APath, int Monat, int Jahr);

    // Placement when the program starts: mmPos is the stored position (X 0 =
    // never placed), proposal the screen point the main window suggests for
    // that case. The result is kept 10 pixels inside the screen's work area.
    void PlaceAtStart(const QPoint& mmPos, const QPoint& proposal);

    int mdiff() const { return Fmdiff; }
    const QString& DPath() const { return FDPath; }
    const TMinMaxResult& Result() const { return FResult; }
    // The period as the controls show it.
    TPeriod Zeitraum() const;

    // Controls (named as in the form; public so that tests can drive them).
    QComboBox* cbVonMonat;
    QSpinBox* seVonJahr;
    QComboBox* cbBisMonat;
    QSpinBox* seBisJahr;
    TLabeledValue* leRain;
    QToolButton* btnRefresh;
    TLabeledValue* leTagMinT;
    TLabeledValue* leTagMaxT;
    TLabeledValue* leTagMinP;
    TLabeledValue* leTagMaxP;
    QLineEdit* edTagMinT;
    QLineEdit* edTagMaxT;
    QLineEdit* edTagMinP;
    QLineEdit* edTagMaxP;
    QPushButton* sbTagMinT;
    QPushButton* sbTagMaxT;
    QPushButton* sbTagMinP;
    QPushButton* sbMaxTagP;
    TLabeledValue* leTagN;
    TLabeledValue* leMonN;
    TLabeledValue* leJahrN;
    QLineEdit* edTagN;
    QLineEdit* edMonN;
    QLineEdit* edJahrN;
    QPushButton* sbTagN;
    QPushButton* sbMonN;
    QPushButton* sbJahrN;
    QPlainTextEdit* meHinweis;
    QPushButton* OKBtn;

public slots:
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OKBtnClick();
    void cbVonMonatCloseUp();
    void cbBisMonatCloseUp();
    void seVonJahrChange();
    void seBisJahrChange();
    void btnRefreshClick();
    void btShowClick();

private:
    // Fills the period controls without reacting to them.
    void SetPeriod(const TPeriod& p);
    void PeriodFromEnd(int Monat, int Jahr);
    void StartChanged();
    void EndMoved();
    void UpdateYearLabel();
    void ScanPeriod();
    void ShowResults();
    void ShowResult(const TMValue& v);

    // A result's date edit, its "Anzeigen" button and its value.
    struct TResultView {
        QLineEdit* Date;
        QPushButton* Button;
        TMValue TMinMaxResult::*Value;
    };
    std::vector<TResultView> ResultViews() const;

    QString FDPath;
    int Fmdiff = 12;
    TMinMaxResult FResult;
    bool CanChange = false;
};

// The start placement's rule for one screen: a coordinate before the screen's
// start becomes 10 pixels from it; a window reaching past the screen's end is
// moved to end 10 pixels before it, but not to start before the screen.
QPoint FitMinMaxPos(const QPoint& pos, const QSize& size, const QRect& screen);

}  // namespace nimbar
