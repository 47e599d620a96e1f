#include "options.h"

#include "seed.h"

#include <arpa/inet.h>

#include <charconv>
#include <string_view>

namespace standin {

const char* const kUsage =
    "usage: orvani-standin [--port N] [--data DIR] [--certs DIR] [--seed demo [--album-photos N]]\n"
    "                      [--web DIR] [--listen ADDRESS] [--help]\n"
    "\n"
    "A stand-in for the Orvani service: HTTPS on 127.0.0.1 with JSON operations under /apis/,\n"
    "uploaded pictures under /pictures/ and map tiles under /tiles/.\n"
    "\n"
    "  --port N      port to listen on (default 8443; 0 picks a free port)\n"
    "  --data DIR    folder of the database, the pictures and the certificates (default ./standin-data);\n"
    "                DIR/ca.pem is the CA certificate that clients trust\n"
    "  --certs DIR   folder of the certificates instead of the data folder (DIR/ca.pem is then the CA)\n"
    "  --seed demo   add the demo agents and their data (once; seeding again changes nothing)\n"
    "  --album-photos N\n"
    "                with --seed demo: the demo album (the shop \"ข้าวซอยแม่ศรี\") holds N photos,\n"
    "                0 to 100, each of its own name (default 12)\n"
    "  --web DIR     also serve the app built for the browser from DIR (its index.html at /), on the\n"
    "                same address as the operations\n"
    "  --listen ADDRESS\n"
    "                the IPv4 address to listen on (default 127.0.0.1, this machine alone); the server\n"
    "                certificate names it too. Another address lets other machines in, a phone for one,\n"
    "                with the demo agents' PINs known to all: only on a network of your own\n"
    "  --help        show this text\n"
    "\n"
    "The service key is read from the environment variable ORVANI_SERVICE_KEY, else the build's key.\n"
    "When ORVANI_STANDIN_TOKEN_FILE names a file, every sign-in token issued is appended to it\n"
    "(for tests that search what a client kept).\n"
    "With ORVANI_STANDIN_OTP_REFS=counted, OTP reference codes are AAAA, AAAB and on, in the order\n"
    "they are made, instead of random (for tours whose screenshots show them).\n"
    "Once it listens, it prints one line: orvani-standin listening on https://ADDRESS:PORT\n";

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--port") {
            auto text = value();
            if (!text) return std::nullopt;
            int port = -1;
            auto [end, rc] = std::from_chars(text->data(), text->data() + text->size(), port);
            if (rc != std::errc{} || end != text->data() + text->size() || port < 0 || port > 65535) {
                error = "--port takes a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = port;
        } else if (arg == "--data") {
            auto text = value();
            if (!text) return std::nullopt;
            if (text->empty()) {
                error = "--data needs a folder";
                return std::nullopt;
            }
            options.data_dir = std::string(*text);
        } else if (arg == "--certs") {
            auto text = value();
            if (!text) return std::nullopt;
            if (text->empty()) {
                error = "--certs needs a folder";
                return std::nullopt;
            }
            options.certs_dir = std::string(*text);
        } else if (arg == "--listen") {
            auto text = value();
            if (!text) return std::nullopt;
            in_addr parsed{};
            if (inet_pton(AF_INET, std::string(*text).c_str(), &parsed) != 1) {
                error = "--listen takes an IPv4 address such as 192.168.1.20";
                return std::nullopt;
            }
            options.address = std::string(*text);
        } else if (arg == "--web") {
            auto text = value();
            if (!text) return std::nullopt;
            if (text->empty()) {
                error = "--web needs a folder";
                return std::nullopt;
            }
            options.web_dir = std::string(*text);
        } else if (arg == "--seed") {
            auto text = value();
            if (!text) return std::nullopt;
            if (*text != "demo") {
                error = "--seed knows only \"demo\"";
                return std::nullopt;
            }
            options.seed_demo = true;
        } else if (arg == "--album-photos") {
            auto text = value();
            if (!text) return std::nullopt;
            int count = -1;
            auto [end, rc] = std::from_chars(text->data(), text->data() + text->size(), count);
            if (rc != std::errc{} || end != text->data() + text->size() || count < 0 || count > kMostAlbumPhotos) {
                error = "--album-photos takes a number from 0 to " + std::to_string(kMostAlbumPhotos);
                return std::nullopt;
            }
            options.album_photos = count;
        } else {
            error = "unknown argument " + std::string(arg);
            return std::nullopt;
        }
    }
    if (options.album_photos && !options.seed_demo) {
        error = "--album-photos goes with --seed demo";
        return std::nullopt;
    }
    return options;
}

}  // namespace standin
