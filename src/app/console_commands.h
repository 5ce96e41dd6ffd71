#pragma once
// The commands that answer on the console and end without a window: help, the version, a usage
// error, and the four that read a scheme into a page as Load Colors reads it and print from
// the page.

#include <ostream>
#include <string>

#include "app/command_line.h"

// A build tells a typo or an unreadable file (2) from colours that fail (1).
inline constexpr int kLoadFailedStatus = kUsageErrorStatus;
inline constexpr int kContrastFailsStatus = 1;
// What was printed did not reach standard output (a full disk, a closed pipe).
inline constexpr int kWriteErrorStatus = kUsageErrorStatus;

// Any kind but Window; returns the exit status. `path` is the line's file as the system names
// it. Help and the version need the application object for the program's name and version.
// Messages name the file they are about and show its name and text escaped (ConsoleEscaped).
int RunConsoleCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                      std::ostream& err);
