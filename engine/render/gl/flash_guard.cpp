/*
 * Holds back sudden brightness changes by showing a blend of the new frame and the last shown one.
 * The frame is drawn into an off-screen target, shrunk on the GPU to the luminance of its four
 * quarters and read back; FlashLimiter turns those into a weight, and the blend goes to a history
 * texture and from there to the screen. build() must succeed first; then each frame calls
 * bindTarget(), draws, and calls present(). Two history textures swap roles each frame, and
 * linearHistory_ tells both the allocation and the shaders whether they hold linear or sRGB
 * values.
 */
#include "engine/render/gl/flash_guard.hpp"

#include <array>
#include <cstring>
#include <string>

#include "engine/render/gl/shaders.hpp"

namespace engine::gl {

namespace {

// The frame is measured in a grid of kCells × kCells cells of kSamples ×
// kSamples points each (128 × 128 points in all: plenty for the large areas
// a flash is about), then the grid is summed into its four quarters.
constexpr int kCells = 16;
constexpr int kSamples = 8;

// Relative luminance is taken in linear light; a mean of sRGB values would
// count a half-black, half-white screen as far darker than it looks.
const char* kColour = R"(
precision highp float;
vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
float luminanceOf(vec3 srgb) { return dot(toLinear(srgb), vec3(0.2126, 0.7152, 0.0722)); }
// 16 bits in two 8-bit channels, so the small steps the limit works in survive the read-back.
vec4 pack16(float v) {
    float n = floor(clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
    float hi = floor(n / 256.0);
    return vec4(hi / 255.0, (n - hi * 256.0) / 255.0, 0.0, 1.0);
}
float unpack16(vec4 p) { return (floor(p.r * 255.0 + 0.5) * 256.0 + floor(p.g * 255.0 + 0.5)) / 65535.0; }
)";

// One fragment is one cell. Sample points sit at the centres of an even grid in 0..1 coordinates,
// so the frame's size does not matter: the first is at 0.5 / 8 / 16, about 0.004, and the last at
// about 0.996. Each sample is made linear before it is summed.
const char* kLuminance = R"(
uniform sampler2D uFrame;
out vec4 outColor;
void main() {
    vec2 cell = floor(gl_FragCoord.xy);
    float sum = 0.0;
    for (int y = 0; y < SAMPLES; ++y)
        for (int x = 0; x < SAMPLES; ++x)
            sum += luminanceOf(texture(uFrame, (cell + (vec2(x, y) + 0.5) / float(SAMPLES)) / float(CELLS)).rgb);
    outColor = pack16(sum / float(SAMPLES * SAMPLES));
}
)";

// Drawn into 2 × 2 pixels, so `first` is 0 or 8 on each axis and each pixel averages 64 cells.
// kCells must stay even, or the last row and column would be left out. texelFetch reads exact
// texels; filtering would blend the high and low bytes separately and spoil the packed number.
const char* kQuarters = R"(
uniform sampler2D uCells;
out vec4 outColor;
void main() {
    ivec2 first = ivec2(gl_FragCoord.xy) * (CELLS / 2);
    float sum = 0.0;
    for (int y = 0; y < CELLS / 2; ++y)
        for (int x = 0; x < CELLS / 2; ++x) sum += unpack16(texelFetch(uCells, first + ivec2(x, y), 0));
    outColor = pack16(sum / float(CELLS * CELLS / 4));
}
)";

// Blended in linear light, so the shown luminance is the same blend of the two frames'.
const char* kBlend = R"(
in vec2 vUv;
uniform sampler2D uFrame;
uniform sampler2D uHistory;
uniform float uWeight;
uniform int uLinear;
out vec4 outColor;
void main() {
    vec3 next = toLinear(texture(uFrame, vUv).rgb);
    vec3 last = texture(uHistory, vUv).rgb;
    if (uLinear == 0) last = toLinear(last);
    vec3 shown = mix(last, next, uWeight);
    outColor = vec4(uLinear == 1 ? shown : toSrgb(shown), 1.0);
}
)";

