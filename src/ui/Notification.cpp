/*
 * Queues messages and shows them on a fixed pool of banners, newest on top. Requests wait in
 * PendingNotifications until Update hands one to a free slot, and Display starts the routines that
 * slide it in and time its closing. Slot state lives in parallel arrays with one index per banner:
 * runningAnimations marks a slot as taken, closing_ as leaving, slide_ holds how far it is in and
 * restY_ its current height. LayOut turns these into positions. Awake must have sized the arrays
 * before anything else uses them.
 */
#include "ui/Notification.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "platform/Log.h"
#include "platform/Time.h"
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

// Without a service the message goes to the log instead of the screen. Either way it is added to
// the record, even if DisplayNotification drops it because the same text is already showing.
void Notification::Send(Notification* service, std::string text, Type type, Icon icon) {
    if (service) {
        service->DisplayNotification(text, type, icon);
    } else {
        static constexpr const char* kKinds[] = {"Hint", "Alert", "Error"};
        const auto k = static_cast<size_t>(type);
        engine::Log::Info("notification ({}): {}", k < 3 ? kKinds[k] : "?", engine::PlainText(text));
    }
    // Drops the older half in one go: at 1000 entries the first 500 leave and the new one makes
    // 501. Shifting the vector is thus needed once in 500 requests and not at each one.
    if (g_sent.size() >= kSentKept) g_sent.erase(g_sent.begin(), g_sent.begin() + kSentKept / 2);
    // The text and icon are moved only here because the branches above still read them.
    g_sent.push_back({std::move(text), type, std::move(icon)});
}

const std::vector<Notification::Sent>& Notification::SentLog() { return g_sent; }

void Notification::ResetStatics() { g_sent.clear(); }

// ---------------------------------------------------------------------------------------------------
// One banner

Notification::NotificationData::NotificationData(engine::GameObject* banner) {
    // Parts are found by the names of their objects. Whatever is missing stays null or empty, and
    // the setters below skip it.
    if (!banner) return;
    rect = engine::RectTransform::Of(banner);
    text = banner->GetComponentInChildren<engine::Text>(true);
    const std::vector<engine::Image*> images = banner->GetComponentsInChildren<engine::Image>(true);
    for (engine::Image* image : images) {
        const std::string& name = image->gameObject()->name();
        if (name == kIconName && !icon) icon = image;
        if (name == kOutlineName) outline.emplace_back(image);
    }
    // A banner with five images needs 5 - 3 = 2 named for the outline. The size test comes first
    // because the subtraction is unsigned and would wrap around for fewer than three images.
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

// A type other than Alert or Error falls back to the hint sprite, matching the fallback in
// OutlineColor.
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
    v("keepLeftOf", keepLeftOf);
    v("keepAbove", keepAbove);
}

// Makes one slot per child of the pool. The arrays must all have the same length, since the other
// methods index them with the slot number and don't check the bounds again.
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
    slide_.assign(static_cast<size_t>(slots), 0.0f);
    restY_.assign(static_cast<size_t>(slots), 0.0f);
    closing_.assign(static_cast<size_t>(slots), false);
    // The first banner stands for them all. Its width is read here, before FitWidth narrows it,
    // because bannerWidth is the full width that later serves as the upper limit.
    if (slots > 0)
        if (engine::RectTransform* first = notification[0].GetRect()) {
            defaultPos = first->anchoredPosition();
            bannerWidth = first->sizeDelta().x;
        }
    // Each slot has its own source, so a new message's sound doesn't cut off one still playing
    // from another slot.
    for (int i = 0; i < slots; ++i) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 0.0f;
        source->clip = notificationSound;
        sources.emplace_back(source);
    }
}

// A text counts as on screen until its closing slide has ended. The comparison covers the banners
// only and not the waiting queue.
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
    if (!PendingNotifications.empty()) {
        // At most one request leaves the queue per frame, in order of arrival. With every slot
        // taken, or with no pool at all, the requests simply wait.
        const auto free = std::find(runningAnimations.begin(), runningAnimations.end(), false);
        if (free != runningAnimations.end()) {
            const int index = static_cast<int>(free - runningAnimations.begin());
            PendingNotification request = std::move(PendingNotifications.front());
            PendingNotifications.erase(PendingNotifications.begin());
            Display(request.text, request.type, std::move(request.icon), index);
        }
    }
    LayOut();
}

