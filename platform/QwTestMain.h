#pragma once
// main() for the suite's Qt Test executables: headless, German locale.
#include <QApplication>
#include <QLocale>
#include <QTest>

#define QW_TEST_MAIN(TestObject)                                              \
    int main(int argc, char** argv)                                           \
    {                                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                          \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));      \
        QApplication app(argc, argv);                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                              \
        TestObject tc;                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                            \
        return QTest::qExec(&tc, argc, argv);                                 \
    }
