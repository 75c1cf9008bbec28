/*
 * Builds a dialog's closing buttons and lets the role decide how they treat Enter and focus, then
 * returns them unconnected: the caller wires up the clicks and places the layout.
 */
#include "common/ButtonRow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace common {

TOkAbbruchRow OkAbbruchRow(QWidget* dialog, const QString& okCaption, TOkRole role)
{
    TOkAbbruchRow row;
    row.OK = new QPushButton(okCaption, dialog);
    row.OK->setObjectName(QStringLiteral("OKBtn"));
    row.Abbruch = new QPushButton(QStringLiteral("Abbruch"), dialog);
    row.Abbruch->setObjectName(QStringLiteral("CancelBtn"));
    switch (role) {
    case TOkRole::okDefault:
        row.OK->setDefault(true);
        // Otherwise "Abbruch" would become the default button on receiving the focus.
        row.Abbruch->setAutoDefault(false);
        break;
    case TOkRole::okFieldsKeepEnter:
        // Tab still reaches both buttons.
        for (QPushButton* b : {row.OK, row.Abbruch})
            b->setFocusPolicy(Qt::TabFocus);
        break;
    }
    row.Layout = new QHBoxLayout;
    row.Layout->addStretch(1);
    row.Layout->addWidget(row.OK);
    row.Layout->addWidget(row.Abbruch);
    return row;
}

}  // namespace common
