// The notification service with the shipped pool of banners: the queue, duplicates, slot reuse, sounds,
// the kinds' colours and icons, and the console and state views.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "platform/Sprites.h"
#include "settings/Palette.h"
#include "support/ConsoleCapture.h"
#include "support/GameTest.h"
#include "support/LogCapture.h"
#include "ui/Notification.h"
#include "ui/UiSkin.h"
#include "ui/UiTestUtil.h"

using engine::GameObject;
using Type = Notification::Type;

namespace {

class NotificationTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameObject* root = uitest::Spawn("NotificationPool");
        ASSERT_NE(root, nullptr);
        service = root->GetComponent<Notification>();
        ASSERT_NE(service, nullptr);
        ASSERT_GE(Slots(), 2);
    }

    int Slots() const { return static_cast<int>(service->notification.size()); }
    bool Running(int slot) const { return service->runningAnimations[static_cast<size_t>(slot)]; }
    engine::RectTransform* Rect(int slot) const { return service->notification[static_cast<size_t>(slot)].GetRect(); }
    std::string TextOf(int slot) const { return service->notification[static_cast<size_t>(slot)].GetText(); }
    int PlayCount(int slot) const { return service->sources[static_cast<size_t>(slot)]->playCount(); }
    // The slot showing a text, -1 when none does.
    int SlotOf(const std::string& text) const {
        for (int i = 0; i < Slots(); ++i)
            if (Running(i) && TextOf(i) == text) return i;
        return -1;
    }
    // Requests one message per slot and lets the queue show them all.
    void FillEverySlot() {
        for (int i = 0; i < Slots(); ++i) service->DisplayNotification("filler " + std::to_string(i), Type::Hint);
        Step(Slots());
    }

    Notification* service = nullptr;
};

TEST_F(NotificationTest, SetUpHidesEverySlotAndGivesEachItsOwnTwoDimensionalPlayer) {
    EXPECT_EQ(Slots(), service->notificationPool->childObjectCount());
    // The newest at the top edge; hidden above the screen.
    EXPECT_EQ(service->defaultPos, glm::vec2(0.0f, -88.0f));
    EXPECT_EQ(service->ClosedPosition(), glm::vec2(0.0f, 88.0f));
    ASSERT_EQ(service->sources.size(), service->notification.size());
    for (int i = 0; i < Slots(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Rect(i)->gameObject()->activeSelf());
        EXPECT_FALSE(Running(i));
        const engine::AudioSource* s = service->sources[static_cast<size_t>(i)].Get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->gameObject(), service->gameObject());
        EXPECT_EQ(s->spatialBlend, 0.0f);
        EXPECT_EQ(s->clip, "SFX/UI/notification");
        EXPECT_FALSE(s->isPlaying());
        // The shipped banner: two outline images, the icon and the text found.
        const Notification::NotificationData& d = service->notification[static_cast<size_t>(i)];
        EXPECT_EQ(d.outline.size(), 2u);
        EXPECT_TRUE(d.icon);
        EXPECT_TRUE(d.text);
    }
    // Distinct players: one per slot.
    EXPECT_NE(service->sources[0], service->sources[1]);
}

