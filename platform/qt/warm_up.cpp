#include "warm_up.h"

#include <QFontDatabase>
#include <QImageReader>

namespace qtplatform {

WarmUp::WarmUp()
    : thread_([] {
          QImageReader::supportedImageFormats();
          QFontDatabase::families();
      }) {}

WarmUp::~WarmUp() { thread_.join(); }

}  // namespace qtplatform
