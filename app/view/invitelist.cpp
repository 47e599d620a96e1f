#include "tab_content.h"

namespace orvani {

// The agent's shops come with the shop list; the tab is empty until then.
void inviteList(App&, double, double, engine::Group&) {}

}  // namespace orvani
