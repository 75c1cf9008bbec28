// The layout check: a window built from layouts passes at every scale, and
// each kind of fault it is there for is caught and named.
#include "testsupport/LayoutCheck.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// A dialog as the suite builds them: every control in a layout.
std::unique_ptr<QDialog> SoundDialog()
{
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle(QStringLiteral("Auswahl der Messwerte"));
    // Room for the caption beside the title bar's icon and buttons.
    d->setMinimumWidth(400);
    auto* v = new QVBoxLayout(d.get());
    auto* lbl = new QLabel(QStringLiteral("Windgeschwindigkeit in km/h:"));
    lbl->setObjectName(QStringLiteral("lblWind"));
    v->addWidget(lbl);
    auto* g = new QGroupBox(QStringLiteral("Niederschlag und Schneehöhe"));
    auto* gl = new QVBoxLayout(g);
    gl->addWidget(new QCheckBox(QStringLiteral("Regenmenge anzeigen")));
    gl->addWidget(new QRadioButton(QStringLiteral("Windrichtung in Grad")));
    auto* spin = new QSpinBox;
    spin->setRange(1900, 2100);
    spin->setValue(2024);
    gl->addWidget(spin);
    v->addWidget(g);
    auto* table = new QTableView;
    auto* model = new QStandardItemModel(3, 2, table);
    model->setHorizontalHeaderLabels({QStringLiteral("Tag - Zeit"), QStringLiteral("Temperatur")});
    for (int r = 0; r < 3; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("0%1 - 00:00").arg(r + 1)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("21,5")));
    }
    table->setModel(model);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->addWidget(table);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Wetterdaten importieren"), QStringLiteral("Luftdruck")});
    v->addWidget(list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    v->addWidget(box);
    return d;
}

template <class T>
T* Find(QDialog& d)
{
    T* w = d.findChild<T*>();
    Q_ASSERT(w);
    return w;
}

using TBreak = std::function<void(QDialog&)>;

}  // namespace

Q_DECLARE_METATYPE(TBreak)

class TstLayoutCheck : public QObject {
    Q_OBJECT

private slots:
    void soundWindowPasses()
    {
        auto d = SoundDialog();
        testsupport::ShowForLayout(*d);
        QW_VERIFY_LAYOUT(*d);
    }

