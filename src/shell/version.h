#pragma once
// The program's version, as the build names it: the About box, --version and the package agree.

inline constexpr const char* kProgramVersion = TINTOREL_VERSION;
