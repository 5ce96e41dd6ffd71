#pragma once
// Holds back what assistive technology hears of a window's controls while a change made in
// steps runs (three channels set one after another), then tells the end state once: one name,
// value and text change per control that differs from where it started. Does nothing while no
// reader listens.

class QWidget;

class TAccessibleBatch {
public:
    // `root` and every widget inside it.
    explicit TAccessibleBatch(QWidget* root);
    ~TAccessibleBatch();
    TAccessibleBatch(const TAccessibleBatch&) = delete;
    TAccessibleBatch& operator=(const TAccessibleBatch&) = delete;

private:
    bool holds_ = false;  // false for one opened inside another, or with no reader
};
