/*
 * Animates a private copy of the object's mesh by recomputing each vertex height from its rest
 * position every frame. Awake makes the copy and keeps the rest positions that Update depends on;
 * the picture routine runs separately and needs only a renderer.
 */
#include "world/Waves.h"

#include <cmath>

#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"

void Waves::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("waveHeight", waveHeight);
    v("speed", speed);
    v("waveLength", waveLength);
    v("randomHeight", randomHeight);
    v("randomSpeed", randomSpeed);
    v("noiseOffset", noiseOffset);
    v("UseSprites", UseSprites);
    v("Sprites", Sprites);
    v("SpriteFPS", SpriteFPS);
}

void Waves::Awake() {
    if (auto* filter = GetComponent<engine::MeshFilter>(); filter && filter->mesh) {
        // The mesh becomes this object's own: shared copies keep their rest.
        mesh_ = std::make_shared<engine::Mesh>(*filter->mesh);
        mesh_->name.clear();
        filter->SetMesh(mesh_);
        rest_ = mesh_->positions;
    }
    if (UseSprites && !Sprites.empty()) StartRoutine(Pictures());
}

float Waves::HeightAt(glm::vec3 p, float time) const {
    const float a = noiseOffset + p.z, b = noiseOffset + p.x;
    // Seeding from the rest x and z gives a vertex the same two draws every frame, so its noise
    // doesn't jitter. With offset 20, x 1 and z 2 the seed is 22² + 21² = 925.
    engine::Random::InitState(static_cast<int>(a * a + b * b));
    const float r1 = engine::Random::value();
    const float r2 = engine::Random::value();
    return p.y + std::sin(p.x * waveLength + time * speed + p.y * waveLength) * waveHeight +
           std::sin(std::cos(r1) * randomHeight * std::cos(time * randomSpeed * std::sin(r2)));
}

void Waves::Update() {
    if (!mesh_ || rest_.size() != mesh_->positions.size()) return;
    const float time = static_cast<float>(engine::Time::time());
    // Starts from the rest height, not the current one, so offsets never build up; x and z stay
    // put.
    for (size_t i = 0; i < rest_.size(); ++i) mesh_->positions[i].y = HeightAt(rest_[i], time);
    mesh_->RecalculateNormals();
}

engine::Routine Waves::Pictures() {
    while (true) {
        if (auto* r = GetComponent<engine::MeshRenderer>(); r && !Sprites.empty()) {
            // Advances before showing: from frame 0, three pictures run 1, 2, 0.
            SpriteFrame = (SpriteFrame + 1) % static_cast<int>(Sprites.size());
            r->material().texture = Sprites[static_cast<size_t>(SpriteFrame)];
        }
        co_await engine::WaitSeconds(SpriteFPS > 0.0f ? SpriteFPS : 0.4f);
    }
}
