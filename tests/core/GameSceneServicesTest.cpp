// The one X of each loaded scene, as the game finds it: every component the game code asks the scene
// services for is served once the game has booted, and the map scene's ones go with their scene.
#include <gtest/gtest.h>

#include <functional>

#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "input/CameraTouchControl.h"
#include "input/TapOnObject.h"
#include "platform/Scenes.h"
#include "settings/DetailDistance.h"
#include "settings/TextureRenderController.h"
#include "support/Scenario.h"
#include "ui/Notification.h"
#include "ui/Show_HideLeftMenu.h"
#include "ui/WindowManager.h"
#include "world/Chuva.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "world/WindControl.h"

namespace {

class GameSceneServicesTest : public Scenario {};

struct Service {
    const char* name;
    std::function<engine::Component*()> get;
    bool onTheMap;  // in the island's scene rather than the game scene
};

template <class T>
Service Of(const char* name, bool onTheMap = false) {
    return {name, [] { return engine::SceneService<T>::Get(); }, onTheMap};
}

}  // namespace

TEST_F(GameSceneServicesTest, EveryServiceIsServedAfterBootAndTheMapsGoWithTheirScene) {
    ASSERT_TRUE(Boot());
    const Service services[] = {
        Of<GameManager>("GameManager"),          Of<DayManager>("DayManager"),
        Of<Chuva>("Chuva"),                      Of<WindControl>("WindControl"),
        Of<TapOnObject>("TapOnObject"),          Of<Notification>("Notification"),
        Of<WindowManager>("WindowManager"),      Of<Show_HideLeftMenu>("Show_HideLeftMenu"),
        Of<CameraTouchControl>("CameraTouchControl"), Of<TextureRenderController>("TextureRenderController"),
        Of<DetailDistance>("DetailDistance", true),
    };
    for (const Service& s : services) {
        SCOPED_TRACE(s.name);
        engine::Component* c = s.get();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isActiveAndEnabled());
        EXPECT_EQ(engine::Scene(c->gameObject()->scene()).buildIndex(), s.onTheMap ? 1 : 3);
    }
    // The build list, kept hidden with its window, is reached through the manager's field.
    const SO_UI_Root* list = engine::SceneService<GameManager>::Get()->souiRoot.Get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ThisWindowIndex, 0);
    EXPECT_EQ(engine::SceneService<RiverController>::Get(), nullptr) << "the island has no river";

    engine::SceneManager::UnloadSceneAsync(1);
    Step();
    for (const Service& s : services) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.get() == nullptr, s.onTheMap);
    }
}
