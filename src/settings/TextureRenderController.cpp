/*
 * Each change of scale, sample count or screen size ends in SetTexture, which makes a new image
 * and hands it to both the camera and the raw image. Start feeds it the stored values, and Update
 * compares the screen with the size last used. OnDisable undoes both hand-overs.
 */
#include "settings/TextureRenderController.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"

void TextureRenderController::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("renderCamera", renderCamera);
    v("rawImage", rawImage);
}

// The samples are set before SetTexture because the new image is created with them.
void TextureRenderController::Start() {
    // A missing key is the options window's default, "Off": the window shows what is drawn.
    antiAliasing = SamplesOf(engine::Settings::GetInt(kAntiAliasingKey, 0));
    SetTexture(engine::Settings::GetFloat(kRenderScaleKey, 1.0f));
}

// Any value other than 0, 1 or 2 gives 8 samples, negatives included.
int TextureRenderController::SamplesOf(int v) { return v == 0 ? 1 : v == 1 ? 2 : v == 2 ? 4 : 8; }

void TextureRenderController::SetTexture(float scale) {
    // A NaN would pass through std::clamp unchanged, so non-finite scales become 1 first.
    if (!std::isfinite(scale)) scale = 1.0f;
    currentScale = std::clamp(scale, MinScale, MaxScale);
    screenW_ = engine::Screen::width();
    screenH_ = engine::Screen::height();
    renderTexture = engine::RenderTexture::ForScreen(screenW_, screenH_, currentScale, antiAliasing);
    if (!renderCamera) renderCamera = engine::Camera::main();
    engine::Camera* camera = renderCamera.Get();
    if (!camera) {
        engine::Log::Warning("{}: no camera to render into the game view", transform().Path());
    } else {
        camera->targetTexture = renderTexture;
        camera->targetFillsScreen = true;
    }
    if (engine::RawImage* image = rawImage.Get()) image->texture = renderTexture;
}

void TextureRenderController::SetAntiAliasing(int aa) {
    // Takes a sample count, not the selector's value; SamplesOf converts between them.
    antiAliasing = std::clamp(aa, 1, 8);
    SetTexture(currentScale);
}

void TextureRenderController::Update() {
    if (engine::Screen::width() != screenW_ || engine::Screen::height() != screenH_) SetTexture(currentScale);
}

void TextureRenderController::OnEnable() { engine::SceneService<TextureRenderController>::Enter(this); }

void TextureRenderController::OnDisable() {
    engine::SceneService<TextureRenderController>::Leave(this);
    // The camera draws straight to the screen again.
    if (engine::Camera* camera = renderCamera.Get()) {
        camera->targetTexture.reset();
        camera->targetFillsScreen = false;
    }
    if (engine::RawImage* image = rawImage.Get()) image->texture.reset();
}
