// The desktop 3D renderer's gathering: the frame's sun, lights and shadow box, the visible renderers as
// draw items, and the draw items as instanced batches.
#include "platform/desktop/SceneRendererInternal.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::desktop {

namespace {

bool SameBatch(const DrawItem& a, const DrawItem& b) {
    return a.gpu == b.gpu && a.indexStart == b.indexStart && a.indexCount == b.indexCount &&
           a.receiveShadows == b.receiveShadows &&
           (a.material == b.material || (a.materialHash == b.materialHash && *a.material == *b.material));
}

const Material& DefaultMaterial() {
    static const Material m;
    return m;
}

PassGroup GroupOf(const MeshRenderer& mr, bool water) {
    if (water) return PassGroup::Water;
    switch (mr.group) {
        case RenderGroup::Terrain: return PassGroup::Terrain;
        case RenderGroup::Scenery: return PassGroup::Scenery;
        case RenderGroup::Objects: break;
    }
    return PassGroup::Buildings;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Frame set-up: the sun and the lights, the shadow box

void SceneRenderer::Impl::PickLights(Frame& f) {
    Light* sun = RenderSettings::sun.Get();
    if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    if (!sun) {
        float best = -1.0f;
        for (Light* l : Light::All())
            if (l->type == LightType::Directional && l->intensity > best) {
                best = l->intensity;
                sun = l;
            }
    }
    f.sun = sun;
    if (sun) {
        f.sunDir = -glm::normalize(sun->direction());
        f.sunColor = ToLinear(sun->color) * sun->intensity;
    }
    f.sunDir = glm::normalize(f.sunDir);
    // Ribbons and lit particles have no normal: the ambient light and the sun's height tint them.
    f.lineTint = f.ambient + f.sunColor * std::max(f.sunDir.y, 0.0f) * 0.8f;

    f.lights.clear();
    for (Light* l : Light::All()) {
        if (l == sun || l->intensity <= 0.0f) continue;
        LightPick p;
        glm::vec3 pos = l->transform().position();
        glm::vec3 dir = glm::normalize(l->direction());
        float type = l->type == LightType::Directional ? 0.0f : l->type == LightType::Point ? 1.0f : 2.0f;
        p.pos = glm::vec4(pos, std::max(l->range, 0.001f));
        p.color = glm::vec4(ToLinear(l->color) * l->intensity, type);
        p.spot = glm::vec4(dir, std::cos(glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f)));
        if (l->type == LightType::Directional) {
            p.score = 1e9f;
        } else {
            // Lights whose sphere is out of view do not count.
            Bounds b;
            b.Encapsulate(pos - glm::vec3(l->range));
            b.Encapsulate(pos + glm::vec3(l->range));
            if (!f.frustum.Visible(b)) continue;
            p.score = l->intensity * l->range / (1.0f + glm::length(pos - f.view.position));
        }
        f.lights.push_back(p);
    }
    std::sort(f.lights.begin(), f.lights.end(), [](const LightPick& a, const LightPick& b) { return a.score > b.score; });
    if (f.lights.size() > kMaxLights) f.lights.resize(kMaxLights);
}

void SceneRenderer::Impl::PlanShadows(Frame& f) {
    const RenderView& view = f.view;
    f.shadows = f.sun && f.sun->shadows != LightShadows::None && QualitySettings::shadowDistance > 0.0f &&
                QualitySettings::shadowResolution > 0 && f.sunColor != glm::vec3(0.0f);
    f.shadowFar = std::min(QualitySettings::shadowDistance, view.farClip);
    // The side edges of the view, for fitting the shadow box to what is seen.
    const glm::mat4 inv = glm::inverse(f.viewProj);
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 n = inv * glm::vec4(corners[i], -1.0f, 1.0f), x = inv * glm::vec4(corners[i], 1.0f, 1.0f);
        const glm::vec3 a = glm::vec3(n) / n.w, b = glm::vec3(x) / x.w;
        f.edgeOrigin[i] = a;
        f.edgeDir[i] = glm::length(b - a) > 1e-6f ? glm::normalize(b - a) : view.forward;
    }
}

