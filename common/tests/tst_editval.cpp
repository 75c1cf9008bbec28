#include "common/EditVal.h"
#include "common/WinUtils.h"
#include "platform/Modal.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace common;
using platform::TMessageRecorder;

namespace {

// Name and unit come back joined in the dialog's label, as "Luftdruck in hPa". Several tests use
// values far outside the usual air pressures, such as 4.0 or 7.25, and still expect them to be
// accepted.
const TVarProp kDruck{QStringLiteral("Luftdruck"), QStringLiteral("hPa"), 6, 1, 900, 1100, 5};

// Answers the dialog with `answer` for the lifetime of the object.
class TDialogAnswer {
public:
    explicit TDialogAnswer(std::function<int(TEditValDialog&)> answer)
    {
        // The function is captured by copy, so the hook holds its own and does not reach back into
        // this object.
        platform::SetDialogHook([answer](QDialog& d) {
            // Another kind of dialog gives a null pointer here and is answered as rejected, so
            // `answer` is not called with the wrong type.
            auto* dlg = qobject_cast<TEditValDialog*>(&d);
            return dlg ? answer(*dlg) : int(QDialog::Rejected);
        });
    }
    // Takes the hook away before the locals captured by the lambda die. It sets no earlier hook
    // back, so keep one answer object alive at a time.
    ~TDialogAnswer() { platform::SetDialogHook(nullptr); }
};

QStringList listed(const TEditValDialog& d)
{
    QStringList l;
    for (int i = 0; i < d.edtVal->count(); ++i)
        l << d.edtVal->itemText(i);
    return l;
}

}  // namespace

class TestEditVal : public QObject {
    Q_OBJECT

private slots:
    // Looks at the dialog straight after construction, so these properties must not depend on a
    // call of Execute.
    void form()
    {
        TEditValDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Wert bearbeiten"));
        QCOMPARE(d.size(), QSize(168, 126));
        QCOMPARE(d.OKBtn->text(), QStringLiteral("OK"));
        QVERIFY(d.OKBtn->isDefault());
        QCOMPARE(d.CancelBtn->text(), QStringLiteral("Abbrechen"));
        QVERIFY(d.edtLast->isReadOnly());
        QVERIFY(d.edtNext->isReadOnly());
    }

    // A neighbour of -1000000 or less counts as absent: its field stays empty and its copy button
    // is disabled. The mean button needs both neighbours.
    void neighbours_data()
    {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("next");
        QTest::addColumn<QString>("lastText");
        QTest::addColumn<QString>("nextText");
        QTest::addColumn<bool>("copyLast");
        QTest::addColumn<bool>("copyBoth");
        QTest::addColumn<bool>("copyNext");
        QTest::newRow("no previous") << -1000000.0 << 5.2 << "" << "5,2" << false << false << true;
        QTest::newRow("far below: no previous") << -2e6 << 5.2 << "" << "5,2" << false << false << true;
        // 1013.25 lies exactly between two one-decimal values and is expected to be shown as the
        // upper one, 1013,3.
        QTest::newRow("no next") << 1013.25 << -1000000.0 << "1013,3" << "" << true << false << false;
        QTest::newRow("none") << -1000000.0 << -1000000.0 << "" << "" << false << false << false;
        QTest::newRow("both") << 4.0 << 6.0 << "4,0" << "6,0" << true << true << true;
        QTest::newRow("just above the mark") << -999999.0 << 0.0 << "-999999,0" << "0,0" << true << true << true;
    }
    void neighbours()
    {
        QFETCH(double, last);
        QFETCH(double, next);
        QFETCH(QString, lastText);
        QFETCH(QString, nextText);
        QFETCH(bool, copyLast);
        QFETCH(bool, copyBoth);
        QFETCH(bool, copyNext);
        TEditValDialog d;
        // A dialog that never opened would also make Execute return false; this flag tells the two
        // cases apart.
        bool asked = false;
        TDialogAnswer answer([&](TEditValDialog& dlg) {
            asked = true;
            // QCOMPARE leaves its function with a plain return on failure, which a lambda
            // returning int cannot do. The inner void lambda takes that return, and the dialog is
            // still answered.
            [&] {
                QCOMPARE(dlg.lblName->text(), QStringLiteral("Luftdruck in hPa"));
                QCOMPARE(dlg.edtLast->text(), lastText);
                QCOMPARE(dlg.edtNext->text(), nextText);
                QCOMPARE(dlg.btnCopyLast->isEnabled(), copyLast);
                QCOMPARE(dlg.btnCopyBoth->isEnabled(), copyBoth);
                QCOMPARE(dlg.btnCopyNext->isEnabled(), copyNext);
                QCOMPARE(dlg.edtVal->currentText(), QStringLiteral("1000,0"));
            }();
            return int(QDialog::Rejected);
        });
        double v = 1000.0;
        QVERIFY(!d.Execute(QPoint(100, 100), kDruck, last, next, v));
        QVERIFY(asked);
    }

