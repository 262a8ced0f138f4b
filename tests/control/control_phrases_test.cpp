// Reading requests that might steer running work: only a whole request is a control phrase.

#include "control/control_phrases.hpp"

#include <gtest/gtest.h>

#include "control/emergency_stop.hpp"

namespace vh::control {
namespace {

TEST(ControlPhrases, TheFormDropsCasePunctuationAndCourtesyWords) {
    struct Case {
        const char* text;
        const char* form;
    };
    const Case cases[] = {
        {"  What are you doing?  ", "what are you doing"},
        {"Yes, run it!", "yes run it"},
        {"please stop everything now", "stop everything"},
        {"Abort now.", "abort"},
        {"stop   now please", "stop"},
        {"please", "please"},  // courtesy alone is kept, so it matches nothing
        {"now", "now"},
        {"what's up", "what's up"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(control_form(c.text), c.form);
    }
}

TEST(ControlPhrases, QuestionsAreRecognisedWithOrWithoutTheirMark) {
    struct Case {
        const char* text;
        bool question;
    };
    const Case cases[] = {
        {"what are you doing", true},
        {"How do I abort a git rebase", true},
        {"is it raining", true},
        {"Could you check the build", true},
        {"open notepad?", true},
        {"open notepad", false},
        {"whatever works", false},  // a question word only as a whole word
        {"stop", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_question(c.text), c.question);
    }
}

TEST(ControlPhrases, AnEmergencyStopIsTheWholeRequest) {
    struct Case {
        const char* text;
        bool emergency;
    };
    const Case cases[] = {
        {"Stop Everything", true},
        {"  emergency stop  ", true},
        {"abort", true},
        {"abort now", true},
        {"please stop everything", true},
        {"shut it down now!", true},
        {"how do I abort a git rebase", false},
        {"please abort the upload", false},
        {"aborting", false},
        {"stop", false},
        {"shut down the computer", false},
        {"stop everything you are doing and open notepad", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_emergency_command(c.text), c.emergency);
    }
}

}  // namespace
}  // namespace vh::control
