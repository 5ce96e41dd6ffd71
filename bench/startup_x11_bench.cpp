// Start-up and closing on a real X server under a window manager, against reference windows of
// the same client size: the median time from exec to the first paint of the window (the first
// damage to it), to the map of its frame, the resident memory one second later, and the time
// from the close box (the window manager's close request) until the window is gone from the
// screen. The programs alternate, each start with a fresh, empty configuration folder.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "photo_bitmap.h"

namespace {

using Clock = std::chrono::steady_clock;

// Figures of one start. The first two times count from just before the fork, secondsToClose from
// the close request. StartOnce stores -1 there when the window outlasts the timeout, and a
// clientWidth of 0 means no client size could be read.
struct Start {
    double secondsToMap = 0;
    double secondsToPaint = 0;
    double secondsToClose = 0;  // from the close request until the window is gone
    double residentKiB = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

// Watches the children of the root window over one X connection, whichever client they belong to.
// Callers check Connected and HasDamage first, then wait for the window manager. For each start
// they drop old events, wait for map and paint, ask for the newest client and close it; each wait
// consumes the events it sees.
class TMapWatcher {
public:
    TMapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        // xcb_connect returns an object in an error state rather than null, so the early return
        // leaves the defaults in place and the destructor can still disconnect.
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Notify may be selected by several clients at once, while redirect is reserved for one,
        // the window manager.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        clientList_ = Atom("_NET_CLIENT_LIST");
        closeWindow_ = Atom("_NET_CLOSE_WINDOW");
        // The mask covers the id bits a client chooses itself; the bits above it tell clients
        // apart. With a mask of 0x1fffff, window 0x2400007 belongs to base 0x2400000.
        idMask_ = xcb_get_setup(connection_)->resource_id_mask;
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        // The Damage protocol wants the version negotiated before its other requests. The reply is
        // fetched to complete that exchange and freed unread.
        if (damage != nullptr && damage->present != 0) {
            std::free(xcb_damage_query_version_reply(
                connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
            // The server assigns extension event numbers at run time, so this one has to be
            // computed from first_event.
            damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        }
    }
    ~TMapWatcher() { xcb_disconnect(connection_); }
    TMapWatcher(const TMapWatcher&) = delete;
    TMapWatcher& operator=(const TMapWatcher&) = delete;

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }
    bool HasDamage() const { return damageNotify_ != 0; }

    // The window manager announces itself on the root window once it manages new windows.
    bool WaitForWindowManager(std::chrono::milliseconds timeout) {
        const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            auto* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            // Lengths are in bytes and a window id takes 4. A property not yet set gives a length
            // of 0, so the loop sleeps and asks again.
            const bool announced = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
            std::free(reply);
            if (announced) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Events left over from the previous start would otherwise be taken for the next window's
    // creation, map or paint.
    void DropPendingEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }

    // Waits for the next client's top-level window to be mapped and painted, noting when each
    // happened; false after the timeout. The client's windows are those in the id range of the
    // first top-level window created after the call: the window manager's frames lie in its own.
    bool WaitForMapAndPaint(Clock::time_point started, Start& start,
                            std::chrono::milliseconds timeout) {
        std::optional<std::uint32_t> clientBase;
        // A client may create more than one top-level window, and which one will be painted is not
        // known yet, so each gets its own damage object.
        std::vector<xcb_damage_damage_t> damages;
        bool mapped = false;
        bool painted = false;
        const bool seen = Poll(timeout, [&](xcb_generic_event_t* event) {
            // The top bit only marks events sent by another client through SendEvent; without it
            // the type compares equal either way.
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                const std::uint32_t base = create->window & ~idMask_;
                if (!clientBase) {
                    clientBase = base;
                }
                if (create->override_redirect == 0 && base == *clientBase) {
                    damages.push_back(xcb_generate_id(connection_));
                    // Damage is attached at creation, before the window is mapped, so that the
                    // first drawing is not missed. At this level the server reports when the
                    // damaged region stops being empty; as it is never emptied here, later drawing
                    // adds no further events.
                    xcb_damage_create(connection_, damages.back(), create->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    // Left in the output buffer, the request could reach the server after the
                    // client's first drawing.
                    xcb_flush(connection_);
                }
            } else if (type == XCB_MAP_NOTIFY && !mapped &&
                       reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect == 0) {
                mapped = true;
                start.secondsToMap = Seconds(started);
            } else if (type == damageNotify_ && !painted) {
                painted = true;
                start.secondsToPaint = Seconds(started);
            }
            // Map and damage may arrive in either order; each time is taken at its first event,
            // and the wait ends when both are known.
            return mapped && painted;
        });
        // Done after a timeout too, so that no damage object of this start reports into the next
        // one's wait.
        for (xcb_damage_damage_t damage : damages) {
            xcb_damage_destroy(connection_, damage);
        }
        xcb_flush(connection_);
        return seen;
    }

