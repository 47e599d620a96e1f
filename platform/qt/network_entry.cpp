// The entry point of the network module (liborvani-network.so): libcurl, OpenSSL and the two
// dozen libraries they bring are loaded with it, after the first frame, instead of before main.
#include "network.h"
#include "transfers.h"

extern "C" __attribute__((visibility("default"))) qtplatform::Transfers* orvaniMakeTransfers(
    const qtplatform::TransfersSetup& setup) {
    return new qtplatform::Network(setup.deliver, setup.log, setup.extraCaFile);
}
