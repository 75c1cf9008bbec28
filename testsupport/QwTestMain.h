#pragma once
// main() for the suite's Qt Test executables, German locale in both:
// QW_TEST_MAIN for tests with windows (a QApplication, headless by default,
// with Qt's own file dialogs, which a test can work, where the programs use
// the desktop's),
// QW_TEST_GUILESS_MAIN for window-free code (a QCoreApplication only, so that
// nothing under test can lean on a GUI it does not link).
#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#define QW_TEST_MAIN(TestObject)                                              \
    int main(int argc, char** argv)                                           \
    {                                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                          \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));      \
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);    \
        QApplication app(argc, argv);                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                              \
        TestObject tc;                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                            \
        return QTest::qExec(&tc, argc, argv);                                 \
    }

#define QW_TEST_GUILESS_MAIN(TestObject)                                      \
    int main(int argc, char** argv)                                           \
    {                                                                         \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));      \
        QCoreApplication app(argc, argv);                                     \
        TestObject tc;                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                            \
        return QTest::qExec(&tc, argc, argv);                                 \
    }
