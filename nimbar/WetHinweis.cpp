#include "WetHinweis.h"

#include "common/MsgDialogs.h"
#include "platform/Application.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace nimbar {

TWetHinweis::TWetHinweis(QWidget* parent)
    : QDialog(parent, common::TitleOnlyFlags())
{
    setObjectName(QStringLiteral("WetHinweis"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setModal(false);

    Hinweis1 = new QLabel(this);
    Hinweis1->setObjectName(QStringLiteral("Hinweis1"));
    Hinweis2 = new QLabel(this);
    Hinweis2->setObjectName(QStringLiteral("Hinweis2"));
    const int zeile = QFontMetrics(font()).lineSpacing();
    for (QLabel* l : {Hinweis1, Hinweis2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(260);
    }
    Hinweis1->setFixedHeight(2 * zeile + 2);
    Hinweis2->setFixedHeight(zeile + 2);
    AbbrBtn = new QPushButton(QStringLiteral("Abbruch"), this);
    AbbrBtn->setObjectName(QStringLiteral("AbbrBtn"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(8);
    v->addWidget(Hinweis1);
    v->addWidget(Hinweis2);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(AbbrBtn);
    h->addStretch(1);
    v->addLayout(h);
    setFixedSize(sizeHint());

    connect(AbbrBtn, &QPushButton::clicked, this, platform::Guarded(this, &TWetHinweis::AbbrBtnClick));
}

void TWetHinweis::SetHinweis1(const QString& text)
{
    Hinweis1->setText(text);
    Anpassen();
}

void TWetHinweis::SetHinweis2(const QString& text)
{
    Hinweis2->setText(text);
    Anpassen();
}

void TWetHinweis::Anpassen()
{
    // The window is as wide as its longest line (a printer's name can be long),
    // never narrower than it was made.
    if (QLayout* l = layout())
        l->activate();
    setFixedSize(sizeHint());
    common::FitCaption(*this);
}

void TWetHinweis::HinweisShow()
{
    Abbruch = false;
    Hinweis2->clear();
}

void TWetHinweis::AbbrBtnClick() { Abbruch = true; }

void TWetHinweis::reject() { AbbrBtnClick(); }

void TWetHinweis::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a new showing starts afresh: a window that merely becomes active
    // again must not forget a pressed "Abbruch".
    if (!e->spontaneous()) {
        HinweisShow();
        Anpassen();  // the caller has set the caption by now
    }
}

void TWetHinweis::closeEvent(QCloseEvent* e)
{
    // The window has no close box; closing it by other means (Alt+F4) asks to stop.
    if (e->spontaneous()) {
        AbbrBtnClick();
        e->ignore();
        return;
    }
    e->accept();
}

void TWetHinweis::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The caller disables its own window while it works; the progress window,
    // its child, must stay usable so that "Abbruch" can be pressed.
    if (e->type() == QEvent::EnabledChange && !isEnabled() && !testAttribute(Qt::WA_ForceDisabled))
        setEnabled(true);
}

}  // namespace nimbar
