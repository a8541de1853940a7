#include "ui/UiRegistration.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "ui/Notification.h"
#include "ui/OrientationLayout.h"
#include "ui/OverviewHistory.h"
#include "ui/OverviewPanel.h"
#include "ui/ScreenNotch.h"
#include "ui/Show_HideLeftMenu.h"
#include "ui/UIPanelItem.h"
#include "ui/UiSkin.h"
#include "ui/WindowButton.h"
#include "ui/WindowManager.h"

void RegisterUi() {
    engine::RegisterComponent<Notification>();
    engine::RegisterComponent<OrientationLayout>();
    engine::RegisterComponent<OverviewPanel>();
    engine::RegisterComponent<ScreenNotch>();
    engine::RegisterComponent<Show_HideLeftMenu>();
    engine::RegisterComponent<UIPanelItem>();
    engine::RegisterComponent<UiSkin>();
    engine::RegisterComponent<WindowButton>();
    engine::RegisterComponent<WindowManager>();
    engine::Engine::RegisterStaticReset(UiSkin::ResetStatics);
    engine::Engine::RegisterStaticReset(Notification::ResetStatics);
    engine::Engine::RegisterStaticReset(OverviewHistory::ResetStatics);
    RegisterUiCommands();
    RegisterUiState();
}
