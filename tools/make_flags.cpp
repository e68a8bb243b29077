// Makes the country flags the leaderboard shows from Debian's public-domain
// ISO flag pictures (iso-flags-png-320x240): each <code>.png scaled down in
// linear light to 96×72, sharp on a phone's row of ranks and small to load.
// A code that set lacks is taken as it is from the older fallback folder
// (famfamfam-flag-png), so no country loses its flag.
//
//   grisk-make-flags SOURCE_DIR FALLBACK_DIR OUT_DIR
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kW = 96, kH = 72;

// A flag is named by its lower-case ISO code; the set's others (regions, the
// Olympic rings) begin with "_".
bool isCountry(const fs::path& file) {
    const std::string stem = file.stem().string();
    return file.extension() == ".png" && !stem.empty() && stem[0] != '_';
}

bool scaled(const fs::path& in, const fs::path& out) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(in.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "grisk-make-flags: cannot read %s: %s\n", in.c_str(), stbi_failure_reason());
        return false;
    }
    std::vector<unsigned char> small(static_cast<size_t>(kW) * kH * 4);
    const int ok = stbir_resize_uint8_srgb(pixels, w, h, 0, small.data(), kW, kH, 0, 4, 3, 0);
    stbi_image_free(pixels);
    if (!ok || !stbi_write_png(out.c_str(), kW, kH, 4, small.data(), kW * 4)) {
        std::fprintf(stderr, "grisk-make-flags: cannot make %s\n", out.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: grisk-make-flags SOURCE_DIR FALLBACK_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path source = argv[1], fallback = argv[2], out = argv[3];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(source)) {
        std::fprintf(stderr, "grisk-make-flags: no flags in %s (scripts/setup installs them)\n", source.c_str());
        return 1;
    }
    bool ok = true;
    int made = 0;
    for (const auto& entry : fs::directory_iterator(source))
        if (isCountry(entry.path())) {
            ok = scaled(entry.path(), out / entry.path().filename()) && ok;
            ++made;
        }
    if (fs::is_directory(fallback))
        for (const auto& entry : fs::directory_iterator(fallback))
            if (isCountry(entry.path()) && !fs::exists(out / entry.path().filename()))
                fs::copy_file(entry.path(), out / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (made == 0) {
        std::fprintf(stderr, "grisk-make-flags: no flag pictures in %s\n", source.c_str());
        return 1;
    }
    return ok ? 0 : 1;
}
