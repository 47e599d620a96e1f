// Work that the first frame waits for at its very end and that another thread can do meanwhile:
// the font database (fontconfig reads its whole configuration and the font list, several
// milliseconds, before the status bar can draw its clock) and the list of picture-format
// plug-ins (read before the first picture is decoded). Both are Qt's own and thread-safe; a
// paint that needs them before they are ready waits for them instead of doing them itself.
//
// fontconfig's part needs no Qt (FontConfiguration): it starts first thing in main, while the
// application object and the window are made, and Qt's font database then finds it read.
//
// Then the Thai word list, which Qt's line breaking reads from libthai's dictionary at the
// first Thai text laid out (about 10 ms, when the sign-in screen shows its PIN field). libthai
// keeps one breaker for the whole process and makes it without a lock, so a Thai text laid
// out before the list is read waits for it (awaitThaiBreaks).
#pragma once

#include <future>
#include <thread>

namespace qtplatform {

class FontConfiguration {
public:
    // Starts reading fontconfig's configuration and font list on a thread of its own.
    FontConfiguration();
    // Waits for the reading to end.
    ~FontConfiguration() = default;
    FontConfiguration(const FontConfiguration&) = delete;
    FontConfiguration& operator=(const FontConfiguration&) = delete;

    // Returns once fontconfig is read.
    void wait() const { read_.wait(); }

private:
    std::future<void> read_;
};

class WarmUp {
public:
    // After the application object is made; ends (joins) before it goes. `fonts` outlives it.
    explicit WarmUp(const FontConfiguration& fonts);
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Returns once no warm-up is reading the Thai word list; at once when none is.
    static void awaitThaiBreaks();

private:
    std::thread thread_;
};

}  // namespace qtplatform
