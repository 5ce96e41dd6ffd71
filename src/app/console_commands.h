#pragma once
// The commands that answer on the console and end without a window: help, the version, a usage
// error, and the three that read a scheme into a page as Load Colors reads it and print from
// the page.

#include <ostream>
#include <string>

#include "app/command_line.h"

inline constexpr int kLoadFailedStatus = 1;
inline constexpr int kContrastFailsStatus = 2;

// Any kind but Window; returns the exit status. `path` is the line's file as the system names
// it. Help and the version need the application object for the program's name and version.
int RunConsoleCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                      std::ostream& err);
