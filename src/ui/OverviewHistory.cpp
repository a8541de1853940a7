/*
 * Records the overview figures tick by tick in two ring buffers. RecordTick gathers one sample and
 * hands it to Record, which stores it in the first ring and adds it to a running sum whose mean
 * goes to the second.
 */
#include "ui/OverviewHistory.h"

#include "core/GameManager.h"
#include "platform/Time.h"
#include "ui/OverviewPanel.h"

OverviewHistory::Ring OverviewHistory::day_;
OverviewHistory::Ring OverviewHistory::tenDays_;
OverviewHistory::Sample OverviewHistory::pending_;
int OverviewHistory::pendingTicks_ = 0;
// Negative means that no tick has been recorded since the start or a reset.
float OverviewHistory::lastSold_ = -1.0f;
uint64_t OverviewHistory::version_ = 0;

void OverviewHistory::Ring::Push(const Sample& s) {
    if (count_ < kCapacity) {
        samples_[(start_ + count_) % kCapacity] = s;
        ++count_;
    } else {
        // When full, the oldest sample sits at start_; it is overwritten and the next one becomes
        // the oldest.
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
    // Updated after the subtraction: totals of 120 and then 150 give a profit of 30.
    lastSold_ = sold;
    s.values[Research] = f.research[2];
    for (size_t k = 0; k < f.production.size(); ++k) s.values[Solar + k] = f.production[k];
    Record(s);
}

void OverviewHistory::Record(const Sample& sample) {
    day_.Push(sample);
    for (size_t i = 0; i < kSeriesCount; ++i) pending_.values[i] += sample.values[i];
    if (++pendingTicks_ == kTicksPerTenDaySample) {
        Sample mean = pending_;
        for (float& v : mean.values) v /= static_cast<float>(kTicksPerTenDaySample);
        // The mean carries the time of the block's last tick.
        mean.time = sample.time;
        tenDays_.Push(mean);
        pending_ = {};
        pendingTicks_ = 0;
    }
    ++version_;
}
