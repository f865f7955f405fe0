// Build-time generator: compresses every file of the built front end with
// brotli into one blob (pulled into the executable with .incbin, which
// assembles in well under a second where a byte-array source would take
// minutes to compile) and writes the index that names each file.
//
//   embed-assets <dist-folder> <icon.png> <output-folder>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_if_changed(const fs::path& path, const std::string& content) {
    if (fs::exists(path) && read_file(path) == content) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string mime_for(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".html" || ext == ".htm") return "text/html";
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".css") return "text/css";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".webp") return "image/webp";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".json" || ext == ".map") return "application/json";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".woff") return "font/woff";
    if (ext == ".ttf") return "font/ttf";
    if (ext == ".txt") return "text/plain";
    if (ext == ".wasm") return "application/wasm";
    return "application/octet-stream";
}

std::string compress(const std::string& raw) {
    std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
    if (size == 0) size = raw.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

std::string sha256_base64(const std::string& raw) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), digest);
    unsigned char encoded[64];
    int n = EVP_EncodeBlock(encoded, digest, sizeof digest);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(n));
}

std::string cpp_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c < 0x20 || c >= 0x7f) { char buf[8]; std::snprintf(buf, sizeof buf, "\\%03o", c); out += buf; }
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: embed-assets <dist-folder> <icon.png> <output-folder>\n";
        return 2;
    }
    try {
        const fs::path dist = argv[1];
        const fs::path icon = argv[2];
        const fs::path out_dir = argv[3];
        fs::create_directories(out_dir);

        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(dist))
            if (entry.is_regular_file() && entry.path().filename() != ".stamp") files.push_back(entry.path());
        std::sort(files.begin(), files.end());

        std::string blob;
        std::ostringstream table, hashes;
        for (const auto& file : files) {
            const std::string raw = read_file(file);
            const std::string packed = compress(raw);
            const std::string path = "/" + fs::relative(file, dist).generic_string();
            const std::string mime = mime_for(file);
            table << "    {" << cpp_string(path) << ", " << cpp_string(mime) << ", " << blob.size() << "u, "
                  << packed.size() << "u, " << raw.size() << "u},\n";
            blob += packed;
            if (mime == "text/javascript") hashes << "    \"'sha256-" << sha256_base64(raw) << "'\",\n";
        }
        const std::string icon_bytes = read_file(icon);
        const std::size_t icon_offset = blob.size();
        blob += icon_bytes;

        write_if_changed(out_dir / "embedded_assets.bin", blob);

        std::ostringstream asm_src;
        asm_src << "    .section .rodata\n"
                << "    .global vantrel_assets_blob\n"
                << "    .balign 16\n"
                << "vantrel_assets_blob:\n"
                << "    .incbin " << cpp_string((out_dir / "embedded_assets.bin").string()) << "\n"
                << "    .global vantrel_assets_blob_end\n"
                << "vantrel_assets_blob_end:\n"
                << "    .byte 0\n"
                << "    .section .note.GNU-stack,\"\",@progbits\n";
        write_if_changed(out_dir / "embedded_assets.S", asm_src.str());

        std::ostringstream cpp;
        cpp << "// Generated by embed-assets. Do not edit.\n"
            << "#include \"assets/embedded_assets.hpp\"\n\n"
            << "extern \"C\" const unsigned char vantrel_assets_blob[];\n"
            << "extern \"C\" const unsigned char vantrel_assets_blob_end[];\n\n"
            << "namespace vantrel::assets {\nnamespace {\n"
            << "constexpr EmbeddedAsset kAssets[] = {\n" << table.str()
            << (files.empty() ? "    {\"\", \"\", 0u, 0u, 0u},\n" : "") << "};\n"
            << "constexpr std::string_view kScriptHashes[] = {\n" << hashes.str() << "    \"\",\n};\n"
            << "constexpr std::size_t kIconOffset = " << icon_offset << "u;\n"
            << "constexpr std::size_t kIconSize = " << icon_bytes.size() << "u;\n"
            << "}  // namespace\n\n"
            << "std::span<const EmbeddedAsset> embedded_assets() { return {kAssets, "
            << (files.empty() ? "0u" : "std::size(kAssets)") << "}; }\n"
            << "std::string_view embedded_blob() {\n"
            << "    return {reinterpret_cast<const char*>(vantrel_assets_blob), kIconOffset};\n}\n"
            << "std::span<const std::string_view> script_hashes() { return {kScriptHashes, std::size(kScriptHashes) - 1}; }\n"
            << "std::span<const unsigned char> default_window_icon_png() {\n"
            << "    return {vantrel_assets_blob + kIconOffset, kIconSize};\n}\n"
            << "}  // namespace vantrel::assets\n";
        write_if_changed(out_dir / "embedded_assets.cpp", cpp.str());
    } catch (const std::exception& e) {
        std::cerr << "embed-assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
