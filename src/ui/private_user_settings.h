#pragma once
// While one of these lives, Qt's user-scope settings (QSettings of the "QtProject"
// organisation, which Qt's own dialogs read and write) go to a temporary folder of its own,
// removed afterwards: nothing of the run reaches the files every Qt program of the user shares.
// The folder lies in the user's runtime folder where there is one (the session clears it), else
// in the temporary folder; a run killed while one lived leaves it, and the next run of the same
// user removes it.

#include <QString>
#include <QTemporaryDir>

#include "files/file_contents.h"

class PrivateUserSettings {
public:
    // The folder's name before its six random characters.
    static constexpr const char* kFolderPrefix = "Tintorel-";

    PrivateUserSettings();
    ~PrivateUserSettings();
    PrivateUserSettings(const PrivateUserSettings&) = delete;
    PrivateUserSettings& operator=(const PrivateUserSettings&) = delete;

    bool isValid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    FileDescriptor held_;  // a lock on the folder, which tells it from the leftovers of a kill
};
