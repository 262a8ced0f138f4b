// A long run of the built program: mixed typed commands over the line protocol (desktop
// commands on the fake desktop, memories stored and recalled, questions for a language model
// served on this machine), each sent once the reply before it has been spoken. The program's
// own figures (the "stats" request: resident memory, heap in use and SQLite's part of it,
// threads, open descriptors) are read after the first tenth of the commands and at the end; the
// counters are the end figures and their growth between the two readings, which must stay
// within 2 MiB for the heap outside the store (the store's page cache grows with its file, up
// to its own bound).
//
// 10,000 commands by default (200 in CTest's quick run); VH_SOAK_COMMANDS sets another count.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "bench_support.hpp"
#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "paths.hpp"
#include "support/fake_http_server.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace {

using namespace vh;

constexpr double kMiB = 1024.0 * 1024.0;

// Sends one line and reads up to its answer; the answer's value. With `until_spoken`, reading
// goes on until the reply has been spoken (the presence went Speaking and then back to
// Monitoring), as a user who listens before the next command: replies are spoken one at a
// time, so commands sent faster than that only queue up their replies.
Json ask(test::HeadlessDriver& driver, int id, const Json& request, bool until_spoken) {
    Json line = request;
    line["id"] = id;
    if (!driver.send(line.dump())) throw std::runtime_error("the program stopped reading");
    std::optional<Json> answer;
    bool speaking = false;
    bool spoken = !until_spoken;
    while (!answer || !spoken) {
        const auto read = driver.read_line();
        if (!read) throw std::runtime_error("no answer to " + line.dump());
        const Json parsed = Json::parse(*read, nullptr, false);
        if (!parsed.is_object()) continue;
        if (parsed.value("id", -1) == id) {
            if (!parsed.value("ok", false)) throw std::runtime_error("refused: " + *read);
            answer = parsed["value"];
        } else if (parsed.value("event", "") == "presence-state-change") {
            const std::string state = parsed["payload"].value("state", "");
            if (state == "Speaking") speaking = true;
            if (state == "Monitoring" && speaking) spoken = true;
        }
    }
    return *answer;
}

Json typed(const std::string& text) {
    return Json{{"window", "main"}, {"cmd", "process_intent"}, {"args", {{"text", text}}}};
}

// The n-th command of the mix.
Json command(int n) {
    switch (n % 5) {
        case 0: return typed("remember that shelf " + std::to_string(n) + " holds jar " +
                             std::to_string(n * 31));
        case 1: return typed("what is shelf " + std::to_string(n - 1));
        case 2: return typed("volume up");
        case 3: return typed("volume down");
        default: return typed("tell me something about the sea number " + std::to_string(n));
    }
}

// range(0) commands; the first reading after a tenth of them.
void BM_Soak(benchmark::State& state) {
    const auto total = static_cast<int>(state.range(0));
    const int first_reading = total / 10;
    test::FakeHttpServer model;
    const Json message = {{"role", "assistant"}, {"content", "The sea is wide."}};
    model.respond(200, Json{{"choices", Json::array({Json{{"message", message}}})}}.dump());

    for (auto _ : state) {
        test::ProgramHome home;
        test::HeadlessDriver driver(home.options());
        int id = 0;
        ask(driver, ++id,
            Json{{"window", "main"},
                 {"cmd", "save_settings"},
                 {"args", {{"settings", {{"groq_api_key", "soak-key"}}}}}},
            false);
        {
            test::RawDb store((std::filesystem::path(home.local()) / "vorn_halvex_os" /
                               paths::kDatabaseFile)
                                  .string());
            store.exec("PRAGMA busy_timeout = 5000");
            store.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('groq_api_base', '" +
                       model.base_url() + "')");
        }
        const Json stats_request = Json{{"shell", "stats"}};
        Json early;
        for (int n = 1; n <= total; ++n) {
            ask(driver, ++id, command(n), true);
            if (n == first_reading) early = ask(driver, ++id, stats_request, false);
        }
        const Json late = ask(driver, ++id, stats_request, false);
        driver.wait();

        auto figure = [&](const char* name) { return late[name].get<double>(); };
        auto growth = [&](const char* name) {
            return late[name].get<double>() - early[name].get<double>();
        };
        state.counters["rss_mib"] = figure("resident_bytes") / kMiB;
        state.counters["heap_mib"] = figure("heap_in_use_bytes") / kMiB;
        state.counters["rss_growth_mib"] = growth("resident_bytes") / kMiB;
        state.counters["heap_growth_mib"] = growth("heap_in_use_bytes") / kMiB;
        state.counters["store_mib"] = figure("store_bytes") / kMiB;
        state.counters["store_growth_mib"] = growth("store_bytes") / kMiB;
        state.counters["outside_store_growth_mib"] =
            (growth("heap_in_use_bytes") - growth("store_bytes")) / kMiB;
        state.counters["threads"] = figure("threads");
        state.counters["thread_growth"] = growth("threads");
        state.counters["descriptors"] = figure("open_descriptors");
        state.counters["descriptor_growth"] = growth("open_descriptors");
    }
}

// The number of commands: VH_SOAK_COMMANDS when it is a count of at least 10, else the
// default size.
std::int64_t command_count() {
    if (const char* text = std::getenv("VH_SOAK_COMMANDS")) {
        const std::string_view digits(text);
        std::int64_t count = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (error == std::errc() && end == digits.data() + digits.size() && count >= 10) {
            return count;
        }
        std::fprintf(stderr, "VH_SOAK_COMMANDS: not a count of at least 10: %s\n", text);
    }
    return vh::bench::small_only() ? 200 : 10000;
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        benchmark::RegisterBenchmark("BM_Soak", BM_Soak)
            ->Arg(command_count())
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    });
}