// An object that is missing or inactive in the hierarchy gives null, so a hidden panel takes no
// room from the stack.
engine::RectTransform* Notification::Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    engine::GameObject* go = engine::FindGameObject(path);
    return go && go->activeInHierarchy() ? engine::RectTransform::Of(go) : nullptr;
}

// Works out the strip for the stack in the pool's local units: its centre measured from the middle
// of the screen, its width, and the distance from the top of the screen to the first banner.
Notification::Band Notification::StackBand() const {
    const engine::RectTransform* first = notification.empty() ? nullptr : notification[0].GetRect();
    const float height = first ? first->sizeDelta().y : 0.0f;
    // Starts from the scene's own placement. With defaultPos.y at -120 and a height of 100, top is
    // 120 - 100 = 20, which RestingPosition turns back into -120 for the first place.
    Band band{defaultPos.x, bannerWidth, -defaultPos.y - height};
    const engine::GameObject* pool = notificationPool.Get();
    const engine::RectTransform* area = pool ? engine::RectTransform::Of(pool) : nullptr;
    if (!area || (sideMargin <= 0.0f && keepLeftOf.empty())) return band;
    const engine::Rect screen = area->GetWorldRect();
    const glm::vec2 perUnit = area->lossyScale();
    if (perUnit.x <= 0.0f || perUnit.y <= 0.0f || screen.width <= 0.0f) return band;
    const float wide = screen.width / perUnit.x;
    // Beside what stands at the top edge when the band left of it is wide enough, else below it all.
    float right = wide - sideMargin, below = 0.0f;
    // Each visible obstacle can only pull the right end further left and push the fallback height
    // further down, so their order in the list doesn't matter.
    for (const std::string& path : keepLeftOf)
        if (const engine::RectTransform* r = Find(path)) {
            const engine::Rect box = r->GetWorldRect();
            right = std::min(right, (box.xMin() - screen.x) / perUnit.x - kStackGap);
            below = std::max(below, (screen.yMax() - box.yMin()) / perUnit.y + kStackGap);
        }
    float left = sideMargin;
    // Beside the obstacles there must be room for at least half a full banner. With a bannerWidth
    // of 600, a gap of 250 is under 300, so the stack takes the whole width again and moves below
    // them.
    if (right - left < bannerWidth / 2.0f) {
        right = wide - sideMargin;
        band.top = std::max(band.top, below);
    }
    // For example, with wide 1000, left 20, right 700 and a bannerWidth of 600, the width stays
    // 600 and the centre is 360 - 500 = -140.
    band.width = std::clamp(right - left, bannerWidth / 3.0f, bannerWidth);
    // Centred in the band; a band narrower than the narrowest banner keeps it against the right end.
    band.centre = (right - left >= band.width ? (left + right) * 0.5f : right - band.width * 0.5f) - wide * 0.5f;
    return band;
}

// Counts how many banners fit between the top of the stack and the keepAbove panel. If the panel
// isn't showing or a measure is unusable, every slot may be used.
int Notification::StackRoom() const {
    const int slots = static_cast<int>(notification.size());
    const engine::RectTransform* panel = Find(keepAbove);
    const engine::GameObject* pool = notificationPool.Get();
    const engine::RectTransform* area = pool ? engine::RectTransform::Of(pool) : nullptr;
    if (!panel || !area || slots == 0) return slots;
    const engine::RectTransform* first = notification[0].GetRect();
    const float height = first ? first->sizeDelta().y : 0.0f;
    const float perUnit = area->lossyScale().y;
    if (perUnit <= 0.0f || height <= 0.0f) return slots;
    // The panel's top edge, in units below the top of the screen.
    const float panelTop = (area->GetWorldRect().yMax() - panel->GetWorldRect().yMax()) / perUnit;
    // With panelTop 500, a stack top of 20 and 110 units per banner with its gap, 480 / 110 gives
    // 4.
    const int room = static_cast<int>(std::floor((panelTop - StackBand().top) / (height + kStackGap)));
    // At least one place remains even when the panel leaves no room, so the newest message isn't
    // closed at once.
    return std::clamp(room, 1, slots);
}

