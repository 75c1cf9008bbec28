/*
 * The recorder's work happens in the hook lambda, which stores a copy of the box before it picks
 * the answer.
 */
#include "testsupport/MessageRecorder.h"

namespace platform {

// FPrevious is read before SetMessageHook replaces the hook, so nested recorders must end in
// reverse order.
TMessageRecorder::TMessageRecorder() : FPrevious(MessageHook())
{
    SetMessageHook([this](const TMessageRecord& r) {
        FBoxes.push_back(r);
        if (!FAnswers.empty()) {
            const auto b = FAnswers.front();
            FAnswers.erase(FAnswers.begin());
            return b;
        }
        if (r.defaultButton != QMessageBox::NoButton)
            return r.defaultButton;
        return (r.buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton;
    });
}

TMessageRecorder::~TMessageRecorder() { SetMessageHook(FPrevious); }

QStringList TMessageRecorder::texts() const
{
    QStringList l;
    for (const auto& b : FBoxes)
        l << b.text;
    return l;
}

}  // namespace platform