// Linear history has to be encoded for the screen; the 10-bit history already holds sRGB values
// and is copied as it is.
const char* kShow = R"(
in vec2 vUv;
uniform sampler2D uHistory;
uniform int uLinear;
out vec4 outColor;
void main() {
    vec3 c = texture(uHistory, vUv).rgb;
    outColor = vec4(uLinear == 1 ? toSrgb(c) : c, 1.0);
}
)";

// Goes ahead of the shader sources, so the grid size in GLSL follows the C++ constants.
std::string defines() {
    return "#define CELLS " + std::to_string(kCells) + "\n#define SAMPLES " + std::to_string(kSamples) + "\n";
}

// Compares whole names, so a longer extension name that merely starts with this one does not
// match.
bool hasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (e && std::strcmp(reinterpret_cast<const char*>(e), name) == 0) return true;
    }
    return false;
}

}  // namespace

// Needs a current GL context, as the destructor does. Nothing here gives this vertex array any
// buffers; the passes just draw three vertices.
FlashGuard::FlashGuard() { glGenVertexArrays(1, &vao_); }

FlashGuard::~FlashGuard() {
    for (Target* t : {&frame_, &history_[0], &history_[1], &cells_, &corners_}) release(*t);
    // GL ignores the name 0 here, so a program that failed to link needs no check.
    for (GLuint p : {luminance_, quarters_, blend_, show_}) glDeleteProgram(p);
    glDeleteVertexArrays(1, &vao_);
}

GlResult FlashGuard::build() {
    std::string error;
    const std::string common = defines() + kColour;
    luminance_ = linkProgram(kFullScreenVertex, common + kLuminance, "flash guard's luminance", error);
    if (!luminance_) return GlResult::failed(error);
    quarters_ = linkProgram(kFullScreenVertex, common + kQuarters, "flash guard's quarters", error);
    if (!quarters_) return GlResult::failed(error);
    blend_ = linkProgram(kFullScreenVertex, common + kBlend, "flash guard's blend", error);
    if (!blend_) return GlResult::failed(error);
    show_ = linkProgram(kFullScreenVertex, common + kShow, "flash guard's output", error);
    if (!show_) return GlResult::failed(error);
    luminanceFrame_ = glGetUniformLocation(luminance_, "uFrame");
    quartersCells_ = glGetUniformLocation(quarters_, "uCells");
    blendFrame_ = glGetUniformLocation(blend_, "uFrame");
    blendHistory_ = glGetUniformLocation(blend_, "uHistory");
    blendWeight_ = glGetUniformLocation(blend_, "uWeight");
    blendLinear_ = glGetUniformLocation(blend_, "uLinear");
    showHistory_ = glGetUniformLocation(show_, "uHistory");
    showLinear_ = glGetUniformLocation(show_, "uLinear");
    // Only a first answer: bindTarget() tries a real half-float target and may turn this off,
    // after which later sizes use the 10-bit format too.
    linearHistory_ = hasExtension("GL_EXT_color_buffer_float") || hasExtension("GL_EXT_color_buffer_half_float");
    // These two have fixed sizes, so they are made once here; the frame and history targets wait
    // for bindTarget() to learn the screen's size.
    make(cells_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kCells, kCells);
    make(corners_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2);
    // glGetError also returns an error left pending by earlier GL calls, so build() has to start
    // with none.
    if (glGetError() != GL_NO_ERROR) return GlResult::failed("the GL context refuses the flash guard's set-up");
    return {};
}

// Allocates new storage under the same GL names when the target already exists, so it also serves
// as a resize. It leaves the target's framebuffer bound, which the completeness check in
// bindTarget() relies on.
void FlashGuard::make(Target& t, GLint internalFormat, GLenum format, GLenum type, int width, int height) {
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.texture);
    }
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    // GL's default minifying filter expects mipmaps; without this the single-level texture would
    // be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // Starts black rather than whatever the memory held: a blend reads it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void FlashGuard::release(Target& t) {
    glDeleteTextures(1, &t.texture);
    glDeleteFramebuffers(1, &t.fbo);
    t = {};
}

