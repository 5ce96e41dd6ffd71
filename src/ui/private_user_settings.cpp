#include "ui/private_user_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

void SetUserSettingsPath(const QString& path) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

}  // namespace

PrivateUserSettings::PrivateUserSettings() {
    if (folder_.isValid()) {
        SetUserSettingsPath(folder_.path());
    }
}

PrivateUserSettings::~PrivateUserSettings() {
    if (folder_.isValid()) {
        // Qt's own default for the user scope on this platform.
        SetUserSettingsPath(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
}
