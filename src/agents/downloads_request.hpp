#pragma once
// Whether a request asks for the Downloads folder to be sorted: the one kind of goal that starts
// the organizer, which moves the user's files. It is read in whole words (text::words_of): a
// sorting verb ("organize", "organise", "sort", "tidy", "clean", "declutter", "arrange", or
// their -ing forms) together with the folder ("downloads", or "download" followed by "folder"
// or "directory"). A question about the job (opening with how, what, why, when, where, who or
// which) and a refusal ("don't", "do not", "never") do not ask for it. So "organize my
// downloads", "clean up downloads" and "sort my downloads folder" do; "compare python operating
// system designs", "open downloads" and "how do I sort my downloads" do not.

#include <string>
#include <string_view>
#include <vector>

namespace vh::agents {

bool asks_to_sort_downloads(const std::vector<std::string>& words);
bool asks_to_sort_downloads(std::string_view text);

}  // namespace vh::agents
