// The settings page's save: its argument read as the headless driver reads a request's JSON,
// written through save_settings to a scratch store and read back as the page would read it.
#include "core/json_bounded.hpp"
#include "fuzz_support.hpp"
#include "settings.hpp"
#include "shell/headless/protocol.hpp"

using namespace vh;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_console();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Guarded<database::Database> store(fuzz::open_scratch_store());
    const auto value =
        parse_json_bounded(fuzz::as_text(data, size), shell::headless::kMaxRequestDepth);
    if (!value) return 0;
    (void)settings::save_settings(*value, store);
    (void)settings::load_settings(store);
    return 0;
}
