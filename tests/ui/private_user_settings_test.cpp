// The private folder for Qt's user settings while a dialog runs: where it lies, and that a run
// killed while it lived leaves nothing the next run of the same user does not remove.

#include "ui/private_user_settings.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

using tintorel_test::ScopedEnv;
using tintorel_test::TempDir;

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// As if the folder had last changed two minutes ago.
void Age(const fs::path& path) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::minutes(2));
}

// A run killed while its folder lived: the child makes one and ends without cleaning up.
std::string FolderOfAKilledRun() {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const auto* settings = new PrivateUserSettings;  // never destroyed, as in a kill
        const std::string path = settings->path().toStdString();
        [[maybe_unused]] const ssize_t told = ::write(pipeEnds[1], path.data(), path.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string path(4096, '\0');
    const ssize_t got = ::read(pipeEnds[0], path.data(), path.size());
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    path.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return path;
}

TEST(PrivateUserSettings, LivesInTheRuntimeFolderWhereThereIsOne) {
    const TempDir temp;
    const fs::path runtime = temp.Path() / "runtime";
    const fs::path tmp = temp.Path() / "tmp";
    fs::create_directories(runtime);
    fs::create_directories(tmp);
    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
    const ScopedEnv tmpdir("TMPDIR", tmp.string());
    for (const auto& [value, where] : std::vector<std::pair<std::optional<std::string>, fs::path>>{
             {runtime.string(), runtime},
             {std::nullopt, tmp},
             {"relative", tmp},
             {tmp.string(), tmp}}) {  // open to others: not a runtime folder
        ASSERT_EQ(::chmod(tmp.c_str(), 0755), 0);
        const ScopedEnv xdg("XDG_RUNTIME_DIR", value);
        std::string made;
        {
            const PrivateUserSettings settings;
            ASSERT_TRUE(settings.isValid());
            made = settings.path().toStdString();
            EXPECT_EQ(fs::path(made).parent_path(), where) << value.value_or("(unset)");
            EXPECT_TRUE(fs::path(made).filename().string().starts_with("Tintorel-"));
            EXPECT_EQ(QSettings(QSettings::IniFormat, QSettings::UserScope, "QtProject", "x")
                          .fileName()
                          .toStdString()
                          .rfind(made, 0),
                      0u);
        }
        EXPECT_FALSE(fs::exists(made));
    }
}

TEST(PrivateUserSettings, TheNextRunRemovesTheFolderOfAKilledOne) {
    const TempDir temp;
    const ScopedEnv tmpdir("TMPDIR", temp.Path().string());
    const ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    const std::string killed = FolderOfAKilledRun();
    ASSERT_TRUE(fs::is_directory(killed)) << killed;
    {
        // Fresh: its run may not have locked it yet.
        const PrivateUserSettings next;
        EXPECT_TRUE(fs::exists(killed));
    }
    Age(killed);

    // What must stay: a run's folder in use, another user's, a link, files and other names.
    const PrivateUserSettings running;
    Age(running.path().toStdString());
    const fs::path base = temp.Path();
    std::vector<std::string> kept = {fs::path(running.path().toStdString()).filename().string(),
                                     "Tintorel-link12",
                                     "Tintorel-file12",
                                     "Tintorel-short",
                                     "Tintorel-toolong",
                                     "Other-abc123"};
    fs::create_directory(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", base / "Tintorel-link12");
    tintorel_test::WriteWholeFile(base / "Tintorel-file12", "");
    fs::create_directory(base / "Tintorel-short");
    fs::create_directory(base / "Tintorel-toolong");
    fs::create_directory(base / "Other-abc123");
    kept.push_back("elsewhere");
    if (::geteuid() == 0) {
        fs::create_directory(base / "Tintorel-others");
        ASSERT_EQ(::chown((base / "Tintorel-others").c_str(), 4321, 4321), 0);
        kept.push_back("Tintorel-others");
    }
    for (const std::string& name : kept) {
        if (name != "Tintorel-link12") {
            Age(base / name);
        }
    }

    std::string next;
    {
        const PrivateUserSettings settings;
        next = fs::path(settings.path().toStdString()).filename().string();
        std::vector<std::string> expected = kept;
        expected.push_back(next);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(base), expected);
    }
    EXPECT_FALSE(fs::exists(killed));
}

}  // namespace