// The shadow box: a sphere around the visible part of the view up to the shadow distance, or nearer when
// nothing seen lies that far (`reach`, the depth of the farthest thing seen): the shadow map's texels are
// then spent on what is on the screen.
void SceneRenderer::Impl::FitShadows(Frame& f, float reach) {
    const RenderView& view = f.view;
    if (!f.shadows) return;
    float aspect = static_cast<float>(f.width) / std::max(f.height, 1);
    float n = view.nearClip;
    // A little beyond what is seen, in steps of a quarter octave: the box's size (and its texels) stays the
    // same while the camera moves a little, so that the shadows do not shimmer.
    const float wanted = std::max(reach * 1.05f + 1.0f - n, 1.0f);
    const float stepped = std::exp2(std::ceil(std::log2(wanted) * 4.0f) / 4.0f);
    f.shadowFit = std::clamp(n + stepped, n + 1.0f, std::max(f.shadowFar, n + 1.0f));
    float far = f.shadowFit;
    glm::vec3 center;
    if (view.orthographic) {
        // A box: its bounding sphere.
        const float hh = view.orthographicSize, hw = hh * aspect, hd = (far - n) * 0.5f;
        center = view.position + view.forward * (n + hd);
        f.shadowRadius = std::sqrt(hw * hw + hh * hh + hd * hd);
    } else {
        // The centre along the view axis that minimises the bounding sphere of the frustum slice.
        float tanHalf = std::tan(glm::radians(std::max(view.fieldOfView, 1.0f)) * 0.5f);
        float k = tanHalf * tanHalf * (1.0f + aspect * aspect);
        float zc = std::min(far, 0.5f * (far + n) * (1.0f + k));
        center = view.position + view.forward * zc;
        float rFar = std::sqrt((far - zc) * (far - zc) + far * far * k);
        float rNear = std::sqrt((zc - n) * (zc - n) + n * n * k);
        f.shadowRadius = std::max(rFar, rNear);
    }
    const float radius = f.shadowRadius;
    glm::vec3 up = std::abs(f.sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lv = glm::lookAt(center + f.sunDir * (radius + 300.0f), center, up);
    // Snap to whole texels so the shadows do not shimmer as the camera moves.
    int size = std::clamp(QualitySettings::shadowResolution, 256, 8192);
    float texel = 2.0f * radius / static_cast<float>(size);
    glm::vec4 o = lv * glm::vec4(center, 1.0f);
    glm::vec2 snapped = glm::floor(glm::vec2(o) / texel) * texel;
    lv = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(o), 0.0f)) * lv;
    glm::mat4 lp = glm::ortho(-radius, radius, -radius, radius, 1.0f, 2.0f * radius + 600.0f);
    f.lightViewProj = lp * lv;
    f.lightFrustum = FrustumOf(f.lightViewProj);
    EnsureShadowMap(size);
}

// ---------------------------------------------------------------------------------------------------
// Gathering: renderers to draw items, draw items to instanced batches

namespace {
// How much larger a sibling may be and still pull a part up to its level of detail.
constexpr float kLodSiblingReach = 1.5f;

// The middle one of a box's three sizes along the axes of the matrix that places it, scale included.
float Girth(const Bounds& local, const glm::mat4& model) {
    const glm::vec3 s = local.size() * glm::vec3(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                                 glm::length(glm::vec3(model[2])));
    return std::max(std::min(s.x, s.y), std::min(std::max(s.x, s.y), s.z));
}
}  // namespace

