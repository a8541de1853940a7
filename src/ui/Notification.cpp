#include "ui/Notification.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "settings/Palette.h"

namespace {
constexpr float kShowSeconds = 5.0f;    // from display to the start of the closing slide
constexpr float kSlideSeconds = 0.25f;  // one slide in or out
constexpr const char* kIconName = "Icon";
constexpr const char* kOutlineName = "Color";
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Requests from the rest of the game

namespace {
constexpr size_t kSentKept = 1000;  // the record of requests keeps the latest ones
std::vector<Notification::Sent> g_sent;
}  // namespace

void Notification::Send(Notification* service, std::string text, Type type, Icon icon) {
    if (service) {
        service->DisplayNotification(text, type, icon);
    } else {
        static constexpr const char* kKinds[] = {"Hint", "Alert", "Error"};
        const auto k = static_cast<size_t>(type);
        engine::Log::Info("notification ({}): {}", k < 3 ? kKinds[k] : "?", engine::PlainText(text));
    }
    if (g_sent.size() >= kSentKept) g_sent.erase(g_sent.begin(), g_sent.begin() + kSentKept / 2);
    g_sent.push_back({std::move(text), type, std::move(icon)});
}

const std::vector<Notification::Sent>& Notification::SentLog() { return g_sent; }

void Notification::ResetStatics() { g_sent.clear(); }

// ---------------------------------------------------------------------------------------------------
// One banner

Notification::NotificationData::NotificationData(engine::GameObject* banner) {
    if (!banner) return;
    rect = engine::RectTransform::Of(banner);
    text = banner->GetComponentInChildren<engine::Text>(true);
    const std::vector<engine::Image*> images = banner->GetComponentsInChildren<engine::Image>(true);
    for (engine::Image* image : images) {
        const std::string& name = image->gameObject()->name();
        if (name == kIconName && !icon) icon = image;
        if (name == kOutlineName) outline.emplace_back(image);
    }
    if (images.size() < 3 || outline.size() != images.size() - 3)
        engine::Log::Warning("notification banner {}: {} images, {} named \"{}\"; expected the \"{}\" images plus "
                             "three others (one named \"{}\")",
                             banner->transform().Path(), images.size(), outline.size(), kOutlineName, kOutlineName,
                             kIconName);
    if (!icon) engine::Log::Warning("notification banner {}: no image named \"{}\"", banner->transform().Path(), kIconName);
    if (!text) engine::Log::Warning("notification banner {}: no text", banner->transform().Path());
}

void Notification::NotificationData::SetTitle(const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

void Notification::NotificationData::SetColor(glm::vec4 color) {
    for (const engine::Ref<engine::Image>& image : outline)
        if (engine::Image* i = image.Get()) i->color = color;
}

void Notification::NotificationData::SetIcon(Icon sprite, glm::vec4 color) {
    engine::Image* i = icon.Get();
    if (!i) return;
    i->color = color;
    i->SetSprite(std::move(sprite));
}

std::string Notification::NotificationData::GetText() const {
    const engine::Text* t = text.Get();
    return t ? t->text : std::string();
}

// ---------------------------------------------------------------------------------------------------
// The service

glm::vec4 Notification::OutlineColor(Type type) {
    switch (type) {
        case Type::Alert: return Palette::Color(PaletteState::Alert);
        case Type::Error: return Palette::Color(PaletteState::Error);
        case Type::Hint:
        default: return Palette::Color(PaletteState::Hint);
    }
}

Notification::Icon Notification::DefaultIcon(Type type) const {
    switch (type) {
        case Type::Alert: return engine::Sprite::Load(alertSprite);
        case Type::Error: return engine::Sprite::Load(errorSprite);
        case Type::Hint:
        default: return engine::Sprite::Load(hintSprite);
    }
}

void Notification::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("notificationPool", notificationPool);
    v("alertSprite", alertSprite);
    v("hintSprite", hintSprite);
    v("errorSprite", errorSprite);
    v("notificationSound", notificationSound);
    v("sideMargin", sideMargin);
}

void Notification::Awake() {
    notification.clear();
    runningAnimations.clear();
    PendingNotifications.clear();
    sources.clear();
    engine::GameObject* pool = notificationPool.Get();
    if (!pool) engine::Log::Warning("{}: Notification has no notificationPool: messages stay queued", transform().Path());
    const int slots = pool ? pool->childObjectCount() : 0;
    notification.reserve(static_cast<size_t>(slots));
    for (int i = 0; i < slots; ++i) {
        engine::GameObject* banner = pool->childObject(i);
        notification.emplace_back(banner);
        banner->SetActive(false);
    }
    runningAnimations.assign(static_cast<size_t>(slots), false);
    shownSince_.assign(static_cast<size_t>(slots), 0);
    if (slots > 0)
        if (engine::RectTransform* first = notification[0].GetRect()) {
            defaultPos = first->anchoredPosition();
            bannerWidth = first->sizeDelta().x;
        }
    for (int i = 0; i < slots; ++i) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 0.0f;
        source->clip = notificationSound;
        sources.emplace_back(source);
    }
}

