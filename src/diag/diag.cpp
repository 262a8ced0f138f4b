#include "diag/diag.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/never_destroyed.hpp"
#include "text/debug_quote.hpp"

namespace vh::diag {
namespace {

struct State {
    std::mutex mutex;
    Sink sink;
    std::atomic<bool> out_to_err{false};
};

State& state() { return never_destroyed<State>(); }

void write_console(Stream stream, std::string_view line) {
    std::FILE* file = stream == Stream::Out ? stdout : stderr;
    std::string whole(line);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), file);
    std::fflush(file);
}

void write(Stream stream, std::string_view raw) {
    // A line may carry outside text; escaping its controls keeps it one line that cannot
    // forge another or restyle the console.
    const std::string line = text::escape_controls(raw);
    State& s = state();
    if (stream == Stream::Out && s.out_to_err.load()) stream = Stream::Err;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        s.sink(stream, line);
    } else {
        write_console(stream, line);
    }
}

}  // namespace

void out(std::string_view line) { write(Stream::Out, line); }
void err(std::string_view line) { write(Stream::Err, line); }

Sink set_sink(Sink sink) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Sink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

void route_out_to_err(bool enabled) { state().out_to_err.store(enabled); }

}  // namespace vh::diag
