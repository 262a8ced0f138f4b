// Reading compiler and runtime logs, and the advice made from them.

#include "intelligence/log_analyzer.hpp"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "intelligence/developer_engine.hpp"
#include "intelligence/solution_database.hpp"

namespace vh::intelligence {
namespace {

using developer_engine::DeveloperEngine;
using log_analyzer::LogDiagnosis;
using log_analyzer::parse_log;

constexpr const char* kRustLog = "error[E0382]: borrow of moved value\n  --> src/main.rs:5:20\n";
constexpr const char* kPythonLog =
    "Traceback (most recent call last):\n"
    "  File \"/app/lib.py\", line 9, in load\n"
    "  File \"/app/main.py\", line 1, in <module>\n"
    "    import requests\n"
    "ModuleNotFoundError: No module named 'requests'";

TEST(ParseLog, FindsLanguageTypeMessageAndLocation) {
    struct Case {
        std::string log;
        std::optional<LogDiagnosis> result;
    };
    const Case cases[] = {
        {kRustLog, LogDiagnosis{"Rust", "error[E0382]", "error[E0382]: borrow of moved value",
                                "src/main.rs:5:20"}},
        {"cargo build failed",
         LogDiagnosis{"Rust", "rust_compile_error", "Rust compilation failure", std::nullopt}},
        {"error[E0432]: unresolved import\r\n --> a.rs:1:5\r\nerror[E0599]: no method\r\n"
         "   --> b.rs:--> 2:3  \r\n",
         LogDiagnosis{"Rust", "error[E0599]", "error[E0599]: no method", "b.rs:2:3"}},
        {kPythonLog, LogDiagnosis{"Python", "ModuleNotFoundError", "No module named 'requests'",
                                  "File \"/app/main.py\", line 1, in <module>"}},
        {"Traceback (most recent call last):\n  File \"/a.py\", line 2\nboom",
         LogDiagnosis{"Python", "python_exception", "Python runtime exception",
                      "File \"/a.py\", line 2"}},
        {"An Exception happened\n KeyError : 'id' : x\n",
         LogDiagnosis{"Python", "KeyError", "'id' : x", std::nullopt}},
        {"TypeError: Cannot read properties of undefined\n    at render (/a/view.js:10:5)\n"
         "    at main (/a/i.js:3:1)",
         LogDiagnosis{"JavaScript/TypeScript", "TypeError", "Cannot read properties of undefined",
                      "render (/a/view.js:10:5)"}},
        {"look at this",
         LogDiagnosis{"JavaScript/TypeScript", "js_exception", "JavaScript exception",
                      std::nullopt}},
        {"Error: first\nat\nReferenceError: x is not defined\n  at format (f.js:1)",
         LogDiagnosis{"JavaScript/TypeScript", "ReferenceError", "x is not defined",
                      "form(f.js:1)"}},
        {"rustc crashed\nTraceback (most recent call last):",
         LogDiagnosis{"Rust", "rust_compile_error", "Rust compilation failure", std::nullopt}},
        {"Flutter doctor reports problems\nAndroid toolchain missing",
         LogDiagnosis{"Flutter/Dart", "flutter_error", "Flutter doctor reports problems",
                      std::nullopt}},
        {"flutter: boom\r\n",
         LogDiagnosis{"Flutter/Dart", "flutter_error", "flutter: boom", std::nullopt}},
        {"hello world", std::nullopt},
        {"", std::nullopt},
        {"x error[E12",
         LogDiagnosis{"Rust", "error[E12", "x error[E12", std::nullopt}},
        {"error[E0345\u00E9]: bad", LogDiagnosis{"Rust", "error[E0345", "error[E0345\u00E9]: bad",
                                                 std::nullopt}},
        {"error[E01]::: x", LogDiagnosis{"Rust", "error[E01]", "error[E01]::: x", std::nullopt}},
        // Group words are found after full lower-casing: the Kelvin sign becomes "k".
        {"TRACEBAC\u212A (MOST RECENT CALL LAST)",
         LogDiagnosis{"Python", "python_exception", "Python runtime exception", std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_log(c.log), c.result) << testing::PrintToString(c.log);
    }
}

TEST(ParseLog, ReadsBadBytesAsReplacementCharacters) {
    const auto diagnosis = parse_log("error[E0\xFF: x");
    ASSERT_TRUE(diagnosis);
    EXPECT_EQ(diagnosis->error_type, "error[E0\uFFFD");
}

class AnalyzeErrorTest : public ::testing::Test {
protected:
    void save(const char* pattern, const char* details, const char* command) {
        auto locked = db->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE(solution_database::save_solution(**locked, pattern, details, command));
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    DeveloperEngine engine;
};

constexpr const char* kRustReply =
    "Developer Assistant: I detected a **Rust** error (type: `error[E0382]`):\n"
    "- Description: error[E0382]: borrow of moved value\n"
    " - File Location: src/main.rs:5:20\n"
    "\n"
    "Suggested Fix:\n"
    "This is a Rust borrow checker error. The value was moved and then used again. You should "
    "borrow it (e.g. `&value`), clone it, or adjust the scopes.";

TEST_F(AnalyzeErrorTest, FormatsTheDiagnosisWithTheAdviceOfItsLanguageAndType) {
    EXPECT_EQ(engine.analyze_error(db, kRustLog), kRustReply);
    struct Case {
        const char* log;
        const char* reply_end;
    };
    const Case cases[] = {
        {"cargo build failed",
         "(type: `rust_compile_error`):\n- Description: Rust compilation failure\n\n"
         "Suggested Fix:\nReview Rust compiler diagnostics. Run `cargo check` to examine error "
         "warnings."},
        {"error[E0432]: unresolved import",
         "Suggested Fix:\nAn import was not found. Check if the crate is declared in Cargo.toml "
         "or if the module path is correct."},
        {kPythonLog,
         " - File Location: File \"/app/main.py\", line 1, in <module>\n\nSuggested Fix:\n"
         "A required Python module is missing. Run `pip install <module_name>` inside your "
         "active virtual environment."},
        {"exception\nKeyError: 'id'",
         "Suggested Fix:\nDictionary key lookup failed. Ensure keys are populated or use "
         "`.get('key')` for optional values."},
        {"exception\nValueError: no",
         "Suggested Fix:\nExamine the Python stack traceback and check local variable states at "
         "the failing line."},
        {"TypeError: x is undefined",
         "Suggested Fix:\nYou attempted to invoke a method or property on a null/undefined "
         "value. Check if variable variables are initialized."},
        {"look at this",
         "Suggested Fix:\nInspect stack traces. Verify if npm modules are fully installed (`npm "
         "install`)."},
        {"flutter doctor", "Suggested Fix:\nReview the logs carefully to find the root cause."},
        {"hello world", developer_engine::kCannotParseText.data()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(engine.analyze_error(db, c.log).ends_with(c.reply_end)) << c.log;
    }
}

TEST_F(AnalyzeErrorTest, ARecordedFixComesFirstAndABlankPatternIsIgnored) {
    save("  ", "ignore me", "make");
    EXPECT_EQ(engine.analyze_error(db, kRustLog), kRustReply);
    save("BORROW of moved", "clone the config", "cargo build");
    EXPECT_EQ(engine.analyze_error(db, kRustLog),
              "Known Solution Found:\nI recall how you solved this before:\n"
              "- Command: cargo build\n- Fix Details: clone the config");
    // No parsing happens: even a log with no error signature gets the fix.
    EXPECT_EQ(engine.analyze_error(db, "borrow of moved value"),
              "Known Solution Found:\nI recall how you solved this before:\n"
              "- Command: cargo build\n- Fix Details: clone the config");
}

TEST_F(AnalyzeErrorTest, AStoreThatCannotBeAskedStillGetsTheDiagnosis) {
    save("borrow", "clone", "cargo build");
    store.raw().exec("DROP TABLE solutions");
    EXPECT_EQ(engine.analyze_error(db, kRustLog), kRustReply);
    db->poison_for_test();
    EXPECT_EQ(engine.analyze_error(db, kRustLog), kRustReply);
}

}  // namespace
}  // namespace vh::intelligence
