// Linked into every test program: keeps the tests out of the user's own configuration, and
// tells the sanitizers what the system libraries under Qt are allowed to keep.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// CTest runs each test case as a process of its own, side by side: each gets a home folder of
// its own, so no case reads the settings another one writes. It goes when the process ends.
struct TestEnvironment {
    TestEnvironment() {
        const std::string build = TINTOREL_TEST_BINARY_DIR;
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // A caller that already chose a folder inside the build tree keeps it.
        if (config == nullptr || std::string(config).rfind(build, 0) != 0) {
            std::string pattern = build + "/" TINTOREL_TEST_NAME "-home.XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) {
                home = pattern;
                std::filesystem::create_directories(home + "/config");
                setenv("HOME", home.c_str(), 1);
                setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            }
        }
        setenv("QT_QPA_PLATFORM",
               std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    }
    ~TestEnvironment() {
        if (!home.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
        }
    }
    std::string home;
} const environment;

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus\n";
}
