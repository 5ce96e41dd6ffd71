#pragma once
// The hint line: a mouse move over a control with a hint shows that hint, a move over the bare
// window surface clears it, and a move over any other control on the surface leaves it as it
// is. Over a channel slider only the track counts; its thumb leaves the hint as it is.

#include <functional>
#include <unordered_map>

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

class THintLine : public QObject {
    Q_OBJECT
public:
    // The hint of a control, asked at the moment of the move.
    using HintText = std::function<QString()>;

    THintLine(QLabel* line, QWidget* surface);

    void SetHint(QWidget* control, HintText text);
    // Also the control's accessible description.
    void SetHint(QWidget* control, const QString& text);
    // The control's moves leave the hint line as it is (they would otherwise reach the surface).
    void Quieten(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* control, HintText text);

    QLabel* line_;
    QWidget* surface_;
    std::unordered_map<const QObject*, HintText> hints_;  // an empty text: quiet
};