// Returns with the frame target bound and the viewport set, ready for drawing. Targets are
// rebuilt, and so cleared, only when the size changes; on other frames the target still holds the
// previous picture until the caller clears or covers it.
GLuint FlashGuard::bindTarget(int width, int height) {
    if (width != width_ || height != height_) {
        make(frame_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height);
        if (linearHistory_) {
            make(history_[0], GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, width, height);
            // Named by the driver, yet not drawable into at this size: 10-bit sRGB it is.
            linearHistory_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // Both textures must share one format, since the blend reads one and writes the other
        // under a single uLinear setting.
        for (Target& h : history_) {
            if (linearHistory_) {
                make(h, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, width, height);
            } else {
                // Holds sRGB-encoded values, because linear ones would leave too few of the 1024
                // levels for dark tones.
                make(h, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, width, height);
            }
        }
        width_ = width;
        height_ = height;
        // What was shown at another size is gone; this frame starts afresh.
        limiter_.reset();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, width, height);
    return frame_.fbo;
}

// Leaves vao_ bound; the draws in present() depend on that.
FlashLimiter::Quarters FlashGuard::measure(RenderStats& stats) {
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, cells_.fbo);
    glViewport(0, 0, kCells, kCells);
    glUseProgram(luminance_);
    glBindTexture(GL_TEXTURE_2D, frame_.texture);
    glUniform1i(luminanceFrame_, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBindFramebuffer(GL_FRAMEBUFFER, corners_.fbo);
    glViewport(0, 0, 2, 2);
    glUseProgram(quarters_);
    glBindTexture(GL_TEXTURE_2D, cells_.texture);
    glUniform1i(quartersCells_, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 2;
    stats.triangles += 2;

    // Sixteen bytes: the wait is for this frame's drawing, which the screen waits for anyway.
    std::array<unsigned char, 16> px{};
    // Reads from corners_, still bound from the second pass.
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    FlashLimiter::Quarters q{};
    // Undoes pack16: 0.5 is stored as 32768, bytes 128 and 0, and returns as about 0.50001. At 60
    // frames a second the limiter allows steps of 0.005, barely more than one 8-bit level.
    for (size_t i = 0; i < q.size(); ++i)
        q[i] = static_cast<float>(px[i * 4] * 256 + px[i * 4 + 1]) / 65535.0f;
    return q;
}

void FlashGuard::present(double realtime, RenderStats& stats) {
    const FlashLimiter::Quarters next = measure(stats);
    // The first call has no earlier time and passes 0, which does no harm as the limiter gives a
    // first frame full weight. Later, at 60 frames a second, an even jump from 0.1 to 0.6 gets
    // weight 0.005 / 0.5 = 0.01.
    weight_ = limiter_.weigh(next, lastTime_ ? realtime - *lastTime_ : 0.0);
    lastTime_ = realtime;

    // `last` is taken before the index flips, so with current_ at 0 the pass reads texture 0 and
    // writes texture 1. Reading the texture being drawn into is undefined in GL. Afterwards
    // current_ names the picture just shown.
    const Target& last = history_[current_];
    current_ = 1 - current_;
    const Target& shown = history_[current_];
    glBindFramebuffer(GL_FRAMEBUFFER, shown.fbo);
    glViewport(0, 0, width_, height_);
    glUseProgram(blend_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame_.texture);
    glUniform1i(blendFrame_, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, last.texture);
    glUniform1i(blendHistory_, 1);
    glUniform1f(blendWeight_, weight_);
    glUniform1i(blendLinear_, linearHistory_ ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // The blend went to a texture first because the next frame has to read it back at the
    // history's precision; this pass only copies it to the default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glUseProgram(show_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown.texture);
    glUniform1i(showHistory_, 0);
    glUniform1i(showLinear_, linearHistory_ ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    stats.drawCalls += 2;
    stats.triangles += 2;
}

}  // namespace engine::gl
