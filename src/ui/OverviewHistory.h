// The history behind the overview's graphs: once per tick a sample of the business (money, sales, research
// and production per kind), kept in two fixed rings: the last in-game day, one sample a tick, and the last
// ten days, one sample (the mean) every ten ticks. Memory never grows with play time. The history lives in
// memory only: a loaded game starts its graphs at the load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class OverviewHistory {
public:
    enum Series : size_t { Money, Profit, Research, Solar, Wind, Steam, Nuclear, Hydro, kSeriesCount };

    struct Sample {
        double time = 0.0;  // engine time of the tick's end
        std::array<float, kSeriesCount> values{};
    };

    // A ring of the latest kCapacity samples, oldest first through At().
    class Ring {
    public:
        // A tick lasts at least 0.99 s and an in-game day 288 s: 300 samples hold a day (and ten days at
        // one sample every ten ticks).
        static constexpr size_t kCapacity = 300;
        size_t size() const { return count_; }
        const Sample& At(size_t i) const { return samples_[(start_ + i) % kCapacity]; }
        const Sample& Last() const { return At(count_ - 1); }
        void Push(const Sample& s);
        void Clear() { start_ = count_ = 0; }

    private:
        std::array<Sample, kCapacity> samples_{};
        size_t start_ = 0, count_ = 0;
    };

    static constexpr int kTicksPerTenDaySample = 10;
    static constexpr double kDaySeconds = 288.0;

    // Takes this tick's sample (listens to the tick's end: GameManager::OnTickEnd).
    static void RecordTick();
    // Adds a sample as a tick would (tests).
    static void Record(const Sample& sample);

    // A series' amount per second of real time over the last `seconds` of the day ring: the sum of the
    // samples after the window's first, over the time since it (a tick lasts longer than a second, and
    // longer with every building). 0 before two samples.
    static float PerRealSecond(Series series, double seconds);

    static const Ring& Day() { return day_; }
    static const Ring& TenDays() { return tenDays_; }
    // Changes with every sample (the graphs redraw only then).
    static uint64_t Version() { return version_; }

    static void ResetStatics();

private:
    static Ring day_, tenDays_;
    static Sample pending_;  // the sum of the ticks toward the next ten-day sample
    static int pendingTicks_;
    static float lastSold_;  // both centrals' sales at the last sample (-1: none yet)
    static uint64_t version_;
};
