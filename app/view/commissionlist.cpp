#include "tab_content.h"

namespace orvani {

// The income figures come with the income tab; the tab is empty until then.
void commissionlist(App&, double, double, engine::Group&) {}

}  // namespace orvani
