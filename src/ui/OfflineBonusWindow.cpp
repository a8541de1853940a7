/*
 * Shows the static OfflineBonus state in a panel. Start has the offer evaluated and draws it, the
 * button claims it, and Update redraws only when the revision differs from the one last drawn, so
 * a changed offer needs a new revision to appear.
 */
#include "ui/OfflineBonusWindow.h"

#include "core/GameManagerClasses.h"
#include "persistence/OfflineBonus.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

void OfflineBonusWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("panel", panel);
    v("messageText", messageText);
    v("moneyText", moneyText);
    v("researchText", researchText);
    v("claim", claim);
}

void OfflineBonusWindow::Awake() {
    if (engine::Button* b = claim.Get()) b->onClick.push_back([] { OfflineBonus::Claim(); });
}

void OfflineBonusWindow::Start() {
    OfflineBonus::Evaluate();
    Refresh();
}

// The offer changes twice a game at most (start-up, the save's record, the claim): one comparison a frame.
void OfflineBonusWindow::Update() {
    if (shownRevision_ != OfflineBonus::revision) Refresh();
}

void OfflineBonusWindow::Refresh() {
    // Stored before the early return below; otherwise a hidden panel would be refreshed again
    // every frame.
    shownRevision_ = OfflineBonus::revision;
    if (engine::GameObject* p = panel.Get()) p->SetActive(OfflineBonus::panelShown);
    if (!OfflineBonus::panelShown) return;
    if (engine::Text* t = messageText.Get()) t->SetText(OfflineBonus::Message());
    if (engine::Text* t = moneyText.Get()) t->SetText(GameManagerClasses::FormatCurrency(OfflineBonus::offer.money));
    if (engine::Text* t = researchText.Get()) t->SetText(GameManagerClasses::FormatCurrency(OfflineBonus::offer.research));
}
