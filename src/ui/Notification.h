// The game's one on-screen message service: banners that slide in, stay until five seconds after they
// appeared and slide out, one per slot of the pool, with the rest queued in arrival order. Banners shown
// at once stack down from the top edge, the newest on top (first in the stack and drawn over the others),
// between the menu column and the counters; while the building panel shows, the stack keeps above it
// and a new banner pushes out the oldest when there is no room for both.
//
// Components look the one service up once and keep the reference:
//   notification->DisplayNotification(text, Notification::Type::Alert, record->GetIcon());
// The request is carried out in a later frame, into the lowest free slot (one request a frame). A request
// whose text equals a banner that is opening, shown or closing is dropped.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Routine.h"
#include "platform/Sprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class Notification : public engine::Component {
    VI_COMPONENT(Notification)
public:
    enum class Type : int32_t { Hint = 0, Alert = 1, Error = 2 };
    using Icon = std::shared_ptr<const engine::Sprite>;

    // One banner of the pool.
    class NotificationData {
    public:
        NotificationData() = default;
        // Wraps a pool child: its rectangle, its first text (depth first), its image named "Icon" and its
        // images named "Color". A banner is expected to hold exactly three images besides the "Color" ones
        // (one of them "Icon"); a banner laid out otherwise is used as it is, with a warning.
        explicit NotificationData(engine::GameObject* banner);

        engine::RectTransform* GetRect() const { return rect.Get(); }
        void SetTitle(const std::string& value);
        // Colours every outline image.
        void SetColor(glm::vec4 color);
        // The icon image's colour, then its sprite.
        void SetIcon(Icon sprite, glm::vec4 color);
        void SetIcon(Icon sprite) { SetIcon(std::move(sprite), glm::vec4(1.0f)); }
        std::string GetText() const;

        engine::Ref<engine::RectTransform> rect;
        engine::Ref<engine::Text> text;
        engine::Ref<engine::Image> icon;
        std::vector<engine::Ref<engine::Image>> outline;
    };

    // A request waiting for a free slot.
    struct PendingNotification {
        std::string text;
        Type type = Type::Hint;
        Icon icon;  // null: the kind's default icon
    };

    // The outline colour of a kind: Hint light grey, Alert yellow, Error red.
    static glm::vec4 OutlineColor(Type type);

    // Scene fields.
    engine::Ref<engine::GameObject> notificationPool;  // its children are the banners ("slots")
    std::string alertSprite, hintSprite, errorSprite;  // default icons (sprite resource paths)
    std::string notificationSound;                     // clip resource path, played on each display
    // Canvas units a banner leaves free on either side (the menu column's width): on a narrow canvas a
    // banner narrows to keep them, never below a third of its width. 0: banners keep their width.
    float sideMargin = 0.0f;
    // Interface elements the banners keep clear of: those standing at the top edge (the counters and the
    // clock) narrow the band the banners take; the one below (the building panel) bounds the stack's depth.
    std::vector<std::string> keepLeftOf;
    std::string keepAbove;
    static constexpr float kStackGap = 8.0f;  // canvas units between stacked banners and from what they avoid

    // Set up when the service is created.
    std::vector<NotificationData> notification;  // one per slot, in the pool's child order at creation
    std::vector<PendingNotification> PendingNotifications;  // first in, first out
    std::vector<bool> runningAnimations;  // per slot: from its display until its closing slide ended
    glm::vec2 defaultPos{0.0f};           // slot 0's anchored position in the scene: where the newest rests
    float bannerWidth = 0.0f;             // slot 0's width in the scene: the widest a banner gets
    std::vector<engine::Ref<engine::AudioSource>> sources;  // one player per slot

    // A message that some part of the game asked for (what Send recorded).
    struct Sent {
        std::string text;
        Type type = Type::Hint;
        Icon icon;
    };
    // Requests a message from `service` (the caller's service, looked up at its start); without one the
    // message goes to the log. Either way it is recorded in SentLog.
    static void Send(Notification* service, std::string text, Type type, Icon icon);
    // The messages asked for through Send since the last engine reset, in order (the service shows them,
    // drops duplicates and queues the rest; this is what was asked). Keeps the latest thousand.
    static const std::vector<Sent>& SentLog();
    static void ResetStatics();

    // Requests a message; the kind's default icon is used when icon is null.
    void DisplayNotification(const std::string& Text, Type type, Icon icon);
    void DisplayNotification(const std::string& Text, Type type);
    // Shows a message in a free slot now (the queue calls it).
    void Display(const std::string& Text, Type type, Icon icon, int index);
    // Closes slot index after time seconds, unless that display has been closed already.
    engine::Routine WaitThenClose(float time, int index, uint64_t display);
    // Slides slot index in (open) or out, in a quarter of a second.
    engine::Routine Animation(bool open, int index);

    // The default icon of a kind (null when its sprite is missing).
    Icon DefaultIcon(Type type) const;
    // The closed position of every slot: the resting position mirrored in its vertical coordinate.
    glm::vec2 ClosedPosition() const { return {defaultPos.x, -defaultPos.y}; }
    // Where a banner rests at a place in the stack (0: the newest, at the top), beside what it keeps clear of.
    glm::vec2 RestingPosition(int place) const;
    // How many banners the stack holds above the building panel (all of them while it is hidden).
    int StackRoom() const;
    // The place in the stack of each slot on screen (-1 for a free slot), newest first.
    std::vector<int> StackPlaces() const;
    // Narrows or widens a slot to the band between the menu column and the counters (see sideMargin,
    // keepLeftOf).
    void FitWidth(int index);
    // Whether a banner showing (opening, shown or closing) carries exactly this text.
    bool IsOnScreen(std::string_view text) const;
    // The texts of the banners on screen, oldest display first, then the pending ones in order.
    std::vector<std::string> ShownAndQueuedTexts() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    // Deactivating the object stops the slides: banners on screen are then hidden and their slots freed
    // (pending requests stay queued).
    // The scene's notification service (engine::SceneService<Notification>) while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Place(int index, glm::vec2 position);
    void Close(int index);
    void LayOut();
    // Where the stack stands, in the pool's units: the centre and width of the band between the menu
    // column and what stands at the top edge (or, when that band is too narrow, below it all across the
    // screen), and the stack's top below the top edge.
    struct Band {
        float centre = 0.0f, width = 0.0f, top = 0.0f;
    };
    Band StackBand() const;
    engine::RectTransform* Find(const std::string& path) const;
    std::vector<uint64_t> shownSince_;  // per slot: order of its last display (for ShownAndQueuedTexts)
    std::vector<float> slide_;          // per slot: 0 hidden above the screen .. 1 resting
    std::vector<float> restY_;          // per slot: its resting height, easing to its place in the stack
    std::vector<bool> closing_;         // per slot: its closing slide has started
    uint64_t displays_ = 0;
};
