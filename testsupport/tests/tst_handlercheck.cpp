// The handler check finds every connect() and singleShot() whose handler is
// not wrapped in platform::Guarded, however the call is spread over lines,
// and is not fooled by comments, strings or lambdas with commas.
#include "testsupport/HandlerCheck.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

using testsupport::UnguardedConnections;

class TstHandlerCheck : public QObject {
    Q_OBJECT

private slots:
    void calls_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("guarded member") << "connect(b, &QPushButton::clicked, this, platform::Guarded(this, &T::Go));"
                                        << QStringList();
        QTest::newRow("plain member") << "x;\nconnect(b, &QPushButton::clicked, this, &T::Go);"
                                      << QStringList{"line 2: connect(b, &QPushButton::clicked, this, &T::Go)"};
        QTest::newRow("lambda over lines")
            << "connect(g, &QTableWidget::currentCellChanged, this,\n        [this](int r, int c, int, int) { f(r, c); });"
            << QStringList{"line 1: connect(g, &QTableWidget::currentCellChanged, this, [this](int r, int c, int, int) "
                           "{ f(r, c); })"};
        QTest::newRow("guarded lambda with commas")
            << "connect(g, &G::changed, this,\n  platform::Guarded([this](int r, int c) { f(r, c); }));" << QStringList();
        QTest::newRow("single shot") << "QTimer::singleShot(0, this, &T::Later);\nQTimer::singleShot(5, [] { g(); });"
                                     << QStringList{"line 1: singleShot(0, this, &T::Later)",
                                                    "line 2: singleShot(5, [] { g(); })"};
        QTest::newRow("guarded single shot") << "QTimer::singleShot(0, this, platform::Guarded(this, &T::Later));"
                                             << QStringList();
        QTest::newRow("comments and strings")
            << "// connect(a, &A::s, this, &T::f);\n/* connect(a, &A::s, this, &T::f); */\n"
               "auto s = \"connect(a, s, this, f)\";"
            << QStringList();
        QTest::newRow("disconnect") << "disconnect(a, &A::s, this, &T::f);" << QStringList();
        QTest::newRow("comment inside a call")
            << "connect(a, &A::s, this, // why\n  &T::f);" << QStringList{"line 1: connect(a, &A::s, this, // why &T::f)"};
    }
    void calls()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(UnguardedConnections(source), found);
    }
};

QW_TEST_GUILESS_MAIN(TstHandlerCheck)
#include "tst_handlercheck.moc"
