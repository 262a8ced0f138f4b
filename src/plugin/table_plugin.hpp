#pragma once
// The common part of the built-in plug-ins: a fixed name and command table, and acceptance of
// exactly the table's intent names (case-sensitive, byte for byte).

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin.hpp"

namespace vh::plugin {

class TablePlugin : public Plugin {
public:
    std::string name() const override { return name_; }
    std::vector<CommandDefinition> commands() const override { return commands_; }
    bool can_handle(const ActionRequest& request) const override;

protected:
    TablePlugin(std::string name, std::vector<CommandDefinition> commands);

    // F "Unsupported <name> action: <action_id>".
    ActionResponse unsupported(const ActionRequest& request) const;

private:
    std::string name_;
    std::vector<CommandDefinition> commands_;
};

// The value of the first of `keys` present in the request's arguments (even when empty).
std::optional<std::string> first_present_arg(const ActionRequest& request,
                                             std::initializer_list<std::string_view> keys);

}  // namespace vh::plugin