// Visible sub-meshes into the opaque and transparent lists (large ones cell by cell); then the shadow
// box is fitted to what is seen (FitShadows) and the casters in the sun's view of it are listed.
void SceneRenderer::Impl::GatherRenderers(Frame& f) {
    const RenderView& view = f.view;
    opaque.clear();
    transparent.clear();
    casters.clear();
    mayCast.clear();
    const auto& renderers = MeshRenderer::All();
    models.resize(renderers.size());
    const ScreenScale scale(view, f.height);
    auto materialOf = [](const MeshRenderer& mr, int s) {
        const Material* mat = nullptr;
        if (!mr.materials.empty())
            mat = mr.materials[static_cast<size_t>(std::min(s, static_cast<int>(mr.materials.size()) - 1))].get();
        return mat ? mat : &DefaultMaterial();
    };
    float reach = 0.0f;  // the depth of the farthest thing seen
    f.seenFloor = std::numeric_limits<float>::max();
    // First the renderers in view (or casting a shadow into it), with how large each one with levels of
    // detail looks (the fraction of the screen height its box's diagonal, or its girth, takes), listed by
    // parent: a part takes the level that its slightly larger siblings need (up to kLodSiblingReach
    // times its own size), so that a band laid round a tower, a little wider, does not switch to a
    // coarser outline than the tower and vanish into it -- while the tower does not follow the much
    // wider foundation disc it stands on.
    seen.clear();
    lodGroups.clear();
    const size_t count = renderers.size();
    for (size_t r = 0; r < count; ++r) {
        // Each renderer, its filter and its transform lie apart in memory: what the renderers a few
        // steps ahead will read is asked for while this one is worked out (a big island's renderers
        // take about half the time so).
        if (r + 24 < count) __builtin_prefetch(renderers[r + 24]);
        if (r + 12 < count) renderers[r + 12]->PrefetchFilterAndTransform();
        if (r + 4 < count) renderers[r + 4]->PrefetchFilter();
        MeshRenderer* mr = renderers[r];
        MeshFilter* mf = mr->filter();
        if (!mf || !mf->mesh || mf->mesh->positions.empty()) continue;
        models[r] = mr->transform().localToWorldMatrix();
        // Out of view and casting no shadow into it: nothing more to work out (most of a big island's
        // renderers, and all of the other map's).
        const Bounds& local = mf->mesh->bounds();
        const Bounds b = local.empty ? Bounds{} : local.Transformed(models[r]);
        if (!b.empty && !(f.shadows && mr->castShadows) && !f.frustum.Visible(b)) continue;
        float fraction = -1.0f;
        const Transform* parent = nullptr;
        bool tooSmall = false;
        if (!b.empty) {
            const float dist = glm::length(b.center() - view.position);
            const float diagonal = glm::length(b.size());
            tooSmall = mr->group == RenderGroup::Objects && TooSmallToDraw(scale, diagonal, dist);
            if (tooSmall && !(f.shadows && mr->castShadows)) continue;
            if (!mf->mesh->lods.empty()) {
                fraction = scale.Fraction(mf->mesh->lodByGirth ? Girth(local, models[r]) : diagonal, dist);
                if ((parent = mr->transform().parent())) lodGroups.push_back({parent, fraction});
            }
        }
        seen.push_back({r, mf, parent, fraction, tooSmall});
    }
    std::sort(lodGroups.begin(), lodGroups.end());
    // The largest fraction among a part's siblings (itself included) up to kLodSiblingReach times its own.
    auto groupFraction = [&](const Transform* parent, float own) {
        auto it = std::upper_bound(lodGroups.begin(), lodGroups.end(), std::make_pair(parent, own * kLodSiblingReach));
        return it != lodGroups.begin() && (--it)->first == parent ? std::max(own, it->second) : own;
    };
    for (const Seen& one : seen) {
        const size_t r = one.index;
        MeshRenderer* mr = renderers[r];
        MeshFilter* mf = one.filter;
        const glm::mat4* model = &models[r];
        const bool mayShadow = f.shadows && mr->castShadows;
        bool textured = false;
        for (const auto& mat : mr->materials) textured = textured || (mat && !mat->texture.empty());
        const std::shared_ptr<Mesh>* mesh = &mf->mesh;
        if (one.fraction >= 0.0f) {
            // Level of detail by the size the object (with its siblings) appears on screen.
            mesh = DetailLevel(*mesh, one.parent ? groupFraction(one.parent, one.fraction) : one.fraction);
        }
        GpuMesh* gpu = Upload(*mesh, textured);
        Bounds wb = gpu->bounds.Transformed(*model);
        const bool visible = !one.tooSmall && f.frustum.Visible(wb);
        if (mayShadow) {
            // Shadows use the mesh's shadow level of detail (the simplest one unless it says otherwise):
            // finer parts are smaller than a shadow texel.
            GpuMesh* shadowGpu = gpu;
            if (const std::shared_ptr<Mesh>* lod = mf->mesh->shadowLevel(); lod && !(*lod)->positions.empty())
                shadowGpu = Upload(*lod, false);
            mayCast.push_back({mr, model, shadowGpu, wb});
        }
        if (!visible) continue;
        const int subs = static_cast<int>(gpu->subMeshes.size());
        for (int s = 0; s < subs; ++s) {
            const Material* mat = materialOf(*mr, s);
            const SubMesh& sm = gpu->subMeshes[static_cast<size_t>(s)];
            if (sm.indexCount == 0) continue;
            const bool water = mat->HasProperty("water");
            const bool isTransparent = mat->IsTransparent() || water;
            const uint64_t hash = isTransparent ? 0 : mat->Hash();
            auto add = [&](uint32_t start, uint32_t count, const Bounds& box) {
                const float dist = glm::length(box.center() - view.position);
                const float nearest =
                    glm::length(glm::max(glm::max(box.min - view.position, view.position - box.max), glm::vec3(0.0f)));
                DrawItem item{gpu,     mat,     hash, start, count, model, dist,
                              nearest, mr->receiveShadows, water, GroupOf(*mr, water), mat->renderQueue};
                (isTransparent ? transparent : opaque).push_back(item);
            };
            // What is seen reaches this far and this low (the shadow box's fit), box by box.
            auto seenBox = [&](const Bounds& box) {
                reach = std::max(reach, f.Reach(box));
                f.seenFloor = std::min(f.seenFloor, box.min.y);
            };
            const auto& cells = gpu->cells[static_cast<size_t>(s)];
            if (cells.empty()) {
                add(sm.indexStart, sm.indexCount, wb);
                seenBox(wb);
                continue;
            }
            VisibleCellRuns(
                cells, *model,
                [&](const Bounds& box) {
                    if (!f.frustum.Visible(box)) return false;
                    seenBox(box);
                    return true;
                },
                runs);
            for (const MeshCell& run : runs) add(run.indexStart, run.indexCount, run.bounds);
        }
    }
    FitShadows(f, reach);
    if (!f.shadows) return;
    for (const Caster& c : mayCast) {
        if (!f.CastsIntoView(c.bounds)) continue;
        const int subs = static_cast<int>(c.gpu->subMeshes.size());
        for (int s = 0; s < subs; ++s) {
            const Material* mat = materialOf(*c.renderer, s);
            const SubMesh& sm = c.gpu->subMeshes[static_cast<size_t>(s)];
            if (sm.indexCount == 0 || mat->unlit || mat->IsTransparent() || mat->HasProperty("water")) continue;
            DrawItem item{c.gpu, mat, 0, sm.indexStart, sm.indexCount, c.model, 0.0f, 0.0f, true, false, PassGroup::Shadow};
            const auto& cells = c.gpu->cells[static_cast<size_t>(s)];
            if (cells.empty()) {
                casters.push_back(item);
                continue;
            }
            VisibleCellRuns(cells, *c.model, [&](const Bounds& box) { return f.CastsIntoView(box); }, runs);
            for (const MeshCell& run : runs) {
                item.indexStart = run.indexStart;
                item.indexCount = run.indexCount;
                casters.push_back(item);
            }
        }
    }
}

