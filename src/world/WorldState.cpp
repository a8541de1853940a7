// The world's part of the console's `state` JSON:
//   day (the day counter), clock ("HH:MM"), night, raining (the rain particles play), storm (thunder is on),
//   heavyRain (the rain, when it comes, is heavy: the storm-strength wind), rainChance (the day's forecast, percent), wind {speed (km/h), direction (heading in degrees, 0 toward
//   +z, 90 toward +x), held (by the console)}, river {fill, reservoir, outflow, damLevel, locked, surface (the
//   river surface's world height; null while the valley is not loaded)}.
// Per building: a dam's wheels, maxWheels and bursting; a water wheel's anchors {box, left, right} (the
// connection box on one bank and the two ropes' ends on the banks, null until found)
// and its lines {rope1, rope2, cable} (their points), and bankSearches (searches started since it was made).
// Without a day clock in the scene: day 1, 06:00, daytime, dry.
#include <nlohmann/json.hpp>

#include <cmath>

#include "core/GameState.h"
#include "energy/PObject_Base.h"
#include "world/BarragemTechnology.h"
#include "world/Chuva.h"
#include "world/WaterWheelTechnology.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "world/WindControl.h"
#include "world/WorldRegistration.h"

void RegisterWorldState() {
    using GameState::RegisterSection;
    GameState::RegisterBuildingFields([](const PObject_Base& building, nlohmann::json& out) {
        if (const auto* dam = dynamic_cast<const BarragemTechnology*>(&building)) {
            out["wheels"] = dam->GetWaterWheelAmount();
            out["maxWheels"] = dam->GetMaxWaterWheelAmount();
            out["bursting"] = dam->rompendo;
        }
        if (const auto* wheel = dynamic_cast<const WaterWheelTechnology*>(&building)) {
            auto end = [](const std::vector<glm::vec3>& line) {
                return line.size() < 2 ? nlohmann::json() : nlohmann::json{line.back().x, line.back().y, line.back().z};
            };
            const glm::vec3 box = wheel->connectionBoxWorldDefPos;
            const bool placed = std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.z);
            out["anchors"] = {{"box", placed ? nlohmann::json{box.x, box.y, box.z} : nlohmann::json()},
                              {"left", end(wheel->rope1)},
                              {"right", end(wheel->rope2)}};
            auto points = [](const std::vector<glm::vec3>& line) {
                nlohmann::json out = nlohmann::json::array();
                for (const glm::vec3& p : line) out.push_back({p.x, p.y, p.z});
                return out;
            };
            out["bankSearches"] = wheel->BankSearches();
            out["lines"] = {{"rope1", points(wheel->rope1)}, {"rope2", points(wheel->rope2)}, {"cable", points(wheel->cable)}};
        }
    });
    RegisterSection("day", [] {
        const DayManager* clock = engine::SceneService<DayManager>::Get();
        return nlohmann::json(clock ? clock->dia : 1);
    });
    RegisterSection("clock", [] {
        const DayManager* clock = engine::SceneService<DayManager>::Get();
        return nlohmann::json(DayManager::HourLabel(clock ? clock->horario : 360.0f));
    });
    RegisterSection("night", [] {
        const DayManager* clock = engine::SceneService<DayManager>::Get();
        return nlohmann::json(clock && clock->noite);
    });
    RegisterSection("raining", [] {
        const Chuva* rain = engine::SceneService<Chuva>::Get();
        return nlohmann::json(rain && rain->IsRaining());
    });
    RegisterSection("storm", [] {
        const Chuva* rain = engine::SceneService<Chuva>::Get();
        return nlohmann::json(rain && rain->TempestadeON);
    });
    RegisterSection("heavyRain", [] {
        const Chuva* rain = engine::SceneService<Chuva>::Get();
        return nlohmann::json(rain && rain->forte);
    });
    RegisterSection("rainChance", [] {
        const DayManager* clock = engine::SceneService<DayManager>::Get();
        return nlohmann::json(clock ? clock->chanceChuva : 0);
    });
    RegisterSection("river", [] {
        const RiverController::SaveState water = RiverController::Current();
        const RiverController* river = engine::SceneService<RiverController>::Get();
        return nlohmann::json{
            {"fill", water.currentFill},
            {"reservoir", water.currentBFill},
            {"outflow", water.vazaoBarragem},
            {"damLevel", water.lvlBarragem},
            {"locked", water.lockFill},
            {"surface", river ? nlohmann::json(river->SurfaceHeight()) : nlohmann::json()},
        };
    });
    RegisterSection("wind", [] {
        return nlohmann::json{
            {"speed", WindControl::windSpeed},
            {"direction", std::round(WindControl::HeadingDegrees(WindControl::windDirection) * 10.0f) / 10.0f},
            {"held", WindControl::held},
        };
    });
}