TEST_F(NotificationTest, RequestsAreShownOnePerFrameIntoTheLowestFreeSlotInArrivalOrder) {
    const int n = Slots() + 2;
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back("message " + std::to_string(i));
    for (const std::string& t : texts) service->DisplayNotification(t, Type::Hint);
    // Nothing is shown in the frame of the request.
    EXPECT_EQ(SlotOf(texts[0]), -1);
    EXPECT_EQ(service->ShownAndQueuedTexts(), texts);

    for (int frame = 0; frame < Slots(); ++frame) {
        Step();
        SCOPED_TRACE(frame);
        EXPECT_EQ(SlotOf(texts[static_cast<size_t>(frame)]), frame);
        EXPECT_EQ(service->PendingNotifications.size(), static_cast<size_t>(n - frame - 1));
    }
    // Every slot is busy: the rest wait, in order, and the state lists shown then queued.
    Step(10);
    ASSERT_EQ(service->PendingNotifications.size(), 2u);
    EXPECT_EQ(service->PendingNotifications[0].text, texts[static_cast<size_t>(Slots())]);
    EXPECT_EQ(service->ShownAndQueuedTexts(), texts);

    // Slot 0 frees first and takes the oldest waiting request; the next one goes to slot 1 a frame later.
    ASSERT_TRUE(StepUntil([&] { return !Running(0); }, uitest::Frames(6.0)));
    Step();
    EXPECT_EQ(SlotOf(texts[static_cast<size_t>(Slots())]), 0);
    ASSERT_TRUE(StepUntil([&] { return SlotOf(texts[static_cast<size_t>(Slots() + 1)]) != -1; }, 30));
    EXPECT_EQ(SlotOf(texts[static_cast<size_t>(Slots() + 1)]), 1);
}

TEST_F(NotificationTest, ATextOnScreenIsDroppedUntilItsBannerHasFullyLeft) {
    struct Case {
        const char* phase;
        double secondsAfterDisplay;
        bool dropped;
    };
    const Case cases[] = {
        {"opening", 0.1, true},
        {"shown", 2.0, true},
        {"closing", 5.15, true},
        {"gone", 5.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        engine::Engine::Reset();
        SetUp();
        service->DisplayNotification("Ship arrived", Type::Hint);
        Step();  // displayed now
        ASSERT_NE(SlotOf("Ship arrived"), -1);
        Step(uitest::Frames(c.secondsAfterDisplay));
        service->DisplayNotification("Ship arrived", Type::Hint);
        EXPECT_EQ(service->PendingNotifications.size(), c.dropped ? 0u : 1u);
        // Equality is exact: another case or a longer text is a new message.
        service->DisplayNotification("ship arrived", Type::Hint);
        EXPECT_EQ(service->PendingNotifications.size(), c.dropped ? 1u : 2u);
    }
}

TEST_F(NotificationTest, EqualRequestsMadeBeforeEitherIsShownAreBothShown) {
    service->DisplayNotification("Not enough money", Type::Error);
    service->DisplayNotification("Not enough money", Type::Error);
    Step(2);
    int shown = 0;
    for (int i = 0; i < Slots(); ++i) shown += Running(i) && TextOf(i) == "Not enough money";
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(Running(0) && Running(1));
}

TEST_F(NotificationTest, ABannerSlidesInRestsAndSlidesOutFreeingItsSlotAboutFiveAndAQuarterSecondsLater) {
    FillEverySlot();
    service->DisplayNotification("waiting", Type::Alert);
    // Time from slot 0's display, which happened in the first frame of FillEverySlot.
    int since = Slots() - 1;
    auto runTo = [&](double seconds) {
        Step(uitest::Frames(seconds) - since);
        since = uitest::Frames(seconds);
    };
    engine::RectTransform* first = Rect(0);
    engine::RectTransform* second = Rect(1);

    // Opening ends within the quarter second, and the older banners have glided down soon after: stacked
    // down from the top, the newest on top (first in the stack, drawn over the others), none covering another.
    runTo(0.6);
    const int oldest = Slots() - 1;  // slot 0 showed first
    EXPECT_EQ(first->anchoredPosition(), service->RestingPosition(oldest));
    EXPECT_EQ(Rect(Slots() - 1)->anchoredPosition(), service->RestingPosition(0));
    EXPECT_EQ(service->RestingPosition(0), service->defaultPos);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(Rect(Slots() - 1)->transform().GetSiblingIndex(), Slots() - 1) << "the newest drawn last";
    for (int a = 0; a < Slots(); ++a)
        for (int b = a + 1; b < Slots(); ++b)
            EXPECT_FALSE(Rect(a)->GetWorldRect().Overlaps(Rect(b)->GetWorldRect())) << a << " covers " << b;

    // Just before five seconds it still rests.
    runTo(4.95);
    EXPECT_EQ(first->anchoredPosition(), service->RestingPosition(oldest));
    EXPECT_TRUE(Running(0));
    // Sliding out: between the resting and the closed position, still taking the slot.
    runTo(5.1);
    EXPECT_GT(first->anchoredPosition().y, service->RestingPosition(oldest).y);
    EXPECT_LT(first->anchoredPosition().y, service->ClosedPosition().y);
    EXPECT_TRUE(Running(0));
    EXPECT_EQ(SlotOf("waiting"), -1);
    // Gone after the quarter second: the waiting request takes the slot and slides in from the closed
    // position.
    runTo(5.3);
    EXPECT_EQ(SlotOf("waiting"), 0);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_LT(first->anchoredPosition().y, service->ClosedPosition().y);
    // A slot that frees with nothing waiting is hidden at the closed position.
    runTo(5.4);
    EXPECT_FALSE(Running(1));
    EXPECT_FALSE(second->gameObject()->activeSelf());
    EXPECT_EQ(second->anchoredPosition(), service->ClosedPosition());
}

TEST_F(NotificationTest, EveryDisplayPlaysTheSoundOfItsSlot) {
    service->DisplayNotification("a", Type::Hint);
    service->DisplayNotification("b", Type::Alert);
    service->DisplayNotification("c", Type::Error);
    Step(3);  // three banners in three successive frames
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PlayCount(i), 1);
        EXPECT_TRUE(service->sources[static_cast<size_t>(i)]->isPlaying());
    }
    EXPECT_EQ(PlayCount(3), 0);
    // A dropped duplicate plays nothing; a reused slot plays again.
    service->DisplayNotification("a", Type::Hint);
    Step();
    EXPECT_EQ(PlayCount(0), 1);
    ASSERT_TRUE(StepUntil([&] { return !Running(0); }, uitest::Frames(6.0)));
    service->DisplayNotification("d", Type::Hint);
    Step();
    EXPECT_EQ(SlotOf("d"), 0);
    EXPECT_EQ(PlayCount(0), 2);
}