    // Asks the window manager to close `window`, as its close box does; the seconds until a
    // top-level window is unmapped or destroyed, or nothing after the timeout.
    std::optional<double> CloseAndWaitUntilGone(xcb_window_t window,
                                                std::chrono::milliseconds timeout) {
        // An unmap still queued from the start would end the wait below at once and give a close
        // time near zero.
        DropPendingEvents();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = closeWindow_;
        message.data.data32[1] = 2;  // from a pager or the like: the manager obeys at once
        const auto started = Clock::now();
        // The message goes to the root window, with the target named inside it. The window manager
        // receives it because it holds the redirect selection there.
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        std::optional<double> gone;
        Poll(timeout, [&](xcb_generic_event_t* event) {
            const int type = event->response_type & 0x7f;
            // Either event counts, whichever comes first, since a manager may hide its frame
            // before destroying it. The window in the event is not compared with the one asked to
            // close.
            if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                gone = Seconds(started);
            }
            return gone.has_value();
        });
        return gone;
    }

    // The window the manager took on last and its client size.
    std::pair<xcb_window_t, std::pair<int, int>> NewestClient() {
        // The length of 1024 is in units of 4 bytes, which here means up to 1024 windows.
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 1024),
            nullptr);
        std::pair<int, int> size{0, 0};
        xcb_window_t newest = XCB_WINDOW_NONE;
        if (reply != nullptr && xcb_get_property_value_length(reply) >= 4) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            // The client list is kept in the order the windows were first mapped, so the newest is
            // last: 12 bytes hold 3 ids and index 2 is taken.
            newest = windows[count - 1];
            // Geometry of the client window itself, so the frame's borders and title bar are not
            // counted. If the window has vanished meanwhile, its id is still returned, with a size
            // of 0 x 0.
            auto* geometry = xcb_get_geometry_reply(
                connection_, xcb_get_geometry(connection_, windows[count - 1]), nullptr);
            if (geometry != nullptr) {
                size = {geometry->width, geometry->height};
                std::free(geometry);
            }
        }
        std::free(reply);
        return {newest, size};
    }

private:
    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    // Hands each event to `take` until it returns true (then true) or the timeout passes.
    template <typename Take>
    bool Poll(std::chrono::milliseconds timeout, Take take) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            // The queue is emptied before sleeping because xcb may read several events from the
            // socket at once; poll() would not wake for those already in its buffer.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool done = take(event);
                // The event is freed as soon as `take` returns, so the callback must copy what it
                // needs and keep no pointer to it.
                std::free(event);
                if (done) {
                    return true;
                }
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // With 0.4 ms left the cast gives 0, which would make the loop spin, and a negative
            // value would make poll() wait without limit. The floor of 1 ms prevents both.
            poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 1)));
        }
        return false;
    }

    // Interns the name, creating the atom if it does not exist yet. The constructor depends on
    // this, as it may run before the window manager has used these names. Gives XCB_ATOM_NONE when
    // no reply comes.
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
    xcb_atom_t closeWindow_ = XCB_ATOM_NONE;
    std::uint32_t idMask_ = 0;
    int damageNotify_ = 0;  // 0 without the Damage extension
};

