#pragma once
// Records the message boxes the program shows instead of showing them, for as long as it lives.
// A fixture declares it before the window it tests, so a box the window shows at its end is
// recorded too.

#include <QCoreApplication>

#include <vector>

#include "shell/error_box.h"

namespace tintorel_test {

struct TBoxRecorder {
    TBoxRecorder() {
        // The boxes' title.
        QCoreApplication::setApplicationName("Tintorel");
        SetMessageBoxHook([this](const MessageBoxRecord& r) { shown.push_back(r); });
    }
    ~TBoxRecorder() { SetMessageBoxHook({}); }
    TBoxRecorder(const TBoxRecorder&) = delete;
    TBoxRecorder& operator=(const TBoxRecorder&) = delete;

    std::vector<MessageBoxRecord> shown;
};

}  // namespace tintorel_test
