#include "ui/private_user_settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A folder younger than this may be one that its run has not locked yet.
constexpr std::chrono::seconds kFreshFolder{60};

void SetUserSettingsPath(const QString& path) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

// $XDG_RUNTIME_DIR where it is what the XDG base directory rules promise (the user's own,
// closed to others), else the temporary folder.
QString BaseFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0) {
        return QFile::decodeName(runtime);
    }
    return QDir::tempPath();
}

bool IsFolderName(std::string_view name) {
    const std::string_view prefix = PrivateUserSettings::kFolderPrefix;
    return name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9');
                       });
}

// Removes the folders of this user's killed runs: of the folder pattern, really folders, not
// touched for a while and locked by no run.
void RemoveLeftovers(const QString& base) {
    const QByteArray baseName = QFile::encodeName(base);
    const FileDescriptor folder(
        OpenRetrying(baseName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::vector<std::string> names =
        FolderEntries(folder.get(), [](const char* name) { return IsFolderName(name); });
    const auto now = std::chrono::system_clock::now();
    for (const std::string& name : names) {
        struct stat seen {};
        if (::fstatat(folder.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(seen.st_mode) || seen.st_uid != ::geteuid() ||
            now - std::chrono::system_clock::from_time_t(seen.st_mtime) < kFreshFolder) {
            continue;
        }
        const FileDescriptor leftover(
            ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (leftover.get() < 0 || ::fstat(leftover.get(), &opened) != 0 ||
            !SameFile(opened, seen) || ::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;  // changed meanwhile, or a run holds it
        }
        // Links inside are removed, never followed.
        QDir(base + QLatin1Char('/') + QFile::decodeName(name.c_str())).removeRecursively();
    }
}

// Where the new folder goes; the leftovers there go first.
QString FolderTemplate() {
    const QString base = BaseFolder();
    RemoveLeftovers(base);
    return base + QLatin1Char('/') + QLatin1String(PrivateUserSettings::kFolderPrefix) +
           QStringLiteral("XXXXXX");
}

}  // namespace

PrivateUserSettings::PrivateUserSettings() : folder_(FolderTemplate()) {
    if (!folder_.isValid()) {
        return;
    }
    held_ = FileDescriptor(OpenRetrying(QFile::encodeName(folder_.path()).constData(),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held_.get() >= 0) {
        ::flock(held_.get(), LOCK_SH | LOCK_NB);
    }
    SetUserSettingsPath(folder_.path());
}

PrivateUserSettings::~PrivateUserSettings() {
    if (folder_.isValid()) {
        // Qt's own default for the user scope on this platform.
        SetUserSettingsPath(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
}
