#pragma once
// Where the settings file lives: the user's configuration folder, which is created on demand.

#include <string>

// "$XDG_CONFIG_HOME/Tintorel.ini", or "~/.config/Tintorel.ini" where that variable is unset,
// empty or not an absolute path. Creates the folder when it is missing; where that fails the
// path is returned all the same, and the first write reports the failure.
std::string SettingsFilePath();
