// The guard around event handlers and the start-up pieces of the platform.
#include "platform/Application.h"
#include "platform/IoError.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <stdexcept>

// A sender with signals of no and of two arguments.
class TSender : public QObject {
    Q_OBJECT
signals:
    void fired();
    void moved(int a, const QString& b);
};

// Reported errors land in FReported instead of a modal box, so a test can compare the exact texts
// and their number.
class TstApplication : public QObject {
    Q_OBJECT

    QStringList FReported;

private slots:
    void init()
    {
        // QtTest runs init before each test function and each data row, so no row sees the reports
        // of the one before.
        FReported.clear();
        platform::SetErrorReporter([this](const QString& t) { FReported << t; });
    }
    // The reporter captured this; clearing it keeps a later ReportError from calling into a
    // destroyed test object.
    void cleanup() { platform::SetErrorReporter(nullptr); }

    void guardedShowsWhatWasThrown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        // The expected text also pins down IoErrorText: action, quoted file name, reason, and a
        // full stop that the reason itself lacks.
        QTest::newRow("input/output error") << 0 << QStringLiteral("E/A-Fehler beim Schreiben von \"W2024.WDT\": Zugriff verweigert.");
        QTest::newRow("other exception") << 1 << QStringLiteral("Speicher knapp");
        QTest::newRow("anything else") << 2 << QStringLiteral("Unbekannter Fehler.");
    }

    void guardedShowsWhatWasThrown()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        TSender s;
        int after = 0;
        QObject::connect(&s, &TSender::fired, &s, platform::Guarded([kind] {
                             if (kind == 0)
                                 throw platform::EInOutError(platform::IoErrorText(
                                     QStringLiteral("Schreiben"), QStringLiteral("W2024.WDT"), QStringLiteral("Zugriff verweigert")));
                             if (kind == 1)
                                 throw std::runtime_error("Speicher knapp");
                             // An int does not derive from std::exception and has no message, so
                             // the guard must fall back to its fixed text.
                             throw 42;
                         }));
        // A handler connected later still runs: the exception went no further.
        QObject::connect(&s, &TSender::fired, &s, [&after] { ++after; });
        // Sender and context live in this thread, so both slots run directly, in the order they
        // were connected, before emit returns.
        emit s.fired();
        QCOMPARE(FReported, QStringList{shown});
        QCOMPARE(after, 1);
    }

    void guardedPassesArguments()
    {
        TSender s;
        int got = 0;
        QString text;
        // Takes the first of the signal's arguments only.
        QObject::connect(&s, &TSender::moved, &s, platform::Guarded([&](int a) { got = a; }));
        QObject::connect(&s, &TSender::moved, &s, platform::Guarded([&](int, const QString& b) { text = b; }));
        emit s.moved(7, QStringLiteral("sieben"));
        QCOMPARE(got, 7);
        QCOMPARE(text, QStringLiteral("sieben"));
        QVERIFY(FReported.isEmpty());
        // The result tells whether the body ran to its end: true for the empty one, false for the
        // one that throws, whose what() text is reported.
        QVERIFY(platform::RunGuarded([] {}));
        QVERIFY(!platform::RunGuarded([] { throw std::logic_error("x"); }));
        QCOMPARE(FReported, QStringList{QStringLiteral("x")});
    }

    void guardedMemberFunction()
    {
        TSender s;
        // A signal is an ordinary member function, so calling it through the guard emits it and
        // the spy can count the call.
        QSignalSpy spy(&s, &TSender::moved);
        // A member function of the object, with its arguments.
        auto call = platform::Guarded(&s, &TSender::moved);
        call(3, QStringLiteral("drei"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
    }

    void fileSizeSignalIgnored()
    {
        // An ignored signal is inherited from the parent process, so the default is restored
        // first; otherwise the check below could pass without the call under test.
        std::signal(SIGXFSZ, SIG_DFL);
        platform::IgnoreFileSizeSignal();
        struct sigaction sa {};
        // With a null new action, sigaction only reads the current one.
        QVERIFY(::sigaction(SIGXFSZ, nullptr, &sa) == 0);
        QVERIFY(sa.sa_handler == SIG_IGN);
    }
};

QW_TEST_MAIN(TstApplication)
#include "tst_application.moc"