glm::vec2 Notification::RestingPosition(int place) const {
    const engine::RectTransform* first = notification.empty() ? nullptr : notification[0].GetRect();
    const float height = first ? first->sizeDelta().y : 0.0f;
    const Band band = StackBand();
    return {band.centre, -band.top - height - static_cast<float>(place) * (height + kStackGap)};
}

// Gives each slot its place from the top, or -1 when it is free. If slots 0, 1 and 2 hold displays
// 7, 9 and 8 and slot 0 is closing, the places are 2, 0 and 1.
std::vector<int> Notification::StackPlaces() const {
    std::vector<size_t> shown;
    for (size_t i = 0; i < notification.size(); ++i)
        if (runningAnimations[i] && !closing_[i]) shown.push_back(i);
    std::sort(shown.begin(), shown.end(), [this](size_t a, size_t b) { return shownSince_[a] > shownSince_[b]; });
    std::vector<int> places(notification.size(), -1);
    for (size_t p = 0; p < shown.size(); ++p) places[shown[p]] = static_cast<int>(p);
    // A closing banner keeps the place below the last one staying.
    int next = static_cast<int>(shown.size());
    for (size_t i = 0; i < notification.size(); ++i)
        if (runningAnimations[i] && closing_[i]) places[i] = next++;
    return places;
}

void Notification::LayOut() {
    // No banner shows: nothing to place (the measures below look up the panels it keeps clear of).
    if (std::find(runningAnimations.begin(), runningAnimations.end(), true) == runningAnimations.end()) return;
    // The oldest banners leave when the stack has no room for them above the panel.
    const int room = StackRoom();
    std::vector<int> places = StackPlaces();
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i] >= room && runningAnimations[i] && !closing_[i]) Close(static_cast<int>(i));
    // Computed again because Close has just moved some banners out of the staying group.
    places = StackPlaces();
    const Band band = StackBand();
    // At 60 frames a second this covers about 27 % of the remaining distance per frame. The clamp
    // keeps a frame longer than 1/16 s from overshooting the target.
    const float ease = std::clamp(16.0f * engine::Time::deltaTime(), 0.0f, 1.0f);  // older banners glide down
    for (size_t i = 0; i < places.size(); ++i) {
        if (!runningAnimations[i]) continue;
        engine::RectTransform* r = notification[i].GetRect();
        if (!r) continue;
        FitWidth(static_cast<int>(i));
        const float target = RestingPosition(places[i]).y;
        restY_[i] += (target - restY_[i]) * ease;
        // Easing alone would only approach the target, so the last half unit is jumped.
        if (std::fabs(restY_[i] - target) < 0.5f) restY_[i] = target;
        // slide_ blends between the closed height at 0 and the resting height at 1. Resting at
        // -120 with a closed height of 20, a slide of 0.5 gives -50.
        Place(static_cast<int>(i), {band.centre, restY_[i] + (ClosedPosition().y - restY_[i]) * (1.0f - slide_[i])});
    }
}

