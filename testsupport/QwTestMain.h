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

namespace testsupport {

// The German locale as the system's too, before Qt reads it: code that takes
// the system's decimal separator then sees a comma whether the test runs
// under ctest or by hand under LANG=C.
inline void UseGermanLocale()
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LANGUAGE", "de");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

}  // namespace testsupport

#define QW_TEST_MAIN(TestObject)                                              \
    int main(int argc, char** argv)                                           \
    {                                                                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                   \
            qputenv("QT_QPA_PLATFORM", "offscreen");                          \
        testsupport::UseGermanLocale();                                       \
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
        testsupport::UseGermanLocale();                                       \
        QCoreApplication app(argc, argv);                                     \
        TestObject tc;                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                            \
        return QTest::qExec(&tc, argc, argv);                                 \
    }
