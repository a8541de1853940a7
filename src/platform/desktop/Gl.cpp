/*
 * Wraps raw OpenGL objects so that drawing code can build, use and free them without tracking GL
 * names itself. Programs are compiled and linked, then asked for uniform locations by name;
 * targets are sized with Ensure, drawn into after BindDraw and made readable by Resolve, in that
 * order. GL errors arrive two ways, by polling and through the driver's debug callback, and both
 * feed one counter and the log. Nearly everything here needs a current GL context.
 */
#include "platform/desktop/Gl.h"

#include <algorithm>
#include <vector>

#include "platform/Log.h"

namespace engine::gl {

namespace {
int g_errorCount = 0;

#ifndef NDEBUG
const char* ErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "GL error";
    }
}
#endif

// The driver calls this, hence GLAPIENTRY. Notifications are dropped, as are low-severity messages
// that are not errors; only the error type raises the counter.
void GLAPIENTRY DebugMessage(GLenum /*source*/, GLenum type, GLuint id, GLenum severity, GLsizei length,
                             const GLchar* message, const void* /*user*/) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    std::string_view text(message, length > 0 ? static_cast<size_t>(length) : std::char_traits<char>::length(message));
    if (type == GL_DEBUG_TYPE_ERROR) {
        ++g_errorCount;
        Log::Error("GL debug ({}): {}", id, text);
    } else if (severity == GL_DEBUG_SEVERITY_HIGH || severity == GL_DEBUG_SEVERITY_MEDIUM) {
        Log::Warning("GL debug ({}): {}", id, text);
    }
}
}  // namespace

#ifndef NDEBUG
void CheckErrors(const char* where) {
    // glGetError hands out one pending flag per call, so it is asked until none is left. The limit
    // keeps a context that never answers GL_NO_ERROR from hanging the loop.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        ++g_errorCount;
        Log::Error("GL error {} (0x{:04x}) at {}", ErrorName(e), e, where);
    }
}
#endif

int ErrorCount() { return g_errorCount; }

// Swaps rows from both ends towards the middle through one spare row. With height 5, rows 0 and 4
// and rows 1 and 3 change places and row 2 stays. The buffer must hold width * height * 4 bytes.
void FlipRows(std::vector<uint8_t>& rgba, int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + row * static_cast<size_t>(y);
        uint8_t* b = rgba.data() + row * static_cast<size_t>(height - 1 - y);
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

void InstallDebugOutput() {
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) return;
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (!(flags & GL_CONTEXT_FLAG_DEBUG_BIT)) return;
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous delivery runs the callback inside the GL call that caused it, on the same
    // thread, so the plain counter needs no lock.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(DebugMessage, nullptr);
}

Program::~Program() { Release(); }

void Program::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    locations_.clear();
}

namespace {
GLuint CompileStage(const char* name, GLenum stage, const char* source) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Log::Error("shader {} ({}): {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool Program::Build(const char* name, const char* vs, const char* fs) {
    // Both stages compile before either is checked, so one build logs the errors of both.
    GLuint v = CompileStage(name, GL_VERTEX_SHADER, vs);
    GLuint f = CompileStage(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The program keeps its attached shaders alive; these deletes take effect when it goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        Log::Error("shader {}: link: {}", name, log.data());
        glDeleteProgram(p);
        return false;
    }
    // The old program is given up only now, so a failed rebuild leaves the last working one in
    // use. Its cached locations go too, as the new link may number the uniforms differently.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    locations_.clear();
    return true;
}

GLint Program::Loc(const char* uniform) {
    auto it = locations_.find(std::string_view(uniform));
    if (it != locations_.end()) return it->second;
    GLint l = glGetUniformLocation(id_, uniform);
    // A -1 is cached as well, which saves asking again; glUniform calls ignore that location.
    locations_.emplace(uniform, l);
    return l;
}

bool RenderTarget::Ensure(int width, int height, int samples) {
    width = std::max(1, width);
    height = std::max(1, height);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Clamped before the comparison below: asking for 8 where the driver allows 4 becomes 4 and
    // matches the existing target, instead of rebuilding it on each call.
    samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
    if (drawFbo_ && width == width_ && height == height_ && samples == samples_) return true;
    Release();
    width_ = width;
    height_ = height;
    samples_ = samples;

    glGenTextures(1, &colorTex_);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    // Depth needs the same sample count as colour, or the framebuffer is incomplete.
    if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);

    glGenFramebuffers(1, &drawFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (samples > 1) {
        glGenRenderbuffers(1, &colorRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // With several samples the texture sits in a second framebuffer, which Resolve fills; with one
    // sample drawing goes straight into the texture.
    if (samples > 1) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Leaves framebuffer 0 bound, so a caller must bind its own target afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) Log::Error("off-screen target {}×{} with {} samples is incomplete", width, height, samples);
    CheckErrors("RenderTarget::Ensure");
    return complete;
}

void RenderTarget::Release() {
    if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    drawFbo_ = resolveFbo_ = colorRb_ = depthRb_ = colorTex_ = 0;
    width_ = height_ = samples_ = 0;
}

void RenderTarget::BindDraw() const {
    // New drawing makes the resolved texture stale; Resolve relies on this call to know it.
    resolved_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, width_, height_);
}

void RenderTarget::Resolve() const {
    if (samples_ <= 1 || resolved_) return;
    resolved_ = true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // A multisampled source must be copied at equal size. The scissor test, if enabled, clips this
    // copy too.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
