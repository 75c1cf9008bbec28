#include "common/SelectDlg.h"

#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Application.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>

namespace common {

namespace {

// Breaks a text into lines no wider than `width` at blanks (a check box does
// not wrap on its own). Existing line breaks are kept.
QString wrapText(const QString& text, const QFontMetrics& fm, int width)
{
    QStringList out;
    for (const QString& para : SplitLines(text)) {
        const QStringList words = para.split(QLatin1Char(' '));
        QString line;
        for (const QString& w : words) {
            const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            // A word wider than the limit is not broken but gets a line of its own; the test for
            // an empty line prevents a blank line in front of it.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                out << line;
                line = w;
            } else {
                line = candidate;
            }
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

TSelectDialog::TSelectDialog(QWidget* parent)
    : QDialog(parent, DialogFlags() | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Dialog"));
    lbCaption = new QLabel(this);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    lbCaption->setWordWrap(true);
    lbCaption->setTextFormat(Qt::PlainText);
    lbCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(10, 10, 32, 32);
    cbOption = new QCheckBox(this);
    cbOption->setObjectName(QStringLiteral("cbOption"));
    // The order counts: Execute uses the numeric value of DlgType as the index into this list.
    QStyle* st = style();
    ilIcons << st->standardIcon(QStyle::SP_MessageBoxWarning) << st->standardIcon(QStyle::SP_MessageBoxCritical)
            << st->standardIcon(QStyle::SP_MessageBoxInformation) << st->standardIcon(QStyle::SP_MessageBoxQuestion);
}

void TSelectDialog::clearButtons()
{
    for (QPushButton* b : Buttons)
        delete b;
    Buttons.clear();
}

int TSelectDialog::Execute(const QPoint& APos, const QString& ATitle, const QString& ACaption,
                           platform::TMsgDlgType DlgType, TFontStyles ACaptionFormat, const QStringList& AButtons,
                           const QString& AOption, int ButtonWidth, int PreSelection, const QString& DefaultButton)
{
    clearButtons();
    setWindowTitle(ATitle);

    // Sizes given at 96 dpi grow with the screen's text scaling.
    QScreen* scr = APos.x() >= 0 && APos.y() >= 0 ? ScreenNearest(APos) : QGuiApplication::primaryScreen();
    const double scale = scr ? scr->logicalDotsPerInchX() / 96.0 : 1.0;
    auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };

    // The given width is the least a button gets: wider when a caption needs it.
    int bw = px(ButtonWidth > 0 ? ButtonWidth : 105);
    QPushButton probe;
    probe.setFont(font());
    for (const QString& caption : AButtons + QStringList{DefaultButton.isEmpty() ? QStringLiteral("Abbrechen")
                                                                                  : DefaultButton}) {
        probe.setText(caption);
        bw = std::max(bw, probe.sizeHint().width());
    }
    const int L = px(50);
    const int c70 = px(70);
    const int c10 = px(10);
    const bool bold = ACaptionFormat.testFlag(TFontStyle::fsBold);
    int tw = MaxLineWidth(ACaption, font());
    if (bold)
        tw = tw * 5 / 4;
    const int lines = LineCount(ACaption);
    const int fontHeight = QFontMetrics(font()).height();

    QFont lf = font();
    lf.setBold(bold);
    lf.setItalic(ACaptionFormat.testFlag(TFontStyle::fsItalic));
    lf.setUnderline(ACaptionFormat.testFlag(TFontStyle::fsUnderline));
    lf.setStrikeOut(ACaptionFormat.testFlag(TFontStyle::fsStrikeOut));
    lbCaption->setFont(lf);
    QString shown = ACaption;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lbCaption->setText(shown);
    const int minLabel = c70 + 3 * bw - L - c10;
    const int labelTop = 10;
    const int labelWidth = std::max(tw, minLabel);
    // The label's own font (bold, larger) may need more lines' height than the
    // dialog's font gives.
    const int labelHeight = std::max(static_cast<int>(std::lround(lines * 1.2 * fontHeight)),
                                     lbCaption->heightForWidth(labelWidth));
    lbCaption->setGeometry(L, labelTop, labelWidth, labelHeight);
    // Wide enough for the caption too, so that the title bar shows all of it.
    const int clientWidth = std::max(tw < minLabel ? c70 + 3 * bw : L + tw + c10, CaptionWidth(*this, ATitle));
    probe.setText(QStringLiteral("Ag"));
    const int h = std::max(static_cast<int>(std::lround(2.4 * fontHeight)), probe.sizeHint().height());
    const int labelBottom = labelTop + labelHeight;

    cbOption->setChecked(false);
    int y0 = labelBottom + 15;
    if (AOption.isEmpty()) {
        cbOption->hide();
    } else {
        const int cbWidth = clientWidth - L - c10;
        const int textWidth = cbWidth - style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, cbOption)
                              - style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, cbOption) - 4;
        cbOption->setText(wrapText(AOption, cbOption->fontMetrics(), textWidth));
        cbOption->setGeometry(L, labelBottom + 10, cbWidth, cbOption->sizeHint().height());
        cbOption->setChecked(PreSelection > 0 && (PreSelection & 0x100));
        cbOption->show();
        y0 += cbOption->height();
    }

