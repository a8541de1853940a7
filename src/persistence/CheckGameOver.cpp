/*
 * Decides whether the player can still recover, and runs the window shown when not. Check counts
 * the buildings, adds up what can be spent and hands a reason to GameOver, which fills the window
 * and sets the two actions that the click handlers from Awake call. Continue spends the one chance
 * and pays money; Restart stores a flag that DeleteOnStartup reads at the next start. The
 * class-wide values describe the current game and window, while the settings GameOverLife and
 * GameOver carry the chance and the restart from one run to the next.
 */
#include "persistence/CheckGameOver.h"

#include <typeinfo>

#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "maps/LoadGame.h"
#include "persistence/SaveGameManager.h"
#include "platform/Log.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"

bool CheckGameOver::chance = true;
bool CheckGameOver::windowShown = false;
bool CheckGameOver::continueOffered = false;
CheckGameOver::Reason CheckGameOver::reason = CheckGameOver::Reason::None;

// Resets the values in memory only; the stored settings stay as they are, and DeleteOnStartup
// reads chance from them.
void CheckGameOver::ResetStatics() {
    chance = true;
    windowShown = false;
    continueOffered = false;
    reason = Reason::None;
}

const char* CheckGameOver::ReasonName(Reason r) {
    switch (r) {
        case Reason::NoTransformer: return "noTransformer";
        case Reason::NoProducer: return "noProducer";
        case Reason::NoTransformerNorProducer: return "noTransformerNorProducer";
        case Reason::None: break;
    }
    return "none";
}

namespace {

bool IsProducerType(GameManager::EnergyType type) {
    using T = GameManager::EnergyType;
    return type == T::Solar || type == T::Eolic || type == T::WaterWheel || type == T::Steam || type == T::Nuclear;
}

}  // namespace

// Keeps the lowest price seen, with -1 standing for nothing found yet, so the first fitting record
// is taken whatever it costs: prices 8000, 6000 and 7000 give 6000. Records that are not
// buildings, have no build template or unlock above the current level are passed over.
float CheckGameOver::CheapestUnlocked(bool transformer) {
    float cheapest = -1.0f;
    for (SO_Base* base : Catalog::All()) {
        const auto* record = dynamic_cast<const SO_Build*>(base);
        if (!record || !record->HasBuildTemplate() || record->UnlockLevel > GameManager::Level) continue;
        const bool fits = transformer ? record->EnergyType == GameManager::EnergyType::Transformator
                                      : IsProducerType(record->EnergyType);
        if (fits && (cheapest < 0.0f || record->GetPrice() < cheapest)) cheapest = record->GetPrice();
    }
    return cheapest;
}

void CheckGameOver::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("continuar", continuar);
    v("reiniciar", reiniciar);
    v("textoContinuar", textoContinuar);
    v("janelaChanceGasta", janelaChanceGasta);
    v("janelaGameOver", janelaGameOver);
    v("fecharChanceGasta", fecharChanceGasta);
    v("continuarColor", continuarColor);
    v("reiniciarColor", reiniciarColor);
}

void CheckGameOver::Awake() {
    // One action per button, whatever it does at the time: showing the window again replaces what the
    // buttons do instead of adding more.
    if (engine::Button* b = continuar.Get())
        b->onClick.push_back([this] {
            // The action stays empty until GameOver sets it, and calling an empty std::function
            // throws, hence the test.
            if (continueAction_) continueAction_();
        });
    if (engine::Button* b = reiniciar.Get())
        b->onClick.push_back([this] {
            if (restartAction_) restartAction_();
        });

    if (engine::Button* b = fecharChanceGasta.Get())
        b->onClick.push_back([this] {
            if (engine::GameObject* w = janelaChanceGasta.Get()) w->SetActive(false);
            // The backdrop is the image on this component's own object. Continue leaves it on
            // behind the note, so it goes off here, with the note.
            if (auto* backdrop = GetComponent<engine::Image>()) backdrop->SetEnabled(false);
        });
}

void CheckGameOver::Start() { Check(); }

void CheckGameOver::Check() {
    if (GameManager::Money >= 18000.0f) return;
    int producers = 0, transformers = 0;
    ElectricCentral* centrals[2] = {nullptr, nullptr};
    int found = 0;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        PObject_Base* b = ref.Get();
        if (!b) continue;
        // Producers are counted with their derived classes, but the transformer and central tests
        // match the exact type, so a class derived from either is not counted as one.
        if (dynamic_cast<GenericEnergyProducer*>(b)) ++producers;
        if (typeid(*b) == typeid(GenericEnergyTechnology)) ++transformers;
        if (typeid(*b) == typeid(ElectricCentral) && found < 2) centrals[found++] = static_cast<ElectricCentral*>(b);
    }
    // Without both centrals the check cannot tell: no game over.
    if (found < 2) return;
    // Unsold energy counts as money one for one: 4000 in hand with 1000 and 2000 waiting in the
    // centrals makes 7000, short without a transformer (below 15000) but not for want of a
    // producer alone (3000 or more).
    const double total = centrals[0]->GetExtraEnergy() + centrals[1]->GetExtraEnergy() + GameManager::Money;
    const bool shortOfMoney = (transformers == 0 && total < 15000.0) || (producers == 0 && total < 3000.0);
    if (!shortOfMoney) return;
    // Short, yet the game goes on while the total still buys what is missing.
    const bool noTransformer = transformers == 0, noProducer = producers == 0;
    // Adds the cheapest price of each missing piece. With a total of 7000 and no transformer, a
    // cheapest one at 6000 lets the game go on; if the producers are gone too and cost 2000, the
    // need is 8000 and the game is lost. A missing producer counts here even when the total is
    // above its own limit of 3000.
    double need = 0;
    for (auto [missing, isTransformer] : {std::pair{noTransformer, true}, std::pair{noProducer, false}}) {
        if (!missing) continue;
        const float price = CheapestUnlocked(isTransformer);
        // A negative price means no such piece is unlocked, and it adds nothing. If need stays 0,
        // the test below cannot keep the game going.
        if (price >= 0.0f) need += price;
    }
    if (need > 0.0 && total >= need) return;
    const Reason why = noTransformer && noProducer ? Reason::NoTransformerNorProducer
                       : noTransformer             ? Reason::NoTransformer
                                                   : Reason::NoProducer;
    if (CheckGameOver* window = engine::FindObjectOfType<CheckGameOver>(true)) window->GameOver(why);
}

