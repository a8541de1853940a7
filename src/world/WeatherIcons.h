// The weather icons of the clock panel, drawn in code: a sun, a rain cloud, a storm cloud and a rain
// drop (the forecast's chance). A WeatherIcons component on the panel puts them in the sprite store when
// it wakes, before anything is drawn; an engine reset empties the store and the next wake draws them
// again.
#pragma once

#include <string_view>

#include "platform/GameObject.h"

namespace WeatherIconPaths {
inline constexpr std::string_view Sun = "World/Weather/Sun";
inline constexpr std::string_view Rain = "World/Weather/Rain";
inline constexpr std::string_view Storm = "World/Weather/Storm";
inline constexpr std::string_view Drop = "World/Weather/Drop";
}  // namespace WeatherIconPaths

class WeatherIcons : public engine::Component {
    VI_COMPONENT(WeatherIcons)
public:
    static void Register();
    void Awake() override { Register(); }
};
