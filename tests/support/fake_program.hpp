#pragma once
// Stand-in programs for process tests: an executable #!/bin/sh script in <dir>/bin that records
// the arguments it got and the stdin it read, prints the stdout and stderr it was given, then
// sleeps if asked and exits with the given code.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::test {

struct FakeBehaviour {
    std::string out{};
    std::string err{};
    int exit_code = 0;
    // Seconds to sleep after printing, before exiting.
    std::optional<double> sleep_seconds{};
};

class FakeProgram {
public:
    FakeProgram(std::filesystem::path program, std::filesystem::path state)
        : program_(std::move(program)), state_(std::move(state)) {}

    // The script, <dir>/bin/<name>.
    const std::filesystem::path& path() const { return program_; }
    // The folder holding it, to put on a PATH.
    std::filesystem::path bin_dir() const { return program_.parent_path(); }

    // Whether the script has run (and recorded its arguments).
    bool was_run() const;
    // The arguments after the program name, as the last run got them, byte for byte.
    std::vector<std::string> recorded_argv() const;
    // Everything the last run read from stdin.
    std::string recorded_stdin() const;

private:
    std::filesystem::path program_;
    std::filesystem::path state_;  // prefix of the record files
};

// Writes the script <dir>/bin/<name> (mode 0755) and the files it prints. Throws when the files
// cannot be written, which fails the test.
FakeProgram make_fake_program(const std::filesystem::path& dir, std::string_view name,
                              const FakeBehaviour& behaviour = {});

}  // namespace vh::test
