// Linked into every test program: keeps the tests out of the user's own configuration, and
// tells the sanitizers what the system libraries under Qt are allowed to keep.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        const std::string build = TINTOREL_TEST_BINARY_DIR;
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // A caller that already chose a folder inside the build tree keeps it.
        if (config == nullptr || std::string(config).rfind(build, 0) != 0) {
            const std::string home = build + "/" TINTOREL_TEST_NAME "-home";
            std::filesystem::create_directories(home + "/config");
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        }
        setenv("QT_QPA_PLATFORM",
               std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    }
} const environment;

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus\n";
}