void Notification::DisplayNotification(const std::string& Text, Type type, Icon icon) {
    if (IsOnScreen(Text)) return;
    PendingNotifications.push_back(PendingNotification{Text, type, std::move(icon)});
}

void Notification::DisplayNotification(const std::string& Text, Type type) { DisplayNotification(Text, type, nullptr); }

bool Notification::IsOnScreen(std::string_view text) const {
    for (size_t i = 0; i < notification.size(); ++i)
        if (runningAnimations[i] && notification[i].GetText() == text) return true;
    return false;
}

void Notification::Update() {
    // Banners on screen follow the window's size.
    for (size_t i = 0; i < runningAnimations.size(); ++i)
        if (runningAnimations[i]) FitWidth(static_cast<int>(i));
    if (PendingNotifications.empty()) return;
    const auto free = std::find(runningAnimations.begin(), runningAnimations.end(), false);
    if (free == runningAnimations.end()) return;
    const int index = static_cast<int>(free - runningAnimations.begin());
    PendingNotification request = std::move(PendingNotifications.front());
    PendingNotifications.erase(PendingNotifications.begin());
    Display(request.text, request.type, std::move(request.icon), index);
}

void Notification::Display(const std::string& Text, Type type, Icon icon, int index) {
    if (index < 0 || index >= static_cast<int>(notification.size())) return;
    NotificationData& slot = notification[static_cast<size_t>(index)];
    FitWidth(index);
    slot.SetColor(OutlineColor(type));
    slot.SetTitle(Text);
    if (icon)
        slot.SetIcon(std::move(icon));
    else
        slot.SetIcon(DefaultIcon(type), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    if (engine::AudioSource* source = sources[static_cast<size_t>(index)].Get()) source->Play();
    runningAnimations[static_cast<size_t>(index)] = true;
    shownSince_[static_cast<size_t>(index)] = ++displays_;
    StartRoutine(Animation(true, index));
}

engine::Routine Notification::WaitThenClose(float time, int index) {
    co_await engine::WaitSeconds(time);
    StartRoutine(Animation(false, index));
}

void Notification::FitWidth(int index) {
    engine::RectTransform* r = notification[static_cast<size_t>(index)].GetRect();
    const engine::RectTransform* parent = r ? r->parentRect() : nullptr;
    if (!parent || sideMargin <= 0.0f || bannerWidth <= 0.0f) return;
    const float room = parent->rect().width - 2.0f * sideMargin;
    const float width = std::clamp(room, bannerWidth / 3.0f, bannerWidth);
    if (r->sizeDelta().x != width) r->SetSizeDelta({width, r->sizeDelta().y});
}

void Notification::Place(int index, glm::vec2 position) {
    if (engine::RectTransform* r = notification[static_cast<size_t>(index)].GetRect()) r->SetAnchoredPosition(position);
}

engine::Routine Notification::Animation(bool open, int index) {
    if (index < 0 || index >= static_cast<int>(notification.size())) co_return;
    const glm::vec2 resting = defaultPos, closed = ClosedPosition();
    const glm::vec2 from = open ? closed : resting, to = open ? resting : closed;
    if (open) {
        StartRoutine(WaitThenClose(kShowSeconds, index));
        Place(index, closed);
        if (engine::RectTransform* r = notification[static_cast<size_t>(index)].GetRect()) {
            r->gameObject()->SetActive(true);
            r->transform().SetAsFirstSibling();  // beneath the banners already showing
        }
    }
    auto slide = [this, index, from, to](float t) { Place(index, glm::mix(from, to, t)); };
    co_await engine::Ramp(kSlideSeconds, slide);
    if (!open) {
        if (engine::RectTransform* r = notification[static_cast<size_t>(index)].GetRect())
            r->gameObject()->SetActive(false);
        runningAnimations[static_cast<size_t>(index)] = false;
    }
}

void Notification::OnEnable() { engine::SceneService<Notification>::Enter(this); }

void Notification::OnDisable() {
    engine::SceneService<Notification>::Leave(this);
    // Only a deactivated object stops the slides (a switched-off component keeps them running); then
    // nothing would ever free these slots.
    if (gameObject()->IsBeingDestroyed() || gameObject()->activeInHierarchy()) return;
    for (size_t i = 0; i < notification.size(); ++i) {
        if (!runningAnimations[i]) continue;
        if (engine::RectTransform* r = notification[i].GetRect()) {
            r->SetAnchoredPosition(ClosedPosition());
            r->gameObject()->SetActive(false);
        }
        runningAnimations[i] = false;
    }
}

std::vector<std::string> Notification::ShownAndQueuedTexts() const {
    std::vector<size_t> shown;
    for (size_t i = 0; i < notification.size(); ++i)
        if (runningAnimations[i]) shown.push_back(i);
    std::sort(shown.begin(), shown.end(), [this](size_t a, size_t b) { return shownSince_[a] < shownSince_[b]; });
    std::vector<std::string> out;
    for (size_t i : shown) out.push_back(notification[i].GetText());
    for (const PendingNotification& p : PendingNotifications) out.push_back(p.text);
    return out;
}
