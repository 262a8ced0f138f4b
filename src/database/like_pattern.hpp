#pragma once
// LIKE patterns for "contains" searches of user text.

#include <string>
#include <string_view>

namespace vh::database {

// "%" + text + "%", with '\', '%' and '_' in the text each escaped by '\'. Use it only as
// `... LIKE ?1 ESCAPE '\'`, so that the user's text matches literally.
std::string like_contains(std::string_view text);

}  // namespace vh::database
