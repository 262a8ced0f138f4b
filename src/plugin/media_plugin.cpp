// MediaPlugin: acknowledges playback commands; it performs no system action.

#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"

namespace vh::plugin {
namespace {

class MediaPlugin final : public TablePlugin {
public:
    MediaPlugin()
        : TablePlugin("MediaPlugin",
                      {{"play_music", "play music", {"resume music", "play songs"}},
                       {"pause_music", "pause music", {"stop music", "pause songs"}},
                       {"skip_track", "skip track", {"next song", "skip song", "next track"}}}) {}

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "play_music") return acknowledge("Play");
        if (request.action_id == "pause_music") return acknowledge("Pause");
        if (request.action_id == "skip_track") return acknowledge("Skip");
        return unsupported(request);
    }

private:
    static ActionResponse acknowledge(std::string_view verb) {
        return ActionResponse::succeeded("Media playback control: " + std::string(verb));
    }
};

}  // namespace

SharedPlugin make_media_plugin() {
    return std::make_shared<MediaPlugin>();
}

}  // namespace vh::plugin
