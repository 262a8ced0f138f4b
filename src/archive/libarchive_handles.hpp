#pragma once
// Owners for libarchive's handles, and the text of its last error.

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>

namespace vh::archive {

struct ReadFree {
    void operator()(struct archive* handle) const { archive_read_free(handle); }
};
struct WriteFree {
    void operator()(struct archive* handle) const { archive_write_free(handle); }
};
struct EntryFree {
    void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};

using ReadHandle = std::unique_ptr<struct archive, ReadFree>;
using WriteHandle = std::unique_ptr<struct archive, WriteFree>;
using EntryHandle = std::unique_ptr<struct archive_entry, EntryFree>;

// libarchive's message for the handle's last failure.
inline std::string last_error(struct archive* handle) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? std::string(text) : std::string("unknown archive error");
}

}  // namespace vh::archive