TEST_F(NotificationTest, KindsColourTheOutlineAndPickTheIcon) {
    auto ownIcon = engine::Sprite::Create("Test/own_icon", 4, 4);
    struct Case {
        Type type;
        glm::vec4 outline;
        std::string defaultIcon;
    };
    const Case cases[] = {
        {Type::Hint, Palette::Color(PaletteState::Hint), "UI/Skin/Hint"},
        {Type::Alert, Palette::Color(PaletteState::Alert), "UI/Skin/Alert"},
        {Type::Error, Palette::Color(PaletteState::Error), "UI/Skin/Error"},
    };
    int slot = 0;
    for (const Case& c : cases)
        for (bool withIcon : {false, true}) {
            SCOPED_TRACE(static_cast<int>(c.type) * 10 + withIcon);
            const std::string text = "kind " + std::to_string(slot);
            if (withIcon)
                service->DisplayNotification(text, c.type, ownIcon);
            else
                service->DisplayNotification(text, c.type);
            // Slots free as the cases go on; wait for each to be shown.
            ASSERT_TRUE(StepUntil([&] { return SlotOf(text) != -1; }, uitest::Frames(6.0)));
            const Notification::NotificationData& d = service->notification[static_cast<size_t>(SlotOf(text))];
            for (const auto& image : d.outline) EXPECT_EQ(image->color, c.outline);
            if (withIcon) {
                EXPECT_EQ(d.icon->sprite(), ownIcon);
                EXPECT_EQ(d.icon->color, glm::vec4(1.0f));
            } else {
                ASSERT_NE(d.icon->sprite(), nullptr);
                EXPECT_EQ(d.icon->sprite()->path, c.defaultIcon);
                EXPECT_EQ(d.icon->color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            }
            ++slot;
        }
}

TEST_F(NotificationTest, RichTextReachesTheBanner) {
    const std::string text = "Cannot connect: <color=#FF0000>no free input</color>";
    service->DisplayNotification(text, Type::Alert);
    Step();
    const engine::Text* t = service->notification[0].text.Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, text);
    EXPECT_EQ(engine::PlainText(t->text), "Cannot connect: no free input");
}

