#include "shell/settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kSettingsFileName = "Tintorel.ini";

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // A session started without HOME (some service managers) still has a home in passwd.
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

// A relative XDG_CONFIG_HOME is invalid and must be ignored, so a start from another
// working folder cannot scatter settings files around.
std::filesystem::path ConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    return std::filesystem::path(HomeFolder()) / ".config";
}

}  // namespace

std::string SettingsFilePath() {
    const std::filesystem::path folder = ConfigFolder();
    std::error_code ignored;
    if (std::filesystem::create_directories(folder, ignored)) {
        // The folder may come to hold other programs' settings: private, as the desktop wants.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    }
    return (folder / kSettingsFileName).string();
}
