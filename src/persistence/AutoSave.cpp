/*
 * Waits out the interval, then holds until saving is allowed and no object is being placed, calls
 * the given save and logs the outcome; a save that fails waits for the next full interval.
 */
#include "persistence/AutoSave.h"

#include "core/GameManagerClasses.h"
#include "persistence/SaveGameManager.h"
#include "platform/Log.h"

namespace AutoSave {

engine::Routine Run(std::function<bool()> save, double intervalSeconds) {
    while (true) {
        co_await engine::WaitSeconds(intervalSeconds);
        while (!SaveGameManager::SafeToSaveGame || GameManagerClasses::IsPlacingObject())
            co_await engine::WaitSeconds(kRetrySeconds);
        if (save())
            engine::Log::Info("autosave: game saved to {}", SaveGameManager::SavePath().string());
        else
            engine::Log::Warning("autosave: the game could not be saved (see above); trying again in a minute");
    }
}

}  // namespace AutoSave