TEST_F(NotificationTest, DeactivatingTheServiceFreesItsSlotsAndKeepsTheQueue) {
    FillEverySlot();
    service->DisplayNotification("later", Type::Hint);
    service->gameObject()->SetActive(false);
    for (int i = 0; i < Slots(); ++i) {
        EXPECT_FALSE(Running(i));
        EXPECT_FALSE(Rect(i)->gameObject()->activeSelf());
    }
    service->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(SlotOf("later"), 0);
    // The banner goes on to close normally.
    EXPECT_TRUE(StepUntil([&] { return !Running(0); }, uitest::Frames(6.0)));
}

TEST_F(NotificationTest, ABannerLaidOutOtherwiseIsUsedWithAWarning) {
    // A pool built in code: one banner without "Color" images or an icon.
    engine::Engine::Reset();
    LogCapture log(engine::LogLevel::Warning);
    GameObject* root = GameObject::Create("Service");
    GameObject* pool = GameObject::Create("Pool", &root->transform());
    GameObject* banner = GameObject::Create("Odd", &pool->transform());
    banner->AddComponent<engine::RectTransform>();
    banner->AddComponent<engine::Text>();
    root->SetActive(false);
    auto* s = root->AddComponent<Notification>();
    s->notificationPool = pool;
    root->SetActive(true);
    EXPECT_TRUE(log.Contains("Odd"));
    ASSERT_EQ(s->notification.size(), 1u);
    s->DisplayNotification("still shown", Type::Error);
    Step();
    EXPECT_EQ(s->notification[0].GetText(), "still shown");
    EXPECT_TRUE(s->runningAnimations[0]);
}

// ---------------------------------------------------------------------------------------------------
// Console and state

TEST_F(NotificationTest, NotifyCommandQueuesWithTheKindAndReportsDuplicates) {
    ConsoleCapture console;
    struct Case {
        const char* line;
        const char* text;
        Type type;
    };
    const Case cases[] = {
        {"notify Ship arrived", "Ship arrived", Type::Hint},
        {"notify \"Solar panel overloaded\" alert", "Solar panel overloaded", Type::Alert},
        {"notify Dam destroyed error", "Dam destroyed", Type::Error},
        {"notify hint", "hint", Type::Hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NO_FATAL_FAILURE(console.Run(c.line));
        ASSERT_FALSE(service->PendingNotifications.empty());
        EXPECT_EQ(service->PendingNotifications.back().text, c.text);
        EXPECT_EQ(service->PendingNotifications.back().type, c.type);
    }
    Step(4);
    const glm::vec4 red = Notification::OutlineColor(Type::Error);
    EXPECT_EQ(service->notification[static_cast<size_t>(SlotOf("Dam destroyed"))].outline[0]->color, red);

    EXPECT_NE(console.Run("notify Ship arrived").find("dropped"), std::string::npos);
    EXPECT_TRUE(service->PendingNotifications.empty());
    EXPECT_NE(console.Error("notify").find("usage"), std::string::npos);

    const nlohmann::json state = GameState::Build()["notifications"];
    EXPECT_EQ(state, nlohmann::json({"Ship arrived", "Solar panel overloaded", "Dam destroyed", "hint"}));

    engine::Destroy(service->gameObject());
    Step();
    EXPECT_NE(console.Error("notify Anyone there").find("no notification service"), std::string::npos);
    EXPECT_EQ(GameState::Build()["notifications"], nlohmann::json::array());
}

}  // namespace
