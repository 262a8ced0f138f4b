#include "support/fake_program.hpp"

#include "support/temp_dir.hpp"
#include "text/numbers.hpp"

namespace vh::test {
namespace {

// A single-quoted shell word holding the text exactly.
std::string shell_quote(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string script_text(const std::filesystem::path& state, const FakeBehaviour& behaviour) {
    const std::string prefix = shell_quote(state.string());
    std::string script = "#!/bin/sh\n";
    script += "state=" + prefix + "\n";
    script += ": > \"$state.argv\"\n";
    script += "for arg in \"$@\"; do printf '%s\\0' \"$arg\" >> \"$state.argv\"; done\n";
    script += "cat > \"$state.stdin\"\n";
    script += "cat \"$state.out\"\n";
    script += "cat \"$state.err\" >&2\n";
    if (behaviour.sleep_seconds) {
        script += "sleep " + text::format_real(*behaviour.sleep_seconds) + "\n";
    }
    script += "exit " + std::to_string(behaviour.exit_code) + "\n";
    return script;
}

}  // namespace

FakeProgram make_fake_program(const std::filesystem::path& dir, std::string_view name,
                              const FakeBehaviour& behaviour) {
    const auto bin = dir / "bin";
    const auto state_dir = dir / "fake-state";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(state_dir);
    const auto program = bin / std::string(name);
    const auto state = state_dir / std::string(name);

    write_file(state.string() + ".out", behaviour.out);
    write_file(state.string() + ".err", behaviour.err);
    write_file(program, script_text(state, behaviour));
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    return FakeProgram(program, state);
}

bool FakeProgram::was_run() const { return std::filesystem::exists(state_.string() + ".argv"); }

std::vector<std::string> FakeProgram::recorded_argv() const {
    const std::string bytes = read_file(state_.string() + ".argv").value_or("");
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\0', start);
        args.push_back(bytes.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

std::string FakeProgram::recorded_stdin() const {
    return read_file(state_.string() + ".stdin").value_or("");
}

}  // namespace vh::test
