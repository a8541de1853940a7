// Renders the game camera into an off-screen image of the screen's size times the render scale, with
// the chosen anti-aliasing samples, and shows it over the whole screen through a raw image. A smaller
// scale costs less to draw (fewer pixels shaded) and looks softer. The image is made again when the
// scale, the samples or the screen size change.
#pragma once

#include <memory>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Render.h"
#include "platform/ui/RawImage.h"

class TextureRenderController : public engine::Component {
    VI_COMPONENT(TextureRenderController)
public:
    static constexpr float MinScale = 0.25f;
    static constexpr float MaxScale = 2.0f;
    // The stored settings it starts with (the options window writes them): the anti-aliasing selector's
    // value (missing: 0, the window's "Off") and the render scale.
    static constexpr const char* kAntiAliasingKey = "Settings_2";
    static constexpr const char* kRenderScaleKey = "Settings_12";
    // Render-image samples of the anti-aliasing selector's value: 1, 2, 4, 8.
    static int SamplesOf(int value);

    // Scene fields.
    engine::Ref<engine::Camera> renderCamera;  // default: the main camera
    engine::Ref<engine::RawImage> rawImage;

    // Run-time state.
    int antiAliasing = 1;
    float currentScale = 1.0f;
    std::shared_ptr<engine::RenderTexture> renderTexture;

    // A new image of the screen size × scale (each side rounded half to even), 24-bit depth, the current
    // samples; the camera renders into it and the raw image shows it.
    void SetTexture(float scale);
    void SetAntiAliasing(int aa);

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    // Follows a change of the screen size.
    void Update() override;
    // The scene's render controller (engine::SceneService<TextureRenderController>) while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    int screenW_ = 0, screenH_ = 0;
};
