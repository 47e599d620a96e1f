// Work that the first frame waits for at its very end and that another thread can do meanwhile:
// the font database (fontconfig reads its whole configuration and the font list, several
// milliseconds, before the status bar can draw its clock) and the list of picture-format
// plug-ins (read before the first picture is decoded). Both are Qt's own and thread-safe; a
// paint that needs them before they are ready waits for them instead of doing them itself.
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

private:
    std::thread thread_;
};

}  // namespace qtplatform
