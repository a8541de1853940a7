// OpenGL helpers of the desktop backend: shader programs, off-screen targets, error checks.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

namespace engine::gl {

// In debug builds: logs every pending GL error with the place it was noticed (and counts them).
// Release builds: nothing.
#ifndef NDEBUG
void CheckErrors(const char* where);
#else
inline void CheckErrors(const char*) {}
#endif
// Number of GL errors noticed so far (debug builds; 0 in release builds).
int ErrorCount();
// Routes KHR_debug messages (errors and warnings) to the log when the context offers it.
void InstallDebugOutput();

// Turns an RGBA8 image upside down (GL reads bottom row first; files want the top row first).
void FlipRows(std::vector<uint8_t>& rgba, int width, int height);

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; logs the info log and returns false on failure.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    void Use() const { glUseProgram(id_); }
    // Deletes the program (needs the context; destructors after the context is gone must find none).
    void Release();
    GLuint id() const { return id_; }
    // Uniform location, cached (-1 when the uniform is unused).
    GLint Loc(const char* uniform);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations_;
};

// An off-screen colour + depth target. With samples > 1 it holds multisampled renderbuffers and
// Resolve() copies them into its single-sample texture (once after each drawing: a picture copied
// straight to the window from drawFramebuffer() needs no resolve of its own).
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget() { Release(); }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the target when the size or the samples change. False when incomplete.
    bool Ensure(int width, int height, int samples);
    void Release();
    // Binds the framebuffer that is drawn into.
    void BindDraw() const;
    // Makes the texture hold the last drawing (a no-op without multisampling, or when it already does).
    void Resolve() const;
    // The framebuffer drawn into; a blit from it to a single-sample framebuffer of the same size
    // resolves on the way.
    GLuint drawFramebuffer() const { return drawFbo_; }
    // The framebuffer that holds the resolved picture (read from it).
    GLuint resolvedFramebuffer() const { return samples_ > 1 ? resolveFbo_ : drawFbo_; }
    GLuint texture() const { return colorTex_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    GLuint drawFbo_ = 0, resolveFbo_ = 0;
    GLuint colorRb_ = 0, depthRb_ = 0, colorTex_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0;
    mutable bool resolved_ = true;  // the texture holds the last drawing
};

}  // namespace engine::gl
