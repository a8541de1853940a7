// Console commands of the interface:
//   notify TEXT [hint|alert|error]   a message through the scene's notification service
#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/ui/Text.h"
#include "ui/Notification.h"
#include "ui/UiRegistration.h"

namespace {

namespace Console = engine::Console;
constexpr const char* kNotifyUsage = "notify TEXT [hint|alert|error]";

// Matching is exact and case-sensitive. On false `out` is left as it was, so the Hint default set
// in Notify survives a last word that is ordinary text.
bool ParseKind(const std::string& word, Notification::Type& out) {
    if (word == "hint") out = Notification::Type::Hint;
    else if (word == "alert") out = Notification::Type::Alert;
    else if (word == "error") out = Notification::Type::Error;
    else return false;
    return true;
}

// The text is every word but a trailing kind ("notify Ship arrived hint"), or one quoted word.
void Notify(const std::vector<std::string>& args, engine::ConsoleContext& ctx) {
    if (args.empty()) throw engine::ConsoleError{fmt::format("usage: {}", kNotifyUsage)};
    Notification::Type type = Notification::Type::Hint;
    size_t words = args.size();
    // The kind is taken off only when a word remains for the text. "notify Ship arrived hint" has
    // 3 words, so the first 2 become "Ship arrived", while "notify hint" shows the word "hint"
    // itself.
    if (words >= 2 && ParseKind(args.back(), type)) --words;
    std::string text;
    for (size_t i = 0; i < words; ++i) text += (i ? " " : "") + args[i];
    Notification* service = engine::SceneService<Notification>::Get();
    if (!service) throw engine::ConsoleError{"there is no notification service in the scene"};
    // Asked before queueing so the console can tell a dropped message from a queued one. The
    // comparison uses the text with its tags; PlainText serves only the printed line.
    if (service->IsOnScreen(text)) {
        ctx.Print(fmt::format("dropped (already on screen): {}", engine::PlainText(text)));
        return;
    }
    service->DisplayNotification(text, type);
    ctx.Print(fmt::format("queued: {}", engine::PlainText(text)));
}

}  // namespace

void RegisterUiCommands() {
    Console::Register("notify", kNotifyUsage,
                      "shows TEXT in a notification banner of that kind (hint by default); TEXT may carry the "
                      "interface's rich-text tags (<b>, <i>, <color=#RRGGBB>), the console prints it plain",
                      Notify);
}
