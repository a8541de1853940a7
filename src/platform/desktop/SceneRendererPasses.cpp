// The desktop 3D renderer's passes, in the order a frame draws them: shadow, the main pass's opaque
// items, sky, lines, transparent items and particles.
#include "platform/desktop/SceneRendererInternal.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/desktop/Shaders.h"

namespace engine::desktop {

namespace {

// The opaque pass flushes after about this many triangles (see OpaquePass).
constexpr int64_t kFlushTriangles = 12000;

// A line's camera-facing ribbon: two vertices at each point (its left and right edge), two triangles
// between neighbours, appended to `verts` and `indices`.
void AppendRibbon(const LineRenderer& lr, const std::vector<glm::vec3>& pts, glm::vec4 tint, glm::vec3 camPos,
                  std::vector<BasicVertex>& verts, std::vector<uint32_t>& indices) {
    float total = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    const uint32_t base = static_cast<uint32_t>(verts.size());
    float along = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
        glm::vec3 t = i == 0 ? pts[1] - pts[0]
                      : i + 1 == pts.size() ? pts[i] - pts[i - 1]
                                            : (pts[i + 1] - pts[i - 1]);
        if (glm::dot(t, t) < 1e-12f) t = glm::vec3(1, 0, 0);
        glm::vec3 toCam = camPos - pts[i];
        glm::vec3 side = glm::cross(glm::normalize(t), toCam);
        float sl = glm::length(side);
        side = sl > 1e-6f ? side / sl : glm::vec3(0, 1, 0);
        float u = total > 0.0f ? along / total : 0.0f;
        float w = glm::mix(lr.startWidth, lr.endWidth, u) * lr.widthMultiplier * 0.5f;
        BasicVertex left{pts[i] - side * w, {}, {0, u}}, right{pts[i] + side * w, {}, {1, u}};
        PackColor(left.color, glm::mix(lr.startColor, lr.endColor, u) * tint);
        std::memcpy(right.color, left.color, sizeof(left.color));
        verts.push_back(left);
        verts.push_back(right);
    }
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        const uint32_t l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        indices.insert(indices.end(), {l0, r0, r1, l0, r1, l1});
    }
}

// The points of a line as far as the eye can tell them apart: walking along it on screen, a point is
// kept once the line has gone a few pixels from the last one kept (and the ends always), so a far cable is
// a handful of segments, not dozens. A line reaching behind the camera keeps every point.
void ThinPoints(std::vector<glm::vec3>& pts, const glm::mat4& viewProj, glm::vec2 halfScreen) {
    constexpr float kPixelsPerSegment = 10.0f;  // a sagging cable's chords stay within a tenth of a pixel of it
    std::vector<glm::vec2> screen(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec4 c = viewProj * glm::vec4(pts[i], 1.0f);
        if (c.w <= 1e-3f) return;
        screen[i] = glm::vec2(c) / c.w * halfScreen;
    }
    size_t kept = 1, last = 0;
    float run = 0.0f;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        run += glm::length(screen[i] - screen[i - 1]);
        if (run < kPixelsPerSegment && glm::length(screen[i + 1] - screen[last]) < 2.0f * kPixelsPerSegment) continue;
        pts[kept++] = pts[i];
        last = i;
        run = 0.0f;
    }
    pts[kept++] = pts.back();
    pts.resize(kept);
}