// Reads the VmRSS line that Linux keeps for the process: strtod skips the blanks after the colon
// and stops at the unit, so "VmRSS:   51234 kB" gives 51234. Returns 0 when the process is gone or
// the line is absent.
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

// Runs one full cycle: fork and exec, wait for map and paint, read memory and size, close, kill,
// clean up. Gives nothing when the folder or process cannot be created or the window does not show
// within 20 seconds.
std::optional<Start> StartOnce(TMapWatcher& watcher, const std::vector<std::string>& command) {
    char folderTemplate[] = "/tmp/tintorel-startup-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        return std::nullopt;
    }
    // These pointers refer to the strings in `command`, which outlive the exec. execv takes
    // pointers to non-const characters but does not change them.
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);

    watcher.DropPendingEvents();
    // Taken before the fork, so process creation and loading of the executable count towards the
    // start.
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("XDG_RUNTIME_DIR", folder, 1);  // mkdtemp made it private, as Qt wants
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    std::optional<Start> start;
    Start seen;
    if (pid > 0 && watcher.WaitForMapAndPaint(started, seen, std::chrono::seconds(20))) {
        start = seen;
        // Lets the memory figure settle. The pause lies in none of the measured times, and the
        // reading must come before the close, after which the process may be gone.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        start->residentKiB = ResidentKiB(pid);
        const auto [window, size] = watcher.NewestClient();
        std::tie(start->clientWidth, start->clientHeight) = size;
        start->secondsToClose =
            watcher.CloseAndWaitUntilGone(window, std::chrono::seconds(5)).value_or(-1);
    }
    if (pid > 0) {
        // The window disappearing does not mean the process has ended. Killing and reaping it
        // keeps it from running into the next start, and only then can the folder be removed
        // without the program still writing there.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    return start;
}

// Sorts its own copy, so the caller's order stays. Needs at least one value: {4, 1, 3} gives 3 and
// {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRatio(const char* figure, double ratio, const char* reference, double goal) {
    std::printf("%s: %.2fx %s (goal <= %.2fx: %s)\n", figure, ratio, reference, goal,
                ratio <= goal ? "met" : "NOT met");
}

