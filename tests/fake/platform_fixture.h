// A fake platform with an engine on it, and helpers that note what arrives and when.
#pragma once

#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct PlatformFixture : ::testing::Test {
    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 568}};

    struct Arrival {
        std::string what;
        double at;
        bool operator==(const Arrival&) const = default;
    };
    std::vector<Arrival> arrivals;
    void note(std::string what) { arrivals.push_back({std::move(what), platform.now()}); }

    static engine::HttpRequest to(std::string url, std::string body = "") {
        engine::HttpRequest request;
        request.url = std::move(url);
        request.body = std::move(body);
        return request;
    }

    // A POST whose completion is noted as `name`, with its response kept.
    engine::HttpResponse last;
    void post(const std::string& url, const std::string& name = "reply") {
        platform.request(to(url), {}, [this, name](const engine::HttpResponse& r) {
            last = r;
            note(name);
        });
    }
};

inline void PrintTo(const PlatformFixture::Arrival& a, std::ostream* out) { *out << a.what << "@" << a.at; }