std::string CheckGameOver::ReasonText(Reason r) {
    switch (r) {
        case Reason::NoTransformer:
            return Localisation::Choose(
                "Não resta nenhum transformador, e o dinheiro e a energia à espera nas centrais não compram um.",
                "No transformer is left, and your money and the energy waiting in the centrals cannot buy one.",
                "No queda ningún transformador, y el dinero y la energía en espera en las centrales no compran uno.");
        case Reason::NoProducer:
            return Localisation::Choose(
                "Não resta nenhuma usina, e o dinheiro e a energia à espera nas centrais não compram uma.",
                "No power plant is left, and your money and the energy waiting in the centrals cannot buy one.",
                "No queda ninguna planta de energía, y el dinero y la energía en espera en las centrales no compran una.");
        case Reason::NoTransformerNorProducer:
            return Localisation::Choose(
                "Não resta transformador nem usina, e o dinheiro e a energia à espera nas centrais não compram os dois.",
                "No transformer and no power plant are left, and your money and the energy waiting in the centrals cannot buy both.",
                "No quedan transformador ni planta de energía, y el dinero y la energía en espera en las centrales no compran los dos.");
        case Reason::None: break;
    }
    return {};
}

// Can be called again while the window is up: texts, colours and actions are set anew from the
// current chance. With Reason::None the message has no leading reason line.
void CheckGameOver::GameOver(Reason why) {
    reason = why;
    const std::string because = ReasonText(why);
    const std::string lead = because.empty() ? std::string() : because + "\n";
    if (engine::Text* message = textoContinuar.Get()) {
        if (chance) {
            message->SetText(lead + Localisation::Choose(
                "Não fique triste, você ainda tem 1 chance de continuar o jogo sem perder seu progresso.",
                "Do not be sad, you still have 1 chance to continue the game without losing your progress.",
                "No te quedes triste, todavía tienes 1 chance de continuar el juego sin perder tu progreso."));
            message->color = continuarColor;
        } else {
            message->SetText(lead + Localisation::Choose(
                "Parece que não é a primeira vez que você ve esta tela, agora não tem volta.",
                "It seems like this is not the first time you've seen this screen, now there's no turning back.",
                "Parece que no es la primera vez que usted ve esta pantalla, ahora no tiene vuelta."));
            message->color = reiniciarColor;
        }
    }
    if (engine::Button* b = continuar.Get()) b->interactable = chance;
    // Holds what this window offered; Continue clears chance but leaves this value until the next
    // window or reset.
    continueOffered = chance;
    restartAction_ = [this] { Restart(); };
    continueAction_ = [this] { Continue(); };
    // A note still open from an earlier continue is closed first, as both windows share the
    // backdrop.
    if (engine::GameObject* w = janelaChanceGasta.Get()) w->SetActive(false);
    if (engine::GameObject* w = janelaGameOver.Get()) w->SetActive(true);
    if (auto* backdrop = GetComponent<engine::Image>()) backdrop->SetEnabled(true);
    windowShown = true;
}

// The test on chance keeps a second click from paying again. The spent chance is written to the
// settings before the money is added, so a run that ends right after this still finds it used.
void CheckGameOver::Continue() {
    if (!chance) return;
    engine::Settings::SetInt("GameOverLife", 0);
    engine::Settings::Flush();
    chance = false;
    windowShown = false;
    GameManagerClasses::AddMoney(50000.0f);
    if (engine::GameObject* w = janelaChanceGasta.Get()) w->SetActive(true);
    if (engine::GameObject* w = janelaGameOver.Get()) w->SetActive(false);
}

// Stores two things for the next start: GameOver at 1 asks for the save file to be deleted, and
// GameOverLife back at 1 gives the new game its own continue. They are flushed before the scenes
// are unloaded.
void CheckGameOver::Restart() {
    engine::Settings::SetInt("GameOver", 1);
    engine::Settings::SetInt("GameOverLife", 1);
    engine::Settings::Flush();
    windowShown = false;
    // No save of the lost game while the scenes go; the next start deletes the file anyway.
    SaveGameManager::SafeToSaveGame = false;
    LoadGame::LoadingGame = true;
    GameManagerClasses::ResetStaticVar();
    GameManager::CurrentMapIndex = -1;
    // Loading the first scene alone unloads every other one (at the start of the next frame).
    engine::SceneManager::LoadScene(0, engine::LoadSceneMode::Single);
}

bool CheckGameOver::DeleteOnStartup() {
    // Read before the early return, because an ordinary start needs the stored chance too. The
    // default of 1 gives a player with no stored value the continue.
    chance = engine::Settings::GetInt("GameOverLife", 1) == 1;
    if (engine::Settings::GetInt("GameOver", 0) != 1) return false;
    // Cleared and flushed before returning true, so one restart deletes one save file and the
    // start after that keeps the new game's file.
    engine::Settings::SetInt("GameOver", 0);
    engine::Settings::Flush();
    return true;
}