// Add puts one value in each list, so the same index means the same start in all four.
struct Figures {
    std::vector<double> paint, map, memory, close;
    void Add(const Start& s) {
        paint.push_back(s.secondsToPaint);
        map.push_back(s.secondsToMap);
        memory.push_back(s.residentKiB);
        close.push_back(s.secondsToClose);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int starts = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--starts=", 9) == 0) {
            // atoi gives 0 for text that is no number, so "--starts=abc" means one start. The
            // minimum of 1 also keeps the lists given to Median from being empty.
            starts = std::max(1, std::atoi(argv[i] + 9));
        }
    }
    TMapWatcher watcher;
    if (!watcher.Connected()) {
        std::printf("SKIPPED: no X server; run through run_with_window_manager.sh\n");
        return 0;
    }
    if (!watcher.HasDamage()) {
        std::printf("SKIPPED: the X server has no Damage extension to see the first paint\n");
        return 0;
    }
    // Started just before this program, the window manager may not yet manage the first window:
    // its map would then go unseen or the client list stay empty.
    if (!watcher.WaitForWindowManager(std::chrono::seconds(10))) {
        std::printf("no window manager came up\n");
        return 1;
    }
    char photoFolder[] = "/tmp/tintorel-photo-XXXXXX";
    if (mkdtemp(photoFolder) == nullptr) {
        return 1;
    }
    const std::string photo = std::string(photoFolder) + "/photo.bmp";
    if (!WritePhotoBitmap(photo)) {
        std::printf("the photo could not be written\n");
        return 1;
    }
    // execv does not search PATH, so the first element has to be a usable path to the executable.
    const std::vector<std::string> program = {TINTOREL_APP_PATH};
    // A first start of each fills the file cache and tells the program's client size.
    const std::optional<Start> probe = StartOnce(watcher, program);
    // The width and height are passed on to the reference windows, so a start whose client size
    // could not be read is no use here.
    if (!probe || probe->clientWidth == 0) {
        std::printf("the program's window never appeared\n");
        return 1;
    }
    const std::string w = std::to_string(probe->clientWidth);
    const std::string h = std::to_string(probe->clientHeight);
    const std::vector<std::string> bare = {BARE_WINDOW_PATH, w, h};
    const std::vector<std::string> line = {BARE_WINDOW_PATH, w, h, "Preview Area"};
    const std::vector<std::string> floor = {BARE_WINDOW_PATH, w, h, "--text-floor"};
    const std::vector<std::string> withPhoto = {TINTOREL_APP_PATH, photo};
    // The figures of these starts are thrown away. `line` is left out because it runs the same
    // executable as `bare`.
    for (const auto* command : {&bare, &floor, &withPhoto}) {
        if (!StartOnce(watcher, *command)) {
            std::printf("a reference window never appeared\n");
            return 1;
        }
    }

    Figures programFigures, bareFigures, lineFigures, floorFigures, photoFigures;
    for (int i = 0; i < starts; ++i) {
        // Each round starts all five commands once, so a slow spell of the machine spreads over
        // them instead of hitting one list.
        for (auto [command, figures] :
             {std::pair{&program, &programFigures}, std::pair{&floor, &floorFigures},
              std::pair{&bare, &bareFigures}, std::pair{&line, &lineFigures},
              std::pair{&withPhoto, &photoFigures}}) {
            const std::optional<Start> start = StartOnce(watcher, *command);
            if (!start) {
                std::printf("a start timed out\n");
                return 1;
            }
            figures->Add(*start);
        }
    }
    std::filesystem::remove_all(photoFolder);

    const auto ms = [](const std::vector<double>& v) { return Median(v) * 1e3; };
    std::printf("%d starts each, client %d x %d\n", starts, probe->clientWidth,
                probe->clientHeight);
    std::printf(
        "to the first paint: program %.1f ms, text floor %.1f ms, bare window %.1f ms, with one "
        "line of text %.1f ms, program with a 12-megapixel photo named %.1f ms (medians)\n",
        ms(programFigures.paint), ms(floorFigures.paint), ms(bareFigures.paint),
        ms(lineFigures.paint), ms(photoFigures.paint));
    std::printf("to the map: program %.1f ms, text floor %.1f ms, bare window %.1f ms (medians)\n",
                ms(programFigures.map), ms(floorFigures.map), ms(bareFigures.map));
    std::printf("resident: program %.0f KiB, text floor %.0f KiB, bare window %.0f KiB (medians)\n",
                Median(programFigures.memory), Median(floorFigures.memory),
                Median(bareFigures.memory));
    // A ratio of two medians, not a median of ratios: 105 ms against 100 ms gives 1.05 and meets
    // the goal.
    PrintRatio("start-up to the first paint",
               Median(programFigures.paint) / Median(floorFigures.paint), "text floor", 1.10);
    // Here the reference is the program itself without the photo, so the ratio shows what naming
    // the photo adds.
    PrintRatio("first paint with the photo named on the command line",
               Median(photoFigures.paint) / Median(programFigures.paint), "without", 1.10);
    std::printf("not a goal: program / bare window: %.2fx time to the first paint, %.2fx memory\n",
                Median(programFigures.paint) / Median(bareFigures.paint),
                Median(programFigures.memory) / Median(bareFigures.memory));

    const double programClose = ms(programFigures.close);
    const double bareClose = ms(bareFigures.close);
    std::printf(
        "from the close box until the window is gone: program %.2f ms, bare window %.2f ms "
        "(medians)\n",
        programClose, bareClose);
    // A single close that timed out is stored as -1 and would pull the median down unnoticed: -1,
    // 0.0015 and 0.0016 seconds have a median of 1.5 ms. The minimum exposes it, and the goal then
    // counts as not met.
    const bool closed =
        *std::min_element(programFigures.close.begin(), programFigures.close.end()) >= 0;
    std::printf("closing: program %.2f ms, %.2fx bare window (goal <= 2.00 ms: %s)\n", programClose,
                programClose / bareClose, closed && programClose <= 2.0 ? "met" : "NOT met");
    return 0;
}
