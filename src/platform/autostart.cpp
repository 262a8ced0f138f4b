#include "platform/autostart.hpp"

#include "platform/linux/xdg_autostart.hpp"

namespace vh::platform {

Result<std::unique_ptr<AutoStart>> make_autostart(std::string_view app_name,
                                                  std::string_view exe_path, const Env& env) {
    auto folder = xdg_autostart_folder(env);
    if (!folder) return err(folder.error());
    return std::unique_ptr<AutoStart>(
        std::make_unique<XdgAutoStart>(std::string(app_name), std::string(exe_path), *folder));
}

}  // namespace vh::platform
