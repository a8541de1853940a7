// A water mesh that moves: each vertex rises and falls with a travelling sine and a little fixed noise
// of its own. Optionally the material's texture steps through a list of pictures.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class Mesh;
}

class Waves : public engine::Component {
    VI_COMPONENT(Waves)
public:
    float waveHeight = 0.31f;
    float speed = 1.18f;
    float waveLength = 2.0f;
    float randomHeight = 0.01f;
    float randomSpeed = 9.0f;
    float noiseOffset = 20.0f;
    bool UseSprites = false;
    std::vector<std::string> Sprites;  // texture paths, shown in turn on the renderer's material
    float SpriteFPS = 0.4f;            // seconds per picture
    int SpriteFrame = 0;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // The height of a resting vertex at a running time.
    float HeightAt(glm::vec3 rest, float time) const;

private:
    engine::Routine Pictures();
    std::shared_ptr<engine::Mesh> mesh_;
    std::vector<glm::vec3> rest_;
};
