#include "ui/color_picker.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>

#include "desktop/stacking.h"
#include "ui/private_user_settings.h"

namespace {

TColorDialog::Runner& CustomRunner() {
    static TColorDialog::Runner runner;
    return runner;
}

QColor ToQColor(std::uint32_t color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::uint32_t FromQColor(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) |
           static_cast<std::uint32_t>(color.green()) << 8 |
           static_cast<std::uint32_t>(color.blue()) << 16;
}

// Qt's custom colour slots are shared by every picker of the process.
void PutCustomColors(const std::array<std::uint32_t, TColorDialog::kCustomColorCount>& colors) {
    for (std::size_t i = 0; i < colors.size(); ++i) {
        QColorDialog::setCustomColor(static_cast<int>(i), ToQColor(colors[i]));
    }
}

std::array<std::uint32_t, TColorDialog::kCustomColorCount> TakeCustomColors() {
    std::array<std::uint32_t, TColorDialog::kCustomColorCount> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = FromQColor(QColorDialog::customColor(static_cast<int>(i)));
    }
    return colors;
}

}  // namespace

bool TColorDialog::Execute(QWidget* parent) {
    // Qt keeps the custom colours in the shared settings, read when the first picker of the
    // process opens and written whenever one closes. Declared before the picker, which writes
    // them when it is destroyed.
    const PrivateUserSettings settings;
    if (!settings.isValid()) {
        return false;  // a picker that cannot open counts as cancelled
    }
    PutCustomColors(CustomColors);
    QColorDialog picker(parent);
    // The desktops' native pickers keep state of their own between runs.
    picker.setOption(QColorDialog::DontUseNativeDialog);
    picker.setWindowModality(Qt::ApplicationModal);
    picker.setCurrentColor(ToQColor(Color));
    KeepAboveStayOnTopWindows(&picker);

    const QPointer<QWidget> active = QApplication::activeWindow();
    const bool confirmed =
        CustomRunner() ? CustomRunner()(picker) : picker.exec() == QDialog::Accepted;
    if (active != nullptr) {
        active->activateWindow();
    }
    if (!confirmed) {
        // The picker commits a custom colour the moment the user adds it.
        PutCustomColors(CustomColors);
        return false;
    }
    Color = FromQColor(picker.currentColor());
    CustomColors = TakeCustomColors();
    return true;
}

void TColorDialog::SetRunner(Runner runner) {
    CustomRunner() = std::move(runner);
}
