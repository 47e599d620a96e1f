// Work that the first frame waits for at its very end and that another thread can do meanwhile:
// the font database (fontconfig reads its whole configuration and the font list, several
// milliseconds, before the status bar can draw its clock) and the list of picture-format
// plug-ins (read before the first picture is decoded). Both are Qt's own and thread-safe; a
// paint that needs them before they are ready waits for them instead of doing them itself.
//
// Then the Thai word list, which Qt's line breaking reads from libthai's dictionary at the
// first Thai text laid out (about 10 ms, when the sign-in screen shows its PIN field). libthai
// keeps one breaker for the whole process and makes it without a lock, so a Thai text laid
// out before the list is read waits for it (awaitThaiBreaks).
#pragma once

#include <thread>

namespace qtplatform {

class WarmUp {
public:
    // After the application object is made; ends (joins) before it goes.
    WarmUp();
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Returns once no warm-up is reading the Thai word list; at once when none is.
    static void awaitThaiBreaks();

private:
    std::thread thread_;
};

}  // namespace qtplatform