    if (DlgType == platform::TMsgDlgType::mtCustom) {
        imgIcon->hide();
    } else {
        imgIcon->setPixmap(ilIcons.at(static_cast<int>(DlgType)).pixmap(32, 32));
        imgIcon->show();
    }

    const int n = static_cast<int>(AButtons.size());
    const int x0 = clientWidth - (3 * bw + 20);
    const int pitch = h * 30 / 26;
    auto makeButton = [&](const QString& caption, int tag, int row, int col) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QStringLiteral("btn%1").arg(tag < 0 ? QStringLiteral("Cancel") : QString::number(tag)));
        b->setGeometry(x0 + col * (bw + 5), y0 + row * pitch, bw, h);
        b->setAutoDefault(true);
        b->setProperty("tag", tag);
        connect(b, &QPushButton::clicked, this, platform::Guarded([this, tag]() {
            Selection = tag;
            if (tag < 0)
                reject();
            else
                accept();
        }));
        b->show();
        Buttons.push_back(b);
        return b;
    };
    for (int i = 0; i < n; ++i)
        makeButton(AButtons.at(i), i, i / 3, i % 3);
    const int lastRow = n / 3;
    makeButton(DefaultButton.isEmpty() ? QStringLiteral("Abbrechen") : DefaultButton, -1, lastRow, 2);
    for (size_t i = 1; i < Buttons.size(); ++i)
        setTabOrder(Buttons[i - 1], Buttons[i]);

    const int clientHeight = y0 + lastRow * pitch + h + pitch + 5;  // below the bottom of the last row
    setFixedSize(clientWidth, clientHeight);
    PlaceDialog(this, APos, false);

    Selection = -1;
    int focus = n;  // the cancel button
    if (PreSelection >= 0) {
        const int p = PreSelection & 0xFF;
        if (p <= n)
            focus = p;
    }
    Buttons[static_cast<size_t>(focus)]->setDefault(true);
    Buttons[static_cast<size_t>(focus)]->setFocus(Qt::OtherFocusReason);

    platform::ExecDialog(*this);

    int result = Selection;
    if (result >= 0 && cbOption->isVisibleTo(this) && cbOption->isChecked())
        result += 256;
    clearButtons();
    return result;
}

int SelectDialog(const QString& ATitle, const QString& ACaption, platform::TMsgDlgType DlgType,
                 TFontStyles ACaptionFormat, const QStringList& AButtons, const QString& AOption, int ButtonWidth,
                 int PreSelection, const QString& DefaultButton)
{
    TSelectDialog dlg(QApplication::activeWindow());
    return dlg.Execute(QPoint(-1, -1), ATitle, ACaption, DlgType, ACaptionFormat, AButtons, AOption, ButtonWidth,
                       PreSelection, DefaultButton);
}

}  // namespace common
