#include "ui/color_picker.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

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

void SetUserSettingsPath(const QString& path) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

// Qt keeps the picker's custom colours in a settings file that every Qt program of the user
// shares: it reads them when the first picker of the process opens and writes them back
// whenever a picker closes. While ours exists, user-scope settings go to a folder of its own,
// removed afterwards, so that nothing of the run reaches that file.
class PrivateUserSettings {
public:
    PrivateUserSettings() {
        if (folder_.isValid()) {
            SetUserSettingsPath(folder_.path());
        }
    }
    ~PrivateUserSettings() {
        if (folder_.isValid()) {
            // Qt's own default for the user scope on this platform.
            SetUserSettingsPath(
                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        }
    }
    PrivateUserSettings(const PrivateUserSettings&) = delete;
    PrivateUserSettings& operator=(const PrivateUserSettings&) = delete;

    bool isValid() const { return folder_.isValid(); }

private:
    QTemporaryDir folder_;
};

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
    // Declared before the picker: Qt writes the custom colours when the picker is destroyed.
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
