/*
 * Keeps recent game figures in two static rings. RecordTick builds a sample and Record stores it
 * in day_, adding it to a running sum whose mean goes to tenDays_ once enough ticks are in.
 * PerRealSecond reads rates from day_.
 */
#include "ui/OverviewHistory.h"

#include "core/GameManager.h"
#include "platform/Time.h"
#include "ui/OverviewPanel.h"

OverviewHistory::Ring OverviewHistory::day_;
OverviewHistory::Ring OverviewHistory::tenDays_;
OverviewHistory::Sample OverviewHistory::pending_;
int OverviewHistory::pendingTicks_ = 0;
float OverviewHistory::lastSold_ = -1.0f;
uint64_t OverviewHistory::version_ = 0;

void OverviewHistory::Ring::Push(const Sample& s) {
    if (count_ < kCapacity) {
        samples_[(start_ + count_) % kCapacity] = s;
        ++count_;
    } else {
        // When full, start_ is the oldest sample: it is overwritten and the next one becomes the
        // oldest.
        samples_[start_] = s;
        start_ = (start_ + 1) % kCapacity;
    }
}

void OverviewHistory::ResetStatics() {
    day_.Clear();
    tenDays_.Clear();
    pending_ = {};
    pendingTicks_ = 0;
    lastSold_ = -1.0f;
    version_ = 0;
}

void OverviewHistory::RecordTick() {
    const OverviewPanel::Figures f = OverviewPanel::Compute();
    const float sold = f.money[1] + f.money[2];  // both maps' centrals
    Sample s;
    s.time = engine::Time::time();
    s.values[Money] = GameManager::Money;
    // What the centrals sold in this tick (nothing is known of the tick before the first sample).
    s.values[Profit] = lastSold_ < 0.0f ? 0.0f : sold - lastSold_;
    // Updated after the subtraction: 100 before and 130 now gives a profit of 30.
    lastSold_ = sold;
    s.values[Research] = f.research[2];
    // Relies on production having the same order as the series from Solar on.
    for (size_t k = 0; k < f.production.size(); ++k) s.values[Solar + k] = f.production[k];
    Record(s);
}

float OverviewHistory::PerRealSecond(Series series, double seconds) {
    if (day_.size() < 2 || series >= kSeriesCount) return 0.0f;
    const double end = day_.Last().time;
    size_t first = day_.size() - 2;
    while (first > 0 && end - day_.At(first - 1).time <= seconds) --first;
    const double span = end - day_.At(first).time;
    if (!(span > 0.0)) return 0.0f;
    double sum = 0.0;
    // Skips the first sample, whose amount arose before the span. With times 0, 10, 20 and seconds
    // 10, only the last value counts, divided by 10.
    for (size_t i = first + 1; i < day_.size(); ++i) sum += day_.At(i).values[series];
    return static_cast<float>(sum / span);
}

void OverviewHistory::Record(const Sample& sample) {
    day_.Push(sample);
    for (size_t i = 0; i < kSeriesCount; ++i) pending_.values[i] += sample.values[i];
    if (++pendingTicks_ == kTicksPerTenDaySample) {
        Sample mean = pending_;
        for (float& v : mean.values) v /= static_cast<float>(kTicksPerTenDaySample);
        // The mean carries the time of its group's last sample.
        mean.time = sample.time;
        tenDays_.Push(mean);
        pending_ = {};
        pendingTicks_ = 0;
    }
    ++version_;
}
