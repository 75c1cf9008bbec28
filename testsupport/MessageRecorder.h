#pragma once
// Test helper: installs a message hook for its lifetime, records every box and
// answers from a queue (default: the box's default button, or OK). The hook
// that was installed before comes back when the recorder goes.
#include "platform/Modal.h"

#include <QMessageBox>
#include <QStringList>
#include <vector>

namespace platform {

class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    void answer(QMessageBox::StandardButton b) { FAnswers.push_back(b); }
    const std::vector<TMessageRecord>& boxes() const { return FBoxes; }
    QStringList texts() const;
    void clear() { FBoxes.clear(); FAnswers.clear(); }

private:
    std::vector<TMessageRecord> FBoxes;
    std::vector<QMessageBox::StandardButton> FAnswers;
    TMessageHook FPrevious;
};

}  // namespace platform
