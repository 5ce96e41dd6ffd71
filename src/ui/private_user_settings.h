#pragma once
// While one of these lives, Qt's user-scope settings (QSettings of the "QtProject"
// organisation, which Qt's own dialogs read and write) go to a temporary folder of its own,
// removed afterwards: nothing of the run reaches the files every Qt program of the user shares.

#include <QTemporaryDir>

class PrivateUserSettings {
public:
    PrivateUserSettings();
    ~PrivateUserSettings();
    PrivateUserSettings(const PrivateUserSettings&) = delete;
    PrivateUserSettings& operator=(const PrivateUserSettings&) = delete;

    bool isValid() const { return folder_.isValid(); }

private:
    QTemporaryDir folder_;
};
