#pragma once
// Tabulo's window: the archive folder, the input file in a preview with line
// numbers, its layout (delimiter, quote character, decimal separator, first
// data line, the column of each quantity), analysed on every change with a
// lamp per quantity and the date range, and the import into the year files.
#include "common/ElidedLabel.h"
#include "tabulo/CsvImport.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTimer;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace common {
class TNumUpDown;
class TRangeEdit;
class TShellDirDialog;
class TSpotIndicator;
}  // namespace common

namespace tabulo {

class TPreviewEdit;
struct TProfile;

inline const QString CCFormCaption = QStringLiteral("WetterDaten aus Csv-Datei importieren");

class TCCForm : public QWidget {
    Q_OBJECT
public:
    // Reads the settings from iniName (empty: the program's settings file).
    explicit TCCForm(const QString& iniName = QString(), QWidget* parent = nullptr);
    ~TCCForm() override;

    // For the program and its tests.
    const QString& IniName() const { return FIniName; }
    const QString& DatPath() const { return FDatPath; }
    const QString& LastFile() const { return FLastFile; }
    const common::TCsvFormatSettings& ImpSettings() const { return FImpSettings; }
    const TCols& Cols() const { return FCols; }
    const TLayoutExtras& Extras() const { return FExt; }
    const QString& Profile() const { return FProfile; }
    // Sets a ready-made layout's values in the controls and analyses.
    void ApplyProfile(const QString& name);
    // The pause after the last keystroke in a line or column field before
    // the analysis runs (Enter and leaving the field run it at once).
    static constexpr int TypingPause = 600;
    double DMin() const { return FDMin; }
    double DMax() const { return FDMax; }
    // The clock for dates without a year or day (tests set it).
    void SetNow(const QDateTime& now) { FNow = now; }
    // A file handed over on the command line, loaded when the window shows.
    // Such a run is for that file only: closing writes no settings, so the
    // stored ones (the last file among them) stay as they were.
    void SetRunFile(const QString& fileName) { FRunFile = fileName; }
    const QString& RunFile() const { return FRunFile; }

    void LoadCsvFile(const QString& fileName);
    bool AnalyseData();
    void ImportData();

    // The controls, named as in the settings and handlers.
    QLineEdit* edtDatPath;
    QToolButton* btnExpPath;
    QPushButton* bbConvert;
    QToolButton* btnInfo;
    QToolButton* btnClose;
    QGroupBox* gbDelim;
    QRadioButton *rbTab, *rbSpace, *rbSemi, *rbComma, *rbSlash, *rbOtherDel;
    QLineEdit* edDelim;
    QGroupBox* gbQuote;
    QRadioButton *rbNoQuote, *rbQuote, *rbOtherQuote;
    QLineEdit* edQuote;
    QGroupBox* rgDecimal;
    QRadioButton *rbPoint, *rbDecComma;
    QGroupBox* gbLine;
    common::TRangeEdit* reLine;
    common::TNumUpDown* udLine;
    QGroupBox* gbColumns;
    QLineEdit *edDateFrom, *edDateTo;
    std::array<QLabel*, QuantityCount> laQuantity;
    std::array<common::TRangeEdit*, QuantityCount> reCol;  // reMinT, reTemp, reMaxT, reRain, rePress
    std::array<common::TNumUpDown*, QuantityCount> udCol;
    std::array<common::TSpotIndicator*, QuantityCount> siCol;
    std::array<QLineEdit*, QuantityCount> edCol;
    std::array<QCheckBox*, QuantityCount> cbCol;
    std::array<QLineEdit*, QuantityCount> edConv;    // the first line's value as the archive takes it
    std::array<QComboBox*, QuantityCount> cbxName;   // the column by the header's name
    // The rest of the layout.
    QGroupBox* gbFormat;
    QComboBox* cbxProfile;  // "Vorlage"
    common::TRangeEdit* reDateCol;
    common::TNumUpDown* udDateCol;
    QComboBox* cbxDateName;
    QComboBox* cbxDateForm;
    QSpinBox* sePivot;
    QLineEdit* edMissing;
    QComboBox* cbxTempUnit;
    QComboBox* cbxRainUnit;
    QComboBox* cbxPressUnit;
    QCheckBox* cbStationPressure;
    QCheckBox* cbRainNextDay;
    common::TElidedLabel* laStatus;  // what the last import wrote
    common::TElidedLabel* laCsvName;
    QToolButton* btnDataFile;
    QToolButton* bbPreview;
    TPreviewEdit* mePreview;
    common::TShellDirDialog* ShellDirDialog;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void LoadRunFile(int waited);
    void btnExpPathClick();
    void btnDataFileClick();
    void bbConvertClick();
    void btnInfoClick();
    void btnCloseClick();
    void DelimiterClick(QChar c);
    void rbOtherDelClick();
    void QuoteClick(QChar c);
    void rbOtherQuoteClick();
    void rgDecimalClick();
    void reSettingsChange();
    void FieldChanged();
    void FieldFinished();
    void FormatChange();
    void NameChosen(int quantity);
    void DateNameChosen();
    void ShowExtras();
    void ClearStatus();
    void FillHeaderNames();
    void SuggestProfile();
    // Every setting of the ready-made layout into the controls.
    void UseProfileLayout(const TProfile& p);
    int EditValue(const common::TRangeEdit* e) const;
    TCsvLayout CurrentLayout() const;
    QDateTime Now() const;

    QString FIniName;
    QString FAppPath;
    QString FDatPath;
    QString FLastFile;
    common::TCsvFormatSettings FImpSettings{QChar(u'"'), QChar(u';'), QChar(u','), 0};
    TCols FCols = DefaultCols;
    TLayoutExtras FExt;
    QString FProfile;
    TAnalysis FAnalysis;  // the last successful analysis
    int FTyping = 0;      // inside a keystroke of a line or column field
    QTimer* FTypingTimer = nullptr;
    double FDMin = 0;
    double FDMax = 0;
    QString FProgVersName;
    QString FProgVersDate;
    QString FVersInfo;
    QDateTime FNow;
    QString FRunFile;
    QString FStoredLastFile;  // LastFile as the settings held it
    bool FShown = false;
    bool FShowing = false;  // controls being set from the settings: no analysis yet
    bool FSaved = false;
};

}  // namespace tabulo
