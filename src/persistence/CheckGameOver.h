// Game over: a player short of money who can no longer make any. Money below 18000 and either no
// transformer left (money and the centrals' unsold energy together below 15000) or no producer left (that
// total below 3000), and that total cannot buy the cheapest unlocked piece that is missing (a transformer,
// a producer, or one of each), shows the game-over window with the reason. A player who spent the start
// money on panels and has not bought a transformer yet can still buy one: that game goes on. The first time in a game the player may continue once
// with 50000 more; after that only a restart is offered, which deletes the save file at the next start.
//
// One component of the game scene holds the window; the check is class-wide and runs after every removal
// of money, when an energy node is destroyed, when the component starts and after the save is applied.
#pragma once

#include <glm/vec4.hpp>

#include <functional>
#include <string>

#include "platform/GameObject.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class CheckGameOver : public engine::Component {
    VI_COMPONENT(CheckGameOver)
public:
    engine::Ref<engine::Button> continuar;
    engine::Ref<engine::Button> reiniciar;
    engine::Ref<engine::Text> textoContinuar;
    engine::Ref<engine::GameObject> janelaChanceGasta;  // shown after the continue was taken
    engine::Ref<engine::GameObject> janelaGameOver;
    engine::Ref<engine::Button> fecharChanceGasta;  // closes the note after the continue, and the backdrop
    glm::vec4 continuarColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 reiniciarColor{1.0f, 0.4f, 0.35f, 1.0f};

    // A continue is left in this game (stored as "GameOverLife").
    static bool chance;
    // The window is up, and whether it offers the continue (the state's `gameOver`).
    static bool windowShown;
    static bool continueOffered;

    // Why the game is lost: the pieces missing that money and the centrals' waiting energy cannot buy.
    enum class Reason { None, NoTransformer, NoProducer, NoTransformerNorProducer };
    static Reason reason;  // of the window shown
    static const char* ReasonName(Reason r);  // "noTransformer", ... (the state's `gameOver.reason`)
    // The cheapest building record unlocked at the current level that is a transformer (or a producer);
    // a negative value when there is none.
    static float CheapestUnlocked(bool transformer);

    static void Check();
    // The game-over window: the reason, the message for a continue left or not, the buttons' actions.
    void GameOver(Reason why = Reason::None);
    // The reason's line in the current language (empty for None).
    static std::string ReasonText(Reason r);
    // At start-up, before the save file is read: true once when the player chose to restart (the caller
    // deletes the save file).
    static bool DeleteOnStartup();

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    static void ResetStatics();

private:
    void Continue();
    void Restart();
    std::function<void()> continueAction_, restartAction_;
};