void Notification::Display(const std::string& Text, Type type, Icon icon, int index) {
    if (index < 0 || index >= static_cast<int>(notification.size())) return;
    NotificationData& slot = notification[static_cast<size_t>(index)];
    FitWidth(index);
    slot.SetColor(OutlineColor(type));
    slot.SetTitle(Text);
    // A default sprite is tinted black, while a sprite supplied by the caller takes SetIcon's own
    // default colour.
    if (icon)
        slot.SetIcon(std::move(icon));
    else
        slot.SetIcon(DefaultIcon(type), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    if (engine::AudioSource* source = sources[static_cast<size_t>(index)].Get()) source->Play();
    const auto i = static_cast<size_t>(index);
    // The slot's state must be complete before the routine starts, because Animation reads the
    // display number and the slide on entry.
    runningAnimations[i] = true;
    closing_[i] = false;
    slide_[i] = 0.0f;
    // Each display gets a new number; routines left over from the slot's earlier message compare
    // it and stop acting on the slot.
    shownSince_[i] = ++displays_;
    // Starts at the top place directly, instead of gliding there from where the slot's last
    // message rested.
    restY_[i] = RestingPosition(0).y;
    StartRoutine(Animation(true, index));
}

engine::Routine Notification::WaitThenClose(float time, int index, uint64_t display) {
    co_await engine::WaitSeconds(time);
    // LayOut may have closed this message early and the slot may have been given away during the
    // wait; without the check the newer message would be cut short.
    if (shownSince_[static_cast<size_t>(index)] == display) Close(index);
}

void Notification::Close(int index) {
    const auto i = static_cast<size_t>(index);
    // Both LayOut and the timer can ask for the same banner, so a second request does nothing. The
    // slot stays taken until its slide has ended, which keeps Update from reusing it.
    if (!runningAnimations[i] || closing_[i]) return;
    closing_[i] = true;
    StartRoutine(Animation(false, index));
}

void Notification::FitWidth(int index) {
    engine::RectTransform* r = notification[static_cast<size_t>(index)].GetRect();
    // Without a side margin or obstacles to avoid, the banner keeps the width set in the scene.
    if (!r || bannerWidth <= 0.0f || (sideMargin <= 0.0f && keepLeftOf.empty())) return;
    const float width = StackBand().width;
    if (r->sizeDelta().x != width) r->SetSizeDelta({width, r->sizeDelta().y});
}

void Notification::Place(int index, glm::vec2 position) {
    if (engine::RectTransform* r = notification[static_cast<size_t>(index)].GetRect()) r->SetAnchoredPosition(position);
}

engine::Routine Notification::Animation(bool open, int index) {
    if (index < 0 || index >= static_cast<int>(notification.size())) co_return;
    const auto i = static_cast<size_t>(index);
    const uint64_t display = shownSince_[i];
    if (open) {
        // The timer runs alongside the opening slide, so a banner stands fully open for about 5 -
        // 0.25 = 4.75 seconds unless LayOut closes it sooner.
        StartRoutine(WaitThenClose(kShowSeconds, index, display));
        if (engine::RectTransform* r = notification[i].GetRect()) {
            r->gameObject()->SetActive(true);
            r->transform().SetAsLastSibling();  // over the banners already showing
        }
        // slide_ is still 0 here, so the newly activated banner is put at its closed height and
        // not left where it last stood.
        LayOut();
    }
    // Starts from the present slide, so a banner told to close partway in leaves from where it
    // stands.
    const float from = slide_[i], to = open ? 1.0f : 0.0f;
    co_await engine::Ramp(kSlideSeconds, [this, i, from, to, display](float t) {
        if (shownSince_[i] == display) slide_[i] = from + (to - from) * t;
    });
    if (shownSince_[i] != display) co_return;  // the slot shows another message by now
    slide_[i] = to;
    if (!open) {
        if (engine::RectTransform* r = notification[i].GetRect()) {
            r->SetAnchoredPosition(ClosedPosition());
            r->gameObject()->SetActive(false);
        }
        // Freed only after the banner is hidden; from here Update may give the slot to the next
        // request.
        runningAnimations[i] = false;
        closing_[i] = false;
    } else {
        LayOut();
    }
}

void Notification::OnEnable() { engine::SceneService<Notification>::Enter(this); }

void Notification::OnDisable() {
    engine::SceneService<Notification>::Leave(this);
    // Only a deactivated object stops the slides (a switched-off component keeps them running); then
    // nothing would ever free these slots.
    if (gameObject()->IsBeingDestroyed() || gameObject()->activeInHierarchy()) return;
    // Does by hand what the end of a closing slide would do. The messages on screen are dropped,
    // while those in PendingNotifications remain queued for when Update runs again.
    for (size_t i = 0; i < notification.size(); ++i) {
        if (!runningAnimations[i]) continue;
        if (engine::RectTransform* r = notification[i].GetRect()) {
            r->SetAnchoredPosition(ClosedPosition());
            r->gameObject()->SetActive(false);
        }
        runningAnimations[i] = false;
        closing_[i] = false;
        slide_[i] = 0.0f;
    }
}

// Lists the banners oldest first, the reverse of the order on screen and including those sliding
// out, followed by the queue, so the result reads in order of request.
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
