// Start-up against a bare main window of the same client size, on a real X server under a
// window manager: the median time from exec to the map of the window's frame, and the median
// resident memory one second later. The programs alternate, each start with a fresh,
// empty configuration folder.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double secondsToMap = 0;
    double residentKiB = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

class TMapWatcher {
public:
    TMapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        clientList_ = Atom("_NET_CLIENT_LIST");
    }
    ~TMapWatcher() { xcb_disconnect(connection_); }
    TMapWatcher(const TMapWatcher&) = delete;
    TMapWatcher& operator=(const TMapWatcher&) = delete;

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }

    // The window manager announces itself on the root window once it manages new windows.
    bool WaitForWindowManager(std::chrono::milliseconds timeout) {
        const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            auto* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            const bool announced = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
            std::free(reply);
            if (announced) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void DropPendingEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }

    // Waits for the next managed top-level window to be mapped; false after the timeout.
    bool WaitForMap(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped =
                    (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                    reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect == 0;
                std::free(event);
                if (mapped) {
                    return true;
                }
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 1)));
        }
        return false;
    }

    // The client size of the window the manager took on last.
    std::pair<int, int> NewestClientSize() {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 1024),
            nullptr);
        std::pair<int, int> size{0, 0};
        if (reply != nullptr && xcb_get_property_value_length(reply) >= 4) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            auto* geometry = xcb_get_geometry_reply(
                connection_, xcb_get_geometry(connection_, windows[count - 1]), nullptr);
            if (geometry != nullptr) {
                size = {geometry->width, geometry->height};
                std::free(geometry);
            }
        }
        std::free(reply);
        return size;
    }

private:
    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t clientList_ = XCB_ATOM_NONE;
};

double ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr);
        }
    }
    return 0;
}

std::optional<Start> StartOnce(TMapWatcher& watcher, const std::vector<std::string>& command) {
    char folderTemplate[] = "/tmp/tintorel-startup-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);

    watcher.DropPendingEvents();
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("XDG_RUNTIME_DIR", folder, 1);  // mkdtemp made it private, as Qt wants
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::optional<Start> start;
    if (pid > 0 && watcher.WaitForMap(std::chrono::seconds(20))) {
        start = Start{std::chrono::duration<double>(Clock::now() - started).count()};
        std::this_thread::sleep_for(std::chrono::seconds(1));
        start->residentKiB = ResidentKiB(pid);
        std::tie(start->clientWidth, start->clientHeight) = watcher.NewestClientSize();
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    return start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRatio(const char* figure, double ratio, double goal) {
    std::printf("%s: %.2fx bare window (goal <= %.2fx: %s)\n", figure, ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--starts=", 9) == 0) {
            starts = std::max(1, std::atoi(argv[i] + 9));
        }
    }
    TMapWatcher watcher;
    if (!watcher.Connected()) {
        std::printf("SKIPPED: no X server; run through run_with_window_manager.sh\n");
        return 0;
    }
    // Started just before this program, the window manager may not yet manage the first window:
    // its map would then go unseen or the client list stay empty.
    if (!watcher.WaitForWindowManager(std::chrono::seconds(10))) {
        std::printf("no window manager came up\n");
        return 1;
    }
    const std::vector<std::string> program = {TINTOREL_APP_PATH};
    // A first start of each fills the file cache and tells the program's client size.
    const std::optional<Start> probe = StartOnce(watcher, program);
    if (!probe || probe->clientWidth == 0) {
        std::printf("the program's window never appeared\n");
        return 1;
    }
    const std::vector<std::string> bare = {BARE_WINDOW_PATH, std::to_string(probe->clientWidth),
                                           std::to_string(probe->clientHeight)};
    if (!StartOnce(watcher, bare)) {
        std::printf("the bare window never appeared\n");
        return 1;
    }

    // Not a goal: the bare window with one line of text, the floor of any window that shows some.
    const std::vector<std::string> text = {BARE_WINDOW_PATH, bare[1], bare[2], "Preview Area"};
    struct Figures {
        std::vector<double> times, memory;
    };
    Figures programFigures, bareFigures, textFigures;
    for (int i = 0; i < starts; ++i) {
        for (auto [command, figures] :
             {std::pair{&program, &programFigures}, std::pair{&bare, &bareFigures},
              std::pair{&text, &textFigures}}) {
            const std::optional<Start> start = StartOnce(watcher, *command);
            if (!start) {
                std::printf("a start timed out\n");
                return 1;
            }
            figures->times.push_back(start->secondsToMap);
            figures->memory.push_back(start->residentKiB);
        }
    }
    const double programTime = Median(programFigures.times), bareTime = Median(bareFigures.times),
                 textTime = Median(textFigures.times);
    const double programMemory = Median(programFigures.memory),
                 bareMemory = Median(bareFigures.memory), textMemory = Median(textFigures.memory);
    std::printf("%d starts each, client %d x %d\n", starts, probe->clientWidth,
                probe->clientHeight);
    std::printf(
        "to the map: program %.1f ms, bare window %.1f ms, with one line of text %.1f ms "
        "(medians)\n",
        programTime * 1e3, bareTime * 1e3, textTime * 1e3);
    std::printf(
        "resident: program %.0f KiB, bare window %.0f KiB, with one line of text %.0f KiB "
        "(medians)\n",
        programMemory, bareMemory, textMemory);
    PrintRatio("start-up time", programTime / bareTime, 1.15);
    PrintRatio("start-up resident memory", programMemory / bareMemory, 1.15);
    std::printf("not a goal: the bare window with one line of text: %.2fx time, %.2fx memory\n",
                textTime / bareTime, textMemory / bareMemory);
    return 0;
}
