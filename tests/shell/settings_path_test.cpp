/*
 * Tests how SettingsFilePath picks the folder for Tintorel.ini from XDG_CONFIG_HOME and HOME, and
 * that asking for the path also creates that folder. The variables are set per test and point into
 * a temporary folder, so what exists on disk before the call is known.
 */
#include "shell/settings_path.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

using tintorel_test::ScopedEnv;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// Sets or unsets a variable for one test and puts the old value back afterwards.
class SettingsPathTest : public ::testing::Test {
protected:
    const TempDir temp_;
    // Initialised from temp_, so it has to stay declared after it.
    const fs::path dir_ = temp_.Path();
};

TEST_F(SettingsPathTest, FollowsAnAbsoluteXdgConfigHomeAndCreatesIt) {
    const fs::path config = dir_ / "deep" / "config";
    ScopedEnv home("HOME", (dir_ / "home").string());
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    EXPECT_EQ(SettingsFilePath(), (config / "Tintorel.ini").string());
    EXPECT_TRUE(fs::is_directory(config));
    EXPECT_FALSE(fs::exists(dir_ / "home"));
}

TEST_F(SettingsPathTest, FallsBackToTheHomeConfigFolder) {
    const std::optional<std::string> ignoredValues[] = {std::nullopt, "", "relative/config"};
    for (const auto& value : ignoredValues) {
        // The round before made this folder; left in place, it would let the is_directory check
        // pass without the call creating anything.
        fs::remove_all(dir_ / "home");
        ScopedEnv home("HOME", (dir_ / "home").string());
        ScopedEnv xdg("XDG_CONFIG_HOME", value);
        EXPECT_EQ(SettingsFilePath(), (dir_ / "home" / ".config" / "Tintorel.ini").string())
            << value.value_or("(unset)");
        EXPECT_TRUE(fs::is_directory(dir_ / "home" / ".config"));
    }
    // A relative value taken at its word would have made this folder in the working directory.
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(SettingsPathTest, AFolderThatCannotBeMadeStillGivesThePath) {
    WriteWholeFile(dir_ / "file", "x");  // a path through a regular file fails for root too
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir_ / "file" / "config").string());
    EXPECT_EQ(SettingsFilePath(), (dir_ / "file" / "config" / "Tintorel.ini").string());
}

}  // namespace
