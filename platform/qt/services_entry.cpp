// The entry point of the services module (liborvani-services.so): QtKeychain, Qt Positioning,
// libexif and what they bring are loaded with it, after the first frame, instead of before main.
#include "keychain.h"
#include "photo_import.h"
#include "positioning.h"
#include "services.h"

namespace {

std::unique_ptr<qtplatform::SecretStore> makeKeychain(QString service, qtplatform::Deliver deliver) {
    return std::make_unique<qtplatform::Keychain>(std::move(service), std::move(deliver));
}

std::unique_ptr<qtplatform::PositionReports> makePositioning(qtplatform::Deliver deliver, qtplatform::Log log) {
    return std::make_unique<qtplatform::Positioning>(std::move(deliver), std::move(log));
}

constexpr qtplatform::Services kServices{makeKeychain, makePositioning, qtplatform::importPhoto};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qtplatform::Services* orvaniServices() { return &kServices; }