    void faultIsCaught_data()
    {
        QTest::addColumn<TBreak>("breakIt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("label too narrow") << TBreak([](QDialog& d) {
            auto* l = d.findChild<QLabel*>(QStringLiteral("lblWind"));
            l->setFixedWidth(l->sizeHint().width() / 2);
        }) << QStringLiteral("text does not fit: QLabel lblWind \"Windgeschwindigkeit in km/h:\"");
        QTest::newRow("label too low") << TBreak([](QDialog& d) {
            d.findChild<QLabel*>(QStringLiteral("lblWind"))->setFixedHeight(5);
        }) << QStringLiteral("text does not fit: QLabel lblWind");
        QTest::newRow("button too narrow") << TBreak([](QDialog& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Abbrechen"))
                    b->setFixedWidth(40);
        }) << QStringLiteral("text does not fit: QPushButton \"Abbrechen\"");
        QTest::newRow("check box too narrow") << TBreak([](QDialog& d) {
            Find<QCheckBox>(d)->setFixedWidth(60);
        }) << QStringLiteral("text does not fit: QCheckBox \"Regenmenge anzeigen\"");
        QTest::newRow("radio button too narrow") << TBreak([](QDialog& d) {
            Find<QRadioButton>(d)->setFixedWidth(60);
        }) << QStringLiteral("text does not fit: QRadioButton \"Windrichtung in Grad\"");
        QTest::newRow("group box title too long") << TBreak([](QDialog& d) {
            auto* g = Find<QGroupBox>(d);
            g->setTitle(g->title().repeated(8));
            g->setMaximumWidth(200);
        }) << QStringLiteral("title does not fit: QGroupBox \"Niederschlag und Schnee");
        QTest::newRow("spin box too narrow") << TBreak([](QDialog& d) {
            Find<QSpinBox>(d)->setFixedWidth(30);
        }) << QStringLiteral("text does not fit: QSpinBox \"2024\"");
        QTest::newRow("spin box too low") << TBreak([](QDialog& d) {
            Find<QSpinBox>(d)->setFixedHeight(8);
        }) << QStringLiteral("too low for its font: QSpinBox \"2024\"");
        QTest::newRow("column header too narrow") << TBreak([](QDialog& d) {
            Find<QTableView>(d)->horizontalHeader()->resizeSection(1, 20);
        }) << QStringLiteral("header text does not fit: column section 1 \"Temperatur\"");
        QTest::newRow("cell too narrow") << TBreak([](QDialog& d) {
            Find<QTableView>(d)->horizontalHeader()->resizeSection(0, 30);
        }) << QStringLiteral("cell text does not fit: row 0 column 0 \"01 - 00:00\"");
        QTest::newRow("row number cut") << TBreak([](QDialog& d) {
            auto* t = Find<QTableView>(d);
            auto* m = static_cast<QStandardItemModel*>(t->model());
            m->setVerticalHeaderItem(0, new QStandardItem(QStringLiteral("10290")));
            t->verticalHeader()->setFixedWidth(12);
        }) << QStringLiteral("header text does not fit: row section 0 \"10290\"");
        QTest::newRow("list entry too long") << TBreak([](QDialog& d) {
            auto* l = Find<QListWidget>(d);
            l->addItem(QStringLiteral("Zu importierende Daten auswählen").repeated(6));
            l->setMaximumWidth(150);
        }) << QStringLiteral("cell text does not fit: row 2 column 0 \"Zu importierende");
        QTest::newRow("siblings overlap") << TBreak([](QDialog& d) {
            auto* extra = new QPushButton(QStringLiteral("alle an"), &d);
            extra->setObjectName(QStringLiteral("btnAlleAn"));
            extra->setGeometry(d.findChild<QLabel*>(QStringLiteral("lblWind"))->geometry().translated(4, 2));
            extra->show();
        }) << QStringLiteral("controls overlap: QLabel lblWind");
        QTest::newRow("control outside its parent") << TBreak([](QDialog& d) {
            auto* g = Find<QGroupBox>(d);
            auto* extra = new QLabel(QStringLiteral("alle aus"), g);
            extra->setObjectName(QStringLiteral("lblAlleAus"));
            extra->adjustSize();
            extra->move(g->width() - 5, g->height() / 2);
            extra->show();
        }) << QStringLiteral("sticks out of its parent QGroupBox \"Niederschlag");
        QTest::newRow("window below the screen") << TBreak([](QDialog& d) {
            const QRect area = d.screen()->availableGeometry();
            d.move(area.left() + 10, area.bottom() - d.height() / 2);
        }) << QStringLiteral("window outside the screen: QDialog (");
        QTest::newRow("caption longer than the window") << TBreak([](QDialog& d) {
            d.setWindowTitle(QStringLiteral("Zu importierende Daten auswählen und in das Archiv übernehmen, "
                                            "Monat für Monat und Jahr für Jahr"));
        }) << QStringLiteral("caption cut: QDialog");
    }
    void faultIsCaught()
    {
        QFETCH(TBreak, breakIt);
        QFETCH(QString, expected);
        auto d = SoundDialog();
        testsupport::ShowForLayout(*d);
        QVERIFY(testsupport::LayoutFaults(*d).isEmpty());
        breakIt(*d);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QStringList faults = testsupport::LayoutFaults(*d);
        QVERIFY2(!faults.isEmpty(), "no fault found");
        const QString all = faults.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(expected), qPrintable(all));
    }

    void faultNamesTheWindow()
    {
        auto d = SoundDialog();
        testsupport::ShowForLayout(*d);
        d->findChild<QLabel*>(QStringLiteral("lblWind"))->setFixedWidth(20);
        QCoreApplication::processEvents();
        const QStringList faults = testsupport::LayoutFaults(*d);
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults[0].endsWith(QStringLiteral(" in \"Auswahl der Messwerte\" needs %1x%2")
                                        .arg(d->findChild<QLabel*>(QStringLiteral("lblWind"))->sizeHint().width())
                                        .arg(d->findChild<QLabel*>(QStringLiteral("lblWind"))->sizeHint().height())),
                 qPrintable(faults[0]));
    }

    void hiddenWindowIsAFault()
    {
        auto d = SoundDialog();
        QCOMPARE(testsupport::LayoutFaults(*d).value(0).left(10), QStringLiteral("not shown:"));
    }

    void screenAndFontAsAsked()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(screen.size(), QSize(1366, 768));
        const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                 ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                 : 1.0;
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale);
        const double font = qEnvironmentVariableIsSet("QW_FONT_SCALE")
                                ? qEnvironmentVariable("QW_FONT_SCALE").toDouble()
                                : 1.0;
        const double system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
        QVERIFY(system > 0);
        QCOMPARE(QApplication::font().pointSizeF(), system * font);
        // A font the window sets for itself grows alike, also when set anew.
        QLabel own(QStringLiteral("Neues Jahr:"));
        own.setFont(QFont(QStringLiteral("Tahoma"), 8));
        testsupport::ShowForLayout(own);
        QCOMPARE(own.font().pointSizeF(), 8 * font);
        own.setFont(QFont(QStringLiteral("Tahoma"), 12));
        QCOMPARE(own.font().pointSizeF(), 12 * font);
        // One made from the font around it has grown with it already.
        QWidget around;
        around.setFont(QFont(QStringLiteral("Tahoma"), 8));
        auto* derived = new QLabel(QStringLiteral("Neues Jahr:"), &around);
        testsupport::ShowForLayout(around);
        QFont bold = around.font();
        bold.setBold(true);
        derived->setFont(bold);
        QCOMPARE(derived->font().pointSizeF(), 8 * font);
    }
};

QW_LAYOUT_TEST_MAIN(TstLayoutCheck)
#include "tst_layoutcheck.moc"
