#pragma once
// The day editor: enters and corrects the daily values of one archive year,
// day by day, on its own working copy of the year.
#include "wetsub/WetSub.h"

#include <QDialog>
#include <QLineEdit>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace nimbar {

// ---- window-free helpers of the editor ------------------------------------

// Values are shown with ValueText (YearData.h) and read with common::ParseNumber.

// A position in the edited year.
struct TEditPos {
    int Tag = 1;
    int Monat = 1;
    friend bool operator==(const TEditPos&, const TEditPos&) = default;
};
// The day steps of the editor; every move stays within the year.
TEditPos DayBack(TEditPos p, int jahr);   // one day back; 1 January stays
TEditPos DayOn(TEditPos p, int jahr); // one day on; 31 December stays
TEditPos FiveDaysBack(TEditPos p, int jahr);  // 5 back, else last day of the previous month, in January day 1
TEditPos FiveDaysOn(TEditPos p, int jahr);// 5 on, else day 1 of the next month, in December day 31
// Day 0 becomes 1, a day past the month's end its last day.
int ClampDay(int tag, int monat, int jahr);

// Focus changes that count as leaving a field; the window losing activation
// (another window, a message box, a popup) does not.
bool IsLeaveReason(Qt::FocusReason reason);

// A line edit that reports entering and leaving, and offers its keys to a
// handler first (true = consumed).
class TFieldEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> OnEnter;
    std::function<void(Qt::FocusReason)> OnExit;
    std::function<bool(QKeyEvent*)> OnKey;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// ---- the window ------------------------------------------------------------

class TWetEditor : public QDialog {
public:
    // How the window was closed.
    enum TEditResult { erCancelled = 0, erUnchanged = 1, erChanged = 2, erCancelledChanged = 3 };

    explicit TWetEditor(QWidget* parent = nullptr);
    ~TWetEditor() override;

    // Opens the editor modally on day LTag of month Monat of year Jahr; the
    // caller has filled ArbeitsBuffer. True when the user chose to save. LTag and
    // Monat receive the last shown day when the user left with "Ende" or agreed
    // to save after "Abbruch"; otherwise they stay.
    bool StartEdit(std::uint16_t& LTag, std::uint16_t& Monat, std::uint16_t Jahr);

    // Shows the month table for "Tabelle": caption, buffer, month, year and the
    // day, which the table may change. Without it the button only shows the day.
    using TShowTable = std::function<void(const QString& caption, const wetsub::TDatBufTyp& buffer,
                                          std::uint16_t monat, std::uint16_t jahr, std::uint16_t& tag)>;
    TShowTable ShowTable;

    std::uint16_t EdTag = 1;
    bool XKommRet = false;
    std::uint16_t EdMonat = 1;
    std::uint16_t EdJahr = 2000;
    wetsub::TDatBufTyp ArbeitsBuffer;
    bool DataChange = false;

    // Controls (named as in the window, for the caller and tests).
    TFieldEdit *XTag = nullptr, *XTmin = nullptr, *XT = nullptr, *XTmax = nullptr, *XDruck = nullptr,
              *XRegen = nullptr, *XKomm = nullptr;
    QCheckBox* cbSchnee = nullptr;
    QComboBox* MonatWahl = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *TabBtn = nullptr;
    QToolButton *ErsterTag = nullptr, *SpeedButton2 = nullptr, *SpeedButton1 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton4 = nullptr, *LetzterTag = nullptr;
    QToolButton *Januar = nullptr, *QuartalZur = nullptr, *MonatZur = nullptr, *MonatVor = nullptr,
                *QuartalVor = nullptr, *Dezember = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void reject() override;  // Escape and the title bar's close box

private:
    void FormCreate();
    void InitEditor();
    bool FormKeyDown(QKeyEvent* e);
    void ShowDay();

    // Leaving a field. false: the text was unreadable ("Eingabefehler!", focus back).
    bool ValueFieldExit(TFieldEdit* feld);
    bool XKommExit();
    bool NeuerTag();
    // Commits the field that has the focus, as on leaving it.
    bool TakeFocusedField();
    void FieldLeft(TFieldEdit* feld, Qt::FocusReason reason);
    void Eingabefehler(TFieldEdit* feld);
    void FocusField(QWidget* w);

    // A move: commit the field, go to p, show the day, focus `ziel` (nullptr:
    // the field that had the focus, its text selected).
    void GoTo(const TEditPos& p, QWidget* ziel);
    void GoTo(const std::function<TEditPos(TEditPos)>& schritt, QWidget* ziel);

    void TagZur();
    void Tag5Zur();
    void TagVor();
    void Tag5Vor();
    void ErsterTagClick();
    void LetzterTagClick();
    void MonDec();
    void MonInc();
    void Monat3Zur();
    void Monat3Vor();
    void JanuarClick();
    void DezemberClick();
    void NeuerMonat(int index);
    void cbSchneeClick();
    void EndeEdit();
    void AbbruchEdit();
    void ListBtnClick();

    TFieldEdit* FFocusField = nullptr;  // the field entered last and not yet left
    bool FFilling = false;              // controls are being filled from the buffer
    bool FRuhig = false;               // focus moves of the editor itself
};

}  // namespace nimbar