    void copyButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("previous") << "btnCopyLast" << 4.0 << "4,0";
        QTest::newRow("next") << "btnCopyNext" << 6.0 << "6,0";
        // The mean of the neighbours passed below: (4.0 + 6.0) / 2 = 5.0.
        QTest::newRow("mean") << "btnCopyBoth" << 5.0 << "5,0";
    }
    void copyButtons()
    {
        QFETCH(QString, button);
        QFETCH(double, value);
        QFETCH(QString, shown);
        TEditValDialog d;
        QString seen;
        TDialogAnswer answer([&](TEditValDialog& dlg) {
            // The lookup goes by object name, so the strings in the data rows must match the names
            // given to the buttons.
            dlg.findChild<QToolButton*>(button)->click();
            seen = dlg.edtVal->currentText();
            dlg.OKBtn->click();
            return dlg.result();
        });
        // The start value matches no row, so a click without effect cannot pass.
        double v = 1.0;
        QVERIFY(d.Execute(QPoint(100, 100), kDruck, 4.0, 6.0, v));
        QCOMPARE(seen, shown);
        QCOMPARE(v, value);
        QCOMPARE(listed(d), QStringList{shown});
    }

    void cancelLeavesValue()
    {
        TEditValDialog d;
        TDialogAnswer answer([](TEditValDialog& dlg) {
            // Puts 5,0 into the field first, so that Cancel has a change to discard.
            dlg.btnCopyBoth->click();
            dlg.CancelBtn->click();
            return dlg.result();
        });
        double v = 1013.2;
        QVERIFY(!d.Execute(QPoint(100, 100), kDruck, 4.0, 6.0, v));
        QCOMPARE(v, 1013.2);
        // A cancelled value does not enter the list of earlier values either.
        QCOMPARE(d.edtVal->count(), 0);
    }

    void typedValueAndEarlierValues()
    {
        TEditValDialog d;
        // Captured by reference: each new text set below is what the same lambda types in the next
        // Execute.
        QString typed;
        TDialogAnswer answer([&](TEditValDialog& dlg) {
            dlg.show();
            // Selecting the old text lets the keys replace it; otherwise the digits would be added
            // to the value already shown.
            dlg.edtVal->lineEdit()->selectAll();
            QTest::keyClicks(dlg.edtVal, typed);
            dlg.OKBtn->click();
            return dlg.result();
        });
        double v = 0;
        typed = QStringLiteral("1012,5");
        QVERIFY(d.Execute(QPoint(10, 10), kDruck, 1012.0, 1013.0, v));
        QCOMPARE(v, 1012.5);
        typed = QStringLiteral("998");
        QVERIFY(d.Execute(QPoint(10, 10), kDruck, 1012.0, 1013.0, v));
        QCOMPARE(v, 998.0);
        typed = QStringLiteral("1012,5");
        QVERIFY(d.Execute(QPoint(10, 10), kDruck, 1012.0, 1013.0, v));
        // The dialog is reused: its list of earlier values grows, without repeats.
        QCOMPARE(listed(d), QStringList({"1012,5", "998,0"}));
    }

    void unreadableValueKeepsDialogOpen()
    {
        TMessageRecorder rec;
        TEditValDialog d;
        bool stayedOpen = false;
        TDialogAnswer answer([&](TEditValDialog& dlg) {
            dlg.show();
            dlg.edtVal->lineEdit()->selectAll();
            QTest::keyClicks(dlg.edtVal, "1e");
            dlg.OKBtn->click();
            // Must be read between the two clicks on OK, as the second one accepts the dialog.
            stayedOpen = dlg.isVisible() && dlg.result() != QDialog::Accepted;
            dlg.edtVal->lineEdit()->selectAll();
            QTest::keyClicks(dlg.edtVal, "7,25");
            dlg.OKBtn->click();
            return dlg.result();
        });
        double v = 3;
        QVERIFY(d.Execute(QPoint(10, 10), kDruck, 1.0, 2.0, v));
        QVERIFY(stayedOpen);
        // Exactly one message: the first OK reports the bad text, the second reports nothing.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("'1e' ist kein gültiger Gleitkommawert")});
        // The second decimal survives, although the values shown elsewhere in these tests have
        // one.
        QCOMPARE(v, 7.25);
    }

    // 20 pixels right of the point, top at the point, without any fitting.
    void placement_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("inside") << QPoint(100, 200) << false;
        QTest::newRow("near the bottom-right corner") << QPoint(5000, 4000) << true;
    }
    void placement()
    {
        QFETCH(QPoint, pos);
        QFETCH(bool, fitted);
        TEditValDialog d;
        QPoint at;
        QSize size;
        TDialogAnswer answer([&](TEditValDialog& dlg) {
            at = dlg.pos();
            size = dlg.frameGeometry().size();
            return int(QDialog::Rejected);
        });
        double v = 0;
        d.Execute(pos, kDruck, 1, 2, v);
        if (!fitted) {
            QCOMPARE(at, pos + QPoint(20, 0));
            return;
        }
        // Beyond the screen's edge it comes back onto the work area: 20
        // pixels from its right edge, 30 from its bottom.
        const QRect area = WorkAreaAt(pos);
        QCOMPARE(at, QPoint(area.left() + area.width() - size.width() - 20,
                            area.top() + area.height() - size.height() - 30));
    }
};

QW_TEST_MAIN(TestEditVal)
#include "tst_editval.moc"
