#pragma once
// How requests are read when they might steer running work. A control phrase ("stop", "abort",
// "what are you doing") must be the whole request, so that a question or a command that only
// mentions such a word ("how do I abort a git rebase") never stops, pauses or cancels anything.
// Matching ignores case, punctuation (a spoken request has no "?") and the courtesy words
// "please" before and "now"/"please" after the phrase.

#include <string>
#include <string_view>

namespace vh::control {

// The request as control phrases are matched: lower case; the characters . , ! ? ; : " and
// quotes other than the apostrophe dropped; white space collapsed to single spaces; a leading
// "please" and trailing "now" and "please" dropped ("please stop everything now" gives "stop
// everything"). A request of courtesy words only keeps them.
std::string control_form(std::string_view text);

// Whether the request is a question: it ends with "?" (after trailing blanks), or its first
// word is one of what, how, why, when, where, who, is, are, can, could, do or does.
bool is_question(std::string_view text);

}  // namespace vh::control
