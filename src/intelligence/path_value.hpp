#pragma once
// Command values that name a file, a folder or an address rather than an application: "open
// ./report.pdf", "open ~/notes", "open my-file.txt", "open file:///etc/passwd". Such a value is
// taken whole as typed (never cut down to an application word found inside it), and a relative
// path is resolved against the user's home folder, since the assistant's own working folder means
// nothing to the user.

#include <string>
#include <string_view>

namespace vh::intelligence {

// The value is an address with a scheme ("file:", "x://"), a path (it begins with "/", "~" or
// ".", or holds "/"), or one word shaped like a file name ("my-file.txt": a name, a dot and a
// short extension that is neither a program's ".exe" nor a common web ending such as ".com").
bool names_a_path_or_address(std::string_view value);

// An address as given; "~" and "~/..." under the home folder; a relative path joined to the home
// folder; every path lexically normalised ("a/../b" is "b"). Without a home folder a relative
// path stays as typed.
std::string resolve_path_value(std::string_view value, std::string_view home_folder);

}  // namespace vh::intelligence
