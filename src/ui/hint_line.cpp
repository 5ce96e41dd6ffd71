#include "ui/hint_line.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMouseEvent>

#include "widgets/channel_slider.h"

THintLine::THintLine(QLabel* line, QWidget* surface)
    : QObject(line), line_(line), surface_(surface) {
    surface_->setMouseTracking(true);
    surface_->installEventFilter(this);
}

void THintLine::SetHint(QWidget* control, HintText text) {
    Watch(control, std::move(text));
}

void THintLine::SetHint(QWidget* control, const QString& text) {
    // A fixed hint also tells assistive technology what the control is for.
    control->setAccessibleDescription(text);
    Watch(control, [text] { return text; });
}

void THintLine::Quieten(QWidget* control) {
    Watch(control, {});
}

void THintLine::Watch(QWidget* control, HintText text) {
    // A text box takes its moves in its viewport, but for the frame around it.
    if (auto* box = qobject_cast<QAbstractScrollArea*>(control)) {
        Watch(box->viewport(), text);
    }
    hints_[control] = std::move(text);
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

bool THintLine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove) {
        return false;
    }
    if (watched == surface_) {
        // Unlike clear(), an equal text repaints nothing, and the surface sends every move.
        line_->setText(QString());
        return false;
    }
    const auto found = hints_.find(watched);
    if (found == hints_.end()) {
        return false;
    }
    const auto* move = static_cast<QMouseEvent*>(event);
    const auto* slider = qobject_cast<const TRxSlider*>(watched);
    const bool overThumb =
        slider != nullptr && slider->thumbRect().contains(move->position().toPoint());
    if (found->second && !overThumb) {
        line_->setText(found->second());
    }
    // A move with a button held belongs to the control (a drag, a selection); a plain one stops
    // here, or it would travel on to the surface and clear the line.
    return move->buttons() == Qt::NoButton;
}
