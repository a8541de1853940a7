// Every test sees the game's components, resets, commands and state sections, as the game does
// after its start-up.
#include "app/GameBoot.h"

namespace {
[[maybe_unused]] const bool registered = (RegisterGame(), true);
}  // namespace
