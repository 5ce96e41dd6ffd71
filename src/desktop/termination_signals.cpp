/*
 * Carries signals from the handler to the event loop through a pipe. The constructor makes the
 * pipe, claims the process-wide write end, attaches the notifier and only then installs the
 * handlers. From there each signal becomes one byte, which wakes the notifier, and Drain hands it
 * to the callback. The destructor puts the old handlers back before it takes the pipe away.
 */
#include "desktop/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <QSocketNotifier>

namespace {

// The pipe's write end, for the handler; -1 while no instance is installed.
std::atomic<int> gWriteFd{-1};

extern "C" void WriteSignalNumber(int signal) {
    // The write may change errno while the interrupted code has yet to read its own value.
    const int savedErrno = errno;
    const int fd = gWriteFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a pending wake-up; losing this byte loses nothing.
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::initializer_list<int> signalNumbers,
                                       std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    int fds[2];
    // Non-blocking at both ends: the handler must not hang on a full pipe, and Drain needs a read
    // that fails once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    int expected = -1;
    // Succeeds only from -1, so a second instance leaves the first one's pipe in place. The
    // destructor does not run after a throw here, hence the closing by hand.
    if (!gWriteFd.compare_exchange_strong(expected, writeFd_)) {
        ::close(readFd_);
        ::close(writeFd_);
        throw std::logic_error("TerminationSignals is already installed");
    }
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });

    struct sigaction action {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, so no code of the program sees EINTR on their account.
    action.sa_flags = SA_RESTART;
    for (const int signal : signalNumbers) {
        struct sigaction old {};
        if (::sigaction(signal, &action, &old) == 0) {
            previous_.emplace_back(signal, old);
        }
    }
}

TerminationSignals::~TerminationSignals() {
    for (const auto& [signal, old] : previous_) {
        ::sigaction(signal, &old, nullptr);
    }
    gWriteFd.store(-1);
    delete notifier_;
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignals::Drain() {
    unsigned char numbers[64];
    for (;;) {
        const ssize_t n = ::read(readFd_, numbers, sizeof numbers);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            onSignal_(numbers[i]);
        }
    }
}
