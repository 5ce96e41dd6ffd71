#pragma once
// Turns termination signals (a shutdown's SIGTERM, a closed terminal's SIGHUP, Ctrl+C's SIGINT)
// into a call on the Qt thread, from the event loop, so the program can close its windows the
// way their close boxes do instead of dying with unsaved state.

#include <functional>
#include <initializer_list>
#include <vector>

#include <csignal>

#include <QObject>

class QSocketNotifier;

// One at a time per process. The handler only writes the signal's number into a pipe, which is
// all a signal handler may safely do; the callback runs when the event loop reads it. The
// handlers found at construction come back at destruction.
class TerminationSignals : public QObject {
public:
    TerminationSignals(std::initializer_list<int> signalNumbers, std::function<void(int)> onSignal,
                       QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void Drain();

    std::function<void(int)> onSignal_;
    int readFd_ = -1;
    int writeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::pair<int, struct sigaction>> previous_;
};
