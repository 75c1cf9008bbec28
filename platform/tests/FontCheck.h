#pragma once
// For tests that measure or look at text. The drawings are laid out for Arial
// (and Times New Roman, Courier New) or their metric twins; any other font
// measures differently, and such a test fails saying which font it got rather
// than on a width or a position.
#include "platform/CanvasQt.h"

#include <QFont>
#include <QString>
#include <QTest>

#define QW_VERIFY_FONT(font)                                                                    \
    do {                                                                                        \
        const QFont qwFont_ = (font);                                                           \
        QString qwFound_;                                                                       \
        QVERIFY2(platform::FontResolvesAsAsked(qwFont_, &qwFound_),                             \
                 qPrintable(QStringLiteral("the font \"%1\" resolved to \"%2\", which measures "  \
                                           "differently; install \"%1\" or its metric twin "     \
                                           "(package fonts-liberation2)")                        \
                                .arg(qwFont_.family(), qwFound_)));                             \
    } while (false)