// One particle's quad: facing the camera and turned by its rotation, or stretched along its streak.
void AppendBillboard(const Billboard& p, BillboardShape shape, glm::vec3 camPos, glm::vec3 camRight, glm::vec3 camUp,
                     std::vector<BasicVertex>& out) {
    glm::vec3 a, b, c, d;
    float h = p.size * 0.5f;
    if (shape == BillboardShape::Streak && glm::dot(p.stretch, p.stretch) > 1e-10f) {
        glm::vec3 axis = p.stretch * 0.5f;
        glm::vec3 side = glm::cross(glm::normalize(p.stretch), camPos - p.position);
        float sl = glm::length(side);
        side = (sl > 1e-6f ? side / sl : camRight) * h;
        a = p.position - axis - side;
        b = p.position - axis + side;
        c = p.position + axis + side;
        d = p.position + axis - side;
    } else {
        float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
        glm::vec3 r = (camRight * cs + camUp * sn) * h, u = (camUp * cs - camRight * sn) * h;
        a = p.position - r - u;
        b = p.position + r - u;
        c = p.position + r + u;
        d = p.position - r + u;
    }
    BasicVertex va{a, {}, {0, 0}}, vb{b, {}, {1, 0}}, vc{c, {}, {1, 1}}, vd{d, {}, {0, 1}};
    PackColor(va.color, p.color);
    std::memcpy(vb.color, va.color, 4);
    std::memcpy(vc.color, va.color, 4);
    std::memcpy(vd.color, va.color, 4);
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Passes

void SceneRenderer::Impl::ShadowPass(const Frame& f) {
    if (!f.shadows) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only the faces turned to the sun cast (half the triangles to fill). The light's view has no
    // mirror, so front faces wind counter-clockwise there.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    shadow.Use();
    glUniformMatrix4fv(shadow.Loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
    timer.Switch(PassGroup::Shadow);
    for (const Batch& b : casterBatches) {
        if (b.first->material->doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        SetupInstanceAttributes(*b.first->gpu, b.instanceOffset);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.first->indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(b.first->indexStart) * 4),
                                static_cast<GLsizei>(b.instanceCount));
        ++RenderStats::shadowDrawCalls;
        if (timings) timings->triangles[static_cast<int>(PassGroup::Shadow)] += b.first->indexCount / 3 * b.instanceCount;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    gl::CheckErrors("shadow pass");
}

// The camera and the fog, shared by the lit, sky and basic programs.
void SceneRenderer::Impl::SetCommonUniforms(gl::Program& p, const Frame& f) {
    glUniform3fv(p.Loc("uCamPos"), 1, glm::value_ptr(f.view.position));
    glUniform1i(p.Loc("uFogMode"), f.fogMode);
    glUniform3fv(p.Loc("uFogParams"), 1, glm::value_ptr(f.fogParams));
    glUniform3fv(p.Loc("uFogColor"), 1, glm::value_ptr(f.fogColor));
}

// The lit variant with these features, built (and its texture units set) the first time it is asked for;
// nullptr, after logging why, when the driver refuses it.
gl::Program* SceneRenderer::Impl::LitVariant(uint32_t features) {
    std::unique_ptr<gl::Program>& slot = lit[features];
    if (slot) return slot->id() ? slot.get() : nullptr;
    std::string defines = "#version 330 core\n";
    std::string name = "lit";
    for (uint32_t bit = 0; bit < kLitFeatureCount; ++bit) {
        if (!(features & (1u << bit))) continue;
        defines += fmt::format("#define {}\n", kLitFeatureNames[bit]);
        name += fmt::format(" {}", kLitFeatureNames[bit]);
    }
    slot = std::make_unique<gl::Program>();
    if (!slot->Build(name.c_str(), (defines + shaders::kLitVertex).c_str(), (defines + shaders::kLitFragment).c_str()))
        return nullptr;
    slot->Use();
    glUniform1i(slot->Loc("uTex"), 0);
    glUniform1i(slot->Loc("uShadowMap"), 1);
    static const char* const kReflNames[4] = {"uRefl0", "uRefl1", "uRefl2", "uRefl3"};
    for (int i = 0; i < 4; ++i) glUniform1i(slot->Loc(kReflNames[i]), 2 + i);
    litFrame[features] = 0;
    return slot.get();
}

// A lit variant's camera, fog, sun, lights and shadow box for the frame (a uniform a variant leaves out
// has no location, and setting it does nothing).
void SceneRenderer::Impl::SetLitFrameUniforms(gl::Program& p, const Frame& f) {
    SetCommonUniforms(p, f);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform1f(p.Loc("uTime"), static_cast<float>(std::fmod(f.time, 10000.0)));
    glUniform3fv(p.Loc("uSunDir"), 1, glm::value_ptr(f.sunDir));
    glUniform3fv(p.Loc("uSunColor"), 1, glm::value_ptr(f.sunColor));
    glUniform3fv(p.Loc("uSkyAmbient"), 1, glm::value_ptr(f.ambient));
    glm::vec3 ground = f.ambient * glm::vec3(0.55f, 0.50f, 0.45f);
    glUniform3fv(p.Loc("uGroundAmbient"), 1, glm::value_ptr(ground));
    glUniform3fv(p.Loc("uHorizon"), 1, glm::value_ptr(f.horizon));
    if (f.shadows) {
        glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        glm::mat4 shadowMatrix = bias * f.lightViewProj;
        glUniformMatrix4fv(p.Loc("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(p.Loc("uShadowTexel"), 2.0f * f.shadowRadius / static_cast<float>(shadowSize));
        glUniform1f(p.Loc("uShadowMapTexel"), 1.0f / static_cast<float>(shadowSize));
        glUniform1f(p.Loc("uShadowStrength"), f.sun ? std::clamp(f.sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
        glUniform1f(p.Loc("uShadowDistance"), f.shadowFar);
    }
    glUniform1i(p.Loc("uLightCount"), static_cast<int>(f.lights.size()));
    static const char* const kLightPos[kMaxLights] = {"uLightPos[0]", "uLightPos[1]", "uLightPos[2]", "uLightPos[3]",
                                                      "uLightPos[4]", "uLightPos[5]", "uLightPos[6]", "uLightPos[7]"};
    static const char* const kLightColor[kMaxLights] = {"uLightColor[0]", "uLightColor[1]", "uLightColor[2]",
                                                        "uLightColor[3]", "uLightColor[4]", "uLightColor[5]",
                                                        "uLightColor[6]", "uLightColor[7]"};
    static const char* const kLightSpot[kMaxLights] = {"uLightSpot[0]", "uLightSpot[1]", "uLightSpot[2]", "uLightSpot[3]",
                                                       "uLightSpot[4]", "uLightSpot[5]", "uLightSpot[6]", "uLightSpot[7]"};
    for (size_t i = 0; i < f.lights.size(); ++i) {
        glUniform4fv(p.Loc(kLightPos[i]), 1, glm::value_ptr(f.lights[i].pos));
        glUniform4fv(p.Loc(kLightColor[i]), 1, glm::value_ptr(f.lights[i].color));
        glUniform4fv(p.Loc(kLightSpot[i]), 1, glm::value_ptr(f.lights[i].spot));
    }
}

// What a draw item needs of the lit program this frame.
uint32_t SceneRenderer::Impl::LitFeaturesOf(const DrawItem& item, bool textured) const {
    const Material& m = *item.material;
    const Frame& f = *frameInDraw;
    uint32_t features = textured ? kLitTextured : 0u;
    if (item.water) features |= kLitWater;
    if (m.unlit) return features | kLitUnlit;  // colour, texture and emission only (the waves still move)
    if (item.water) {
        if (reflection[0]) features |= kLitReflect;
    } else if (item.gpu->flat) {
        features |= kLitFlatNormals;
    }
    if (f.shadows && item.receiveShadows) features |= kLitShadowed;
    if (!f.lights.empty()) features |= kLitLights;
    return features;
}

// The item's lit variant in use, with the frame's uniforms; a variant the driver refuses falls back to
// the plainest one (the draw loses a feature rather than vanishing).
void SceneRenderer::Impl::UseLit(const DrawItem& item, bool textured) {
    const uint32_t features = LitFeaturesOf(item, textured);
    gl::Program* p = LitVariant(features);
    uint32_t used = features;
    if (!p) {
        used = 0;
        p = LitVariant(0);
    }
    if (p == litInUse) return;
    p->Use();
    litInUse = p;
    boundMaterial = nullptr;
    if (litFrame[used] != frame) {
        SetLitFrameUniforms(*p, *frameInDraw);
        litFrame[used] = frame;
    }
}

// Whether the sky of this frame can be left out: the last one drawn into the target showed no pixel, and
// the view looks the same way from the same height (moving sideways over the ground does not uncover the
// sky; turning or climbing may).
bool SceneRenderer::Impl::SkyStaysHidden(const Frame& f) {
    SkyState& sky = skies[f.targetFbo];
    if (sky.testing) {
        GLuint ready = 0;
        glGetQueryObjectuiv(sky.query, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (ready) {
            GLuint any = 1;
            glGetQueryObjectuiv(sky.query, GL_QUERY_RESULT, &any);
            sky.hidden = any == 0;
            sky.testing = false;
        }
    }
    const bool sameView = glm::dot(f.view.forward, sky.forward) > 0.99999f &&
                          std::abs(f.view.position.y - sky.height) <= 0.01f * std::max(1.0f, std::abs(sky.height));
    if (sky.hidden && !sky.testing && sameView && sky.skipped < kSkyRetest) {
        ++sky.skipped;
        return true;
    }
    return false;
}

// Back to the target, cleared as the camera asks; the lit program gets the frame's light and shadows.
void SceneRenderer::Impl::BeginMainPass(const Frame& f) {
    const RenderView& view = f.view;
    glBindFramebuffer(GL_FRAMEBUFFER, f.targetFbo);
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    skySkipped = false;
    switch (view.clear) {
        case ClearMode::Sky:
            skySkipped = SkyStaysHidden(f);
            if (skySkipped) {
                // Where nothing is drawn the horizon's colour shows (nothing should be: the sky did not show).
                const glm::vec3 c = glm::pow(glm::max(f.horizon, glm::vec3(0.0f)), glm::vec3(1.0f / 2.2f));
                glClearColor(c.x, c.y, c.z, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else {
                glClear(GL_DEPTH_BUFFER_BIT);
            }
            break;
        case ClearMode::SolidColor:
            glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, view.clearColor.w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case ClearMode::Nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // +Z forward: a front face winds clockwise on screen
    glDisable(GL_BLEND);

    // The shadow map and the probe's side views stay bound for the whole frame (units 1 … 5).
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, f.shadows ? shadowTex : 0);
    for (int i = 0; i < 4; ++i) {
        glActiveTexture(GL_TEXTURE2 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, reflection[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    frameInDraw = &f;
    litInUse = nullptr;
    boundMaterial = nullptr;
}

// The item's lit variant and its material uniforms; the colour, texture and sidedness only when the
// material (or the variant) changes.
void SceneRenderer::Impl::SetMaterial(const DrawItem& item) {
    const Material& m = *item.material;
    const GLuint tex = m.texture.empty() ? 0 : owner.Texture(m.texture);
    UseLit(item, tex != 0);
    if (boundMaterial == &m) return;
    boundMaterial = &m;
    gl::Program& p = *litInUse;
    glUniform3fv(p.Loc("uColorLinear"), 1, glm::value_ptr(ToLinear(glm::vec3(m.color))));
    glUniform1f(p.Loc("uAlpha"), m.color.w);
    glUniform3fv(p.Loc("uEmission"), 1, glm::value_ptr(ToLinear(m.emission)));
    glUniform1f(p.Loc("uWaveHeight"), item.water ? m.GetFloat("water", 0.0f) : 0.0f);
    glUniform4f(p.Loc("uTexST"), m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex);
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

void SceneRenderer::Impl::DrawLit(const DrawItem& item, uint32_t instanceOffset, uint32_t count) {
    timer.Switch(item.group);
    if (timings) timings->triangles[static_cast<int>(item.group)] += item.indexCount / 3 * count;
    SetupInstanceAttributes(*item.gpu, instanceOffset);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(item.indexStart) * 4),
                            static_cast<GLsizei>(count));
    ++RenderStats::drawCalls;
    RenderStats::instances += static_cast<int>(count);
    RenderStats::triangles += static_cast<int>(item.indexCount / 3 * count);
    RenderStats::vertices += static_cast<int>(item.gpu->vertexCount * count);
}

// Opaque meshes (the terrain among them), one instanced draw per batch.
void SceneRenderer::Impl::OpaquePass() {
    // Sent off in parts: a software renderer rasterizes only what was flushed, so its threads start on
    // the first part while the rest is still being set up on this one (one flush at the end would leave
    // them idle until then).
    int64_t sent = 0;
    for (const Batch& b : batches) {
        SetMaterial(*b.first);
        DrawLit(*b.first, b.instanceOffset, b.instanceCount);
        sent += static_cast<int64_t>(b.first->indexCount / 3) * b.instanceCount;
        if (sent >= kFlushTriangles) {
            glFlush();
            sent = 0;
        }
    }
    gl::CheckErrors("opaque pass");
}

// The sky, behind everything drawn so far (where the depth buffer is still clear).
void SceneRenderer::Impl::SkyPass(const Frame& f) {
    if (f.view.clear != ClearMode::Sky || skySkipped) return;
    SkyState& state = skies[f.targetFbo];
    const bool test = !state.testing;
    if (test) {
        if (!state.query) glGenQueries(1, &state.query);
        glBeginQuery(GL_ANY_SAMPLES_PASSED, state.query);
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    timer.Switch(PassGroup::Sky);
    sky.Use();
    SetCommonUniforms(sky, f);
    glm::mat4 inv = glm::inverse(f.viewProj);
    glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky.Loc("uTop"), 1, glm::value_ptr(ToLinear(RenderSettings::skyTopColor)));
    glUniform3fv(sky.Loc("uHorizon"), 1, glm::value_ptr(f.horizon));
    glUniform3fv(sky.Loc("uBottom"), 1, glm::value_ptr(ToLinear(RenderSettings::skyBottomColor)));
    glUniform3fv(sky.Loc("uSunDir"), 1, glm::value_ptr(f.sunDir));
    glUniform3fv(sky.Loc("uSunColor"), 1, glm::value_ptr(f.sunColor));
    glUniform1f(sky.Loc("uSkyFog"), RenderSettings::fog ? 1.0f - RenderSettings::FogFactor(f.view.farClip * 0.6f) : 0.0f);
    glUniform1f(sky.Loc("uSkyHaze"), std::clamp(RenderSettings::skyHaze, 0.0f, 1.0f));
    glUniform1f(sky.Loc("uStars"), std::clamp(RenderSettings::starVisibility, 0.0f, 1.0f));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++RenderStats::drawCalls;
    if (test) {
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        state.testing = true;
    }
    state.forward = f.view.forward;
    state.height = f.view.position.y;
    state.skipped = 0;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Line renderers (the cables): camera-facing ribbons, the lit ones in one draw, then the unlit ones, each
// thinned to the points the eye can tell apart. Leaves alpha blending on.
void SceneRenderer::Impl::LinePass(const Frame& f) {
    std::vector<LineRenderer*> lines(LineRenderer::All().begin(), LineRenderer::All().end());
    std::stable_sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    timer.Switch(PassGroup::Cables);
    ribbon.Use();
    SetCommonUniforms(ribbon, f);
    glUniformMatrix4fv(ribbon.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (int k = 0; k < 2; ++k) {
        ribbonVerts[k].clear();
        ribbonIndices[k].clear();
    }
    for (LineRenderer* lr : lines) {
        std::vector<glm::vec3> pts = lr->WorldPoints();
        if (lr->loop && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() < 2) continue;
        // Out of view: no ribbon (its box grown by the widest half width).
        Bounds box;
        for (const glm::vec3& p : pts) box.Encapsulate(p);
        const float half = std::max(std::abs(lr->startWidth), std::abs(lr->endWidth)) * std::abs(lr->widthMultiplier) * 0.5f;
        box.Encapsulate(box.min - glm::vec3(half));
        box.Encapsulate(box.max + glm::vec3(half));
        if (!f.frustum.Visible(box)) continue;
        ++RenderStats::lines;
        glm::vec4 tint = lr->material ? lr->material->color : glm::vec4(1.0f);
        bool unlit = !lr->material || lr->material->unlit;
        if (pts.size() > 3) ThinPoints(pts, f.viewProj, glm::vec2(f.width, f.height) * 0.5f);
        AppendRibbon(*lr, pts, tint, f.view.position, ribbonVerts[unlit], ribbonIndices[unlit]);
    }
    for (bool unlit : {false, true}) {
        const std::vector<BasicVertex>& verts = ribbonVerts[unlit];
        const std::vector<uint32_t>& indices = ribbonIndices[unlit];
        if (verts.empty()) continue;
        glm::vec3 tint = unlit ? glm::vec3(1.0f) : f.lineTint;
        glUniform3fv(ribbon.Loc("uTint"), 1, glm::value_ptr(tint));
        if (timings) timings->triangles[static_cast<int>(PassGroup::Cables)] += static_cast<int64_t>(indices.size() / 3);
        DrawBasicIndexed(verts, indices);
    }
    gl::CheckErrors("lines");
}

// Transparent objects and the water, back to front.
void SceneRenderer::Impl::TransparentPass() {
    if (transparent.empty()) return;
    litInUse = nullptr;  // the line pass used the ribbon program
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < transparent.size(); ++i) {
        const DrawItem& t = transparent[i];
        SetMaterial(t);
        // Water writes depth so that what is behind its far waves does not show through.
        glDepthMask(t.water ? GL_TRUE : GL_FALSE);
        DrawLit(t, transparentBase + static_cast<uint32_t>(i), 1);
    }
    glDepthMask(GL_TRUE);
    gl::CheckErrors("transparent pass");
}

// Particle billboards, one draw per batch.
void SceneRenderer::Impl::ParticlePass(const Frame& f, const std::vector<BillboardBatch>& billboards) {
    if (billboards.empty()) return;
    const RenderView& view = f.view;
    timer.Switch(PassGroup::Particles);
    basic.Use();
    SetCommonUniforms(basic, f);
    glUniformMatrix4fv(basic.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
    glUniform1i(basic.Loc("uTex"), 0);
    glUniform1i(basic.Loc("uHasTex"), 0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glm::vec3 camRight = glm::vec3(glm::inverse(view.view)[0]);
    glm::vec3 camUp = glm::vec3(glm::inverse(view.view)[1]);
    std::vector<BasicVertex> verts;
    for (const BillboardBatch& batch : billboards) {
        if (batch.items.empty()) continue;
        verts.clear();
        verts.reserve(batch.items.size() * 6);
        for (const Billboard& p : batch.items) AppendBillboard(p, batch.shape, view.position, camRight, camUp, verts);
        RenderStats::particles += static_cast<int>(batch.items.size());
        int shape = batch.shape == BillboardShape::SoftDisc ? 1
                    : batch.shape == BillboardShape::Streak ? 2
                    : batch.shape == BillboardShape::Square ? 3
                                                             : 4;
        glUniform1i(basic.Loc("uShape"), shape);
        glm::vec3 tint = batch.lit ? f.lineTint : glm::vec3(1.0f);
        glUniform3fv(basic.Loc("uTint"), 1, glm::value_ptr(tint));
        const bool additive = batch.blend == BillboardBlend::Additive;
        glUniform1i(basic.Loc("uAdditive"), additive ? 1 : 0);
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (timings) timings->triangles[static_cast<int>(PassGroup::Particles)] += static_cast<int64_t>(verts.size() / 3);
        DrawBasic(GL_TRIANGLES, verts);
    }
    glDepthMask(GL_TRUE);
    gl::CheckErrors("particles");
}

// The state the interface drawing starts from: no blending, no culling, depth writes on.
void SceneRenderer::Impl::EndFrame() {
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    gl::CheckErrors("SceneRenderer::Render");
}

}  // namespace engine::desktop
