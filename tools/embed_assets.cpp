// Build-time host program: writes the C++ source of the embedded page set.
//
//   embed_assets <frontend folder> <bridge.js> <output .cpp>
//
// Every file under the frontend folder goes in, except package.json, package-lock.json,
// vendor.json, node_modules/ and dotfiles; then every file named in vendor.json, read from
// node_modules/. Each is stored Brotli-compressed in a table sorted by path. A vendored file
// that is missing stops the build with a line that names it.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/mime_type.hpp"

namespace fs = std::filesystem;

namespace {

bool read_file(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

bool is_excluded(const fs::path& relative) {
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty()) continue;
        if (name[0] == '.' || name == "node_modules") return true;
    }
    const std::string file = relative.filename().string();
    return file == "package.json" || file == "package-lock.json" || file == "vendor.json";
}

std::string compress(const std::string& raw) {
    std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
    if (size == 0) size = raw.size() + 1024;
    std::string out(size, '\0');
    const bool done = BrotliEncoderCompress(
        BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
        reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
        reinterpret_cast<std::uint8_t*>(out.data()));
    if (!done) return {};
    out.resize(size);
    return out;
}

void write_bytes(std::ostream& out, const std::string& name, const std::string& bytes) {
    out << "alignas(16) const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n   ";
        out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    // An empty file still needs one element; its size stays 0.
    if (bytes.empty()) out << " 0";
    out << "\n};\n";
}

// A C++ string literal for a path (paths hold only printable ASCII; others are escaped).
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int fail(const std::string& line) {
    std::cerr << "embed_assets: " << line << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: embed_assets <frontend folder> <bridge.js> <output.cpp>");
    const fs::path frontend = argv[1];
    const fs::path bridge = argv[2];
    const fs::path output = argv[3];

    std::map<std::string, fs::path> files;  // "/path" -> source file
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(frontend, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), frontend);
        if (is_excluded(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        files["/" + relative.generic_string()] = it->path();
    }
    if (error) return fail("cannot list " + frontend.string() + ": " + error.message());

    std::string vendor_text;
    if (!read_file(frontend / "vendor.json", vendor_text)) {
        return fail("cannot read " + (frontend / "vendor.json").string());
    }
    const auto vendor = nlohmann::json::parse(vendor_text, nullptr, false);
    if (!vendor.is_object()) return fail("vendor.json is not a JSON object");
    for (const auto& [path, source] : vendor.items()) {
        if (!source.is_string()) return fail("vendor.json: " + path + " is not a file name");
        const fs::path file = frontend / "node_modules" / source.get<std::string>();
        if (!fs::is_regular_file(file)) {
            return fail("vendored file " + file.string() + " (for " + path +
                        ") is missing; run scripts/install-deps");
        }
        files[path] = file;
    }

    std::ostringstream out;
    out << "// Written by tools/embed_assets.cpp at build time; do not edit.\n"
           "#include \"shell/embedded_asset.hpp\"\n\n"
           "namespace vh::shell {\nnamespace {\n\n";
    std::vector<std::string> rows;
    std::size_t index = 0;
    for (const auto& [path, file] : files) {
        std::string raw;
        if (!read_file(file, raw)) return fail("cannot read " + file.string());
        const std::string packed = compress(raw);
        if (packed.empty() && !raw.empty()) return fail("cannot compress " + file.string());
        const std::string name = "kAsset" + std::to_string(index++);
        write_bytes(out, name, packed);
        rows.push_back("    {" + literal(path) + ", " +
                       literal(std::string(vh::shell::mime_type_for(path))) + ", " + name + ", " +
                       std::to_string(packed.size()) + ", " + std::to_string(raw.size()) + "},");
    }
    std::string bridge_text;
    if (!read_file(bridge, bridge_text)) return fail("cannot read " + bridge.string());
    write_bytes(out, "kBridge", bridge_text);

    out << "\nconst EmbeddedAsset kAssets[] = {\n";
    for (const auto& row : rows) out << row << '\n';
    out << "};\n\n}  // namespace\n\n"
           "std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }\n\n"
           "std::string_view bridge_script_source() {\n"
           "    return {reinterpret_cast<const char*>(kBridge), "
        << bridge_text.size() << "};\n}\n\n}  // namespace vh::shell\n";

    // Written only when changed, so an unchanged page set rebuilds nothing.
    std::string previous;
    if (read_file(output, previous) && previous == out.str()) return 0;
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) return fail("cannot write " + output.string());
    return 0;
}