void SceneRenderer::Impl::PushInstance(const glm::mat4& m) {
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    instances.push_back({m, nm[0], nm[1], nm[2]});
}

// Instances: shadow casters first, then the opaque batches, then the transparent items (one each).
void SceneRenderer::Impl::BuildBatches() {
    instances.clear();
    batches.clear();
    casterBatches.clear();
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->doubleSided != b.material->doubleSided) return a.material->doubleSided < b.material->doubleSided;
        return a.gpu != b.gpu ? a.gpu < b.gpu : a.indexStart < b.indexStart;
    });
    for (size_t i = 0; i < casters.size();) {
        size_t j = i;
        Batch b{&casters[i], static_cast<uint32_t>(instances.size()), 0};
        while (j < casters.size() && casters[j].gpu == casters[i].gpu &&
               casters[j].material->doubleSided == casters[i].material->doubleSided &&
               casters[j].indexStart == casters[i].indexStart && casters[j].indexCount == casters[i].indexCount) {
            PushInstance(*casters[j].model);
            ++j;
        }
        b.instanceCount = static_cast<uint32_t>(j - i);
        casterBatches.push_back(b);
        i = j;
    }
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
        if (a.gpu != b.gpu) return a.gpu < b.gpu;
        if (a.indexStart != b.indexStart) return a.indexStart < b.indexStart;
        if (a.materialHash != b.materialHash) return a.materialHash < b.materialHash;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        return a.nearest < b.nearest;  // a batch's instances near to far: what they hide is not shaded
    });
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i;
        Batch b{&opaque[i], static_cast<uint32_t>(instances.size()), 0};
        b.nearest = opaque[i].nearest;
        while (j < opaque.size() && SameBatch(opaque[i], opaque[j])) {
            PushInstance(*opaque[j].model);
            b.nearest = std::min(b.nearest, opaque[j].nearest);
            ++j;
        }
        b.instanceCount = static_cast<uint32_t>(j - i);
        batches.push_back(b);
        i = j;
    }
    // Near batches first, and the terrain after what stands on it (its box is nearer than the buildings
    // on it, but they hide much of it): hidden fragments fail the depth test before they are shaded.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.first->renderQueue != b.first->renderQueue) return a.first->renderQueue < b.first->renderQueue;
        const bool ta = a.first->group == PassGroup::Terrain, tb = b.first->group == PassGroup::Terrain;
        if (ta != tb) return tb;
        return a.nearest < b.nearest;
    });
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
        return a.distance > b.distance;
    });
    transparentBase = static_cast<uint32_t>(instances.size());
    for (const DrawItem& t : transparent) PushInstance(*t.model);
    UploadInstances();
}

}  // namespace engine::desktop
