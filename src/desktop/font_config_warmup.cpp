#include "desktop/font_config_warmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

TFontConfigWarmup::TFontConfigWarmup() {
    try {
        // fontconfig keeps the configuration it loads first; a later FcInit only returns it.
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: the first text reads it as it always did.
    }
}

void TFontConfigWarmup::Wait() {
    if (reader_.joinable()) {
        reader_.join();
    }
}
