/*
 * Makes the interface known to the engine and ties its shared state to the course of the game.
 * RegisterUi first hands over the component types, then the functions that clear static state,
 * then the overview history's hooks on the tick and on a new game. It ends with the console
 * command and the interface's state, which have registration functions of their own.
 */
#include "ui/UiRegistration.h"

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "ui/ConnectionRowInfo.h"
#include "ui/HomeButtonInfo.h"
#include "ui/InformationPanel.h"
#include "ui/InputOutputWindow.h"
#include "ui/FuelBurnerWindow.h"
#include "ui/GivesWayToWindows.h"
#include "ui/HarborStorageWindow.h"
#include "ui/Notification.h"
#include "ui/NuclearTechWindow.h"
#include "ui/OfflineBonusWindow.h"
#include "ui/OrientationLayout.h"
#include "ui/PowerFlowView.h"
#include "ui/OverviewHistory.h"
#include "ui/OverviewPanel.h"
#include "ui/ScreenNotch.h"
#include "ui/ShipOrdersWindow.h"
#include "ui/ShrinksToFit.h"
#include "ui/Show_HideLeftMenu.h"
#include "ui/StickyFooter.h"
#include "ui/SteamTechWindow.h"
#include "ui/TopWindowMenu.h"
#include "ui/Tutorial.h"
#include "ui/TutorialBalloon.h"
#include "ui/UIHomeWindow.h"
#include "ui/UIPanelItem.h"
#include "ui/UiSkin.h"
#include "ui/WindowButton.h"
#include "ui/WindowManager.h"

void RegisterUi() {
    engine::RegisterComponent<ConnectionRowInfo>();
    engine::RegisterComponent<HomeButtonInfo>();
    engine::RegisterComponent<InformationPanel>();
    engine::RegisterComponent<InputOutputWindow>();
    engine::RegisterComponent<FuelBurnerWindow>();
    engine::RegisterComponent<GivesWayToWindows>();
    engine::RegisterComponent<HarborStorageWindow>();
    engine::RegisterComponent<Notification>();
    engine::RegisterComponent<NuclearTechWindow>();
    engine::RegisterComponent<OfflineBonusWindow>();
    engine::RegisterComponent<OrientationLayout>();
    engine::RegisterComponent<PowerFlowView>();
    engine::RegisterComponent<OverviewPanel>();
    engine::RegisterComponent<ScreenNotch>();
    engine::RegisterComponent<ShipOrdersWindow>();
    engine::RegisterComponent<Show_HideLeftMenu>();
    engine::RegisterComponent<ShrinksToFit>();
    engine::RegisterComponent<StickyFooter>();
    engine::RegisterComponent<SteamTechWindow>();
    engine::RegisterComponent<TopWindowMenu>();
    engine::RegisterComponent<Tutorial>();
    engine::RegisterComponent<TutorialBalloon>();
    engine::RegisterComponent<UIHomeWindow>();
    engine::RegisterComponent<UIPanelItem>();
    engine::RegisterComponent<UiSkin>();
    engine::RegisterComponent<WindowButton>();
    engine::RegisterComponent<WindowManager>();
    // Static members outlive the objects of a scene, so each class that keeps such state hands
    // over a function to clear it. The functions are passed here, not called. For UiSkin the reset
    // lets the next UiSkin::Register draw its pictures again.
    engine::Engine::RegisterStaticReset(UiSkin::ResetStatics);
    engine::Engine::RegisterStaticReset(Tutorial::ResetStatics);
    engine::Engine::RegisterStaticReset(Notification::ResetStatics);
    engine::Engine::RegisterStaticReset(OverviewHistory::ResetStatics);
    // OverviewHistory is not registered as a component here; it takes part only through static
    // functions. ResetStatics serves both as engine reset and as new-game hook, so it must stay
    // fit to run repeatedly.
    GameManager::OnTickEnd(OverviewHistory::RecordTick);  // the overview's graphs take one sample a tick
    GameManagerClasses::OnNewGame(OverviewHistory::ResetStatics);  // and start afresh with a new game
    RegisterUiCommands();
    RegisterUiState();
}
