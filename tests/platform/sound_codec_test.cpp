#include "platform/sound_codec.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

TEST(SoundReader, AFileThatCannotBeReadSaysWhich) {
    const test::TempDir dir;
    for (const auto& path : {dir / "missing.wav", dir.path()}) {
        SCOPED_TRACE(path.string());
        const SoundReader reader = SoundReader::open_path(path);
        EXPECT_EQ(reader.get(), nullptr);
        EXPECT_FALSE(reader.is_wav());
        EXPECT_EQ(reader.error(), "cannot read the sound file " + path.string());
        const auto decoded = decode_sound_file(path);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), reader.error());
    }
}

}  // namespace
}  // namespace vh::platform
