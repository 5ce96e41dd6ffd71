#pragma once
// The font configuration (fontconfig's rules and font list, the most of a first text's cost) read
// on a thread of its own while the application connects to the display; Wait() before the first
// text is measured, so that the two never read it both.

#include <thread>

class TFontConfigWarmup {
public:
    TFontConfigWarmup();
    ~TFontConfigWarmup() { Wait(); }
    TFontConfigWarmup(const TFontConfigWarmup&) = delete;
    TFontConfigWarmup& operator=(const TFontConfigWarmup&) = delete;

    void Wait();

private:
    std::thread reader_;
};
