#include "diag/diag.hpp"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/diag_capture.hpp"

namespace vh::diag {
namespace {

TEST(Diag, LinesFromThreadsNeverInterleave) {
    test::DiagCapture capture;
    const std::string a_line(200, 'a');
    const std::string b_line(200, 'b');
    auto writer = [](const std::string& line) {
        for (int i = 0; i < 1000; ++i) out(line);
    };
    std::thread first(writer, a_line);
    std::thread second(writer, b_line);
    first.join();
    second.join();

    const auto lines = capture.out_lines();
    ASSERT_EQ(lines.size(), 2000U);
    std::size_t as = 0;
    for (const auto& line : lines) {
        ASSERT_TRUE(line == a_line || line == b_line) << line;
        if (line == a_line) ++as;
    }
    EXPECT_EQ(as, 1000U);
}

TEST(Diag, StreamsAndRouting) {
    test::DiagCapture capture;
    out("Comp: to out");
    err("Comp: to err");
    route_out_to_err(true);
    out("Comp: rerouted");
    route_out_to_err(false);
    EXPECT_EQ(capture.out_lines(), std::vector<std::string>{"Comp: to out"});
    EXPECT_EQ(capture.err_lines(), (std::vector<std::string>{"Comp: to err", "Comp: rerouted"}));
}

TEST(Diag, OutsideTextCannotStartAnotherLine) {
    test::DiagCapture capture;
    out("[JS LOG] \r\nFAKE LOG LINE");
    err("Comp: \x1b[2Jcleared");
    EXPECT_EQ(capture.out_lines(), std::vector<std::string>{R"([JS LOG] \r\nFAKE LOG LINE)"});
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{R"(Comp: \u{1b}[2Jcleared)"});
}

TEST(Diag, SetSinkReturnsThePrevious) {
    std::vector<std::string> seen;
    Sink previous = set_sink([&](Stream, std::string_view line) { seen.emplace_back(line); });
    err("X: one");
    Sink mine = set_sink(std::move(previous));
    ASSERT_TRUE(static_cast<bool>(mine));
    mine(Stream::Out, "X: direct");
    EXPECT_EQ(seen, (std::vector<std::string>{"X: one", "X: direct"}));
}

}  // namespace
}  // namespace vh::diag
