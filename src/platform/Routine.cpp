// The routine scheduler.
//
// Each started routine is a task: a stack of coroutine frames (the routine and the routines it awaits,
// the innermost kept in the task itself)
// and what it waits for. Timers live in a timing wheel (slots of 1/128 s over 64 s, later ones in an
// overflow heap), so a routine that is not due costs nothing per frame. Every frame first collects what
// is due, then resumes it in start order, so a routine that waits again (even 0 seconds) waits for the
// next frame. Nested routines are run by a trampoline: the scheduler resumes the awaiting routine when
// the awaited one ends, so the native stack never grows with nesting depth.
#include <algorithm>
#include <cmath>
#include <queue>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/WorldInternal.h"

namespace engine {

namespace {

enum class WaitKind : uint8_t { None, Child, Timer, NextFrame, EndOfFrame, Until };

struct Task {
    uint32_t generation = 1;
    bool used = false;
    bool running = false;
    bool stopRequested = false;
    WaitKind wait = WaitKind::None;
    uint64_t seq = 0;
    Component* host = nullptr;
    int32_t prevOnHost = -1;
    int32_t nextOnHost = -1;
    Routine::Handle top;                   // the innermost frame: the one that runs
    std::vector<Routine::Handle> parents;  // the routines awaiting it, outermost first
};

struct UntilEntry {
    uint32_t index;
    uint32_t generation;
    std::function<bool()> predicate;
};

struct Entry {
    uint32_t index;
    uint32_t generation;
};

struct TimerEntry {
    double due;
    uint32_t index;
    uint32_t generation;
    uint64_t seq;
    bool operator>(const TimerEntry& o) const { return due > o.due; }
};

constexpr double kSlotsPerSecond = 128.0;
constexpr int64_t kSlotCount = 8192;
constexpr double kTolerance = 1e-6;

}  // namespace

struct RoutineScheduler {
    // Starting a routine inside a resume can grow this table: never hold a Task& across a resume.
    std::vector<Task> tasks;
    std::vector<uint32_t> freeTasks;
    int64_t current = -1;
    uint64_t nextSeq = 1;
    size_t running = 0;

    std::vector<std::vector<TimerEntry>> wheel = std::vector<std::vector<TimerEntry>>(kSlotCount);
    int64_t wheelTick = 0;  // slots before this one are processed
    std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<>> overflow;
    std::vector<Entry> nextFrame, nextFrameSwap;
    std::vector<Entry> endOfFrame, endOfFrameSwap;
    std::vector<UntilEntry> until;
    struct Ready {
        uint64_t seq;
        Entry entry;
    };
    std::vector<Ready> ready;

    static RoutineScheduler& Get() {
        static auto* s = new RoutineScheduler();  // never destroyed: hosts may outlive static destruction
        return *s;
    }

    Task* Resolve(Entry e) {
        if (e.index >= tasks.size()) return nullptr;
        Task& t = tasks[e.index];
        return t.used && t.generation == e.generation ? &t : nullptr;
    }

    Task& Current() {
        if (current < 0) {
            Log::Error("a routine wait was used outside of a running routine");
            std::terminate();
        }
        return tasks[static_cast<size_t>(current)];
    }
    Entry CurrentEntry() {
        Task& t = Current();
        return {static_cast<uint32_t>(current), t.generation};
    }

    uint32_t NewTask(Component* host) {
        uint32_t idx;
        if (!freeTasks.empty()) {
            idx = freeTasks.back();
            freeTasks.pop_back();
        } else {
            idx = static_cast<uint32_t>(tasks.size());
            tasks.emplace_back();
        }
        Task& t = tasks[idx];
        t.used = true;
        t.running = false;
        t.stopRequested = false;
        t.wait = WaitKind::None;
        t.seq = nextSeq++;
        t.host = host;
        t.prevOnHost = -1;
        t.nextOnHost = host->routineHead_;
        if (host->routineHead_ >= 0) tasks[static_cast<size_t>(host->routineHead_)].prevOnHost = static_cast<int32_t>(idx);
        host->routineHead_ = static_cast<int32_t>(idx);
        ++running;
        return idx;
    }

    void UnlinkFromHost(uint32_t idx) {
        Task& t = tasks[idx];
        if (!t.host) return;
        if (t.prevOnHost >= 0) tasks[static_cast<size_t>(t.prevOnHost)].nextOnHost = t.nextOnHost;
        else t.host->routineHead_ = t.nextOnHost;
        if (t.nextOnHost >= 0) tasks[static_cast<size_t>(t.nextOnHost)].prevOnHost = t.prevOnHost;
        t.host = nullptr;
        t.prevOnHost = t.nextOnHost = -1;
    }

    // Destroys the task's frames (innermost first) and frees the slot.
    void Kill(uint32_t idx) {
        Task& t = tasks[idx];
        UnlinkFromHost(idx);
        Routine::Handle innermost = std::exchange(t.top, {});
        std::vector<Routine::Handle> frames;
        frames.swap(t.parents);
        t.used = false;
        if (++t.generation == 0) t.generation = 1;
        freeTasks.push_back(idx);
        --running;
        // Frame destructors may start or stop routines: the task is already gone by then.
        if (innermost) innermost.destroy();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) it->destroy();
    }

    static void StopAllOf(Component* host) {
        auto& s = Get();
        while (host->routineHead_ >= 0) s.Stop(static_cast<uint32_t>(host->routineHead_));
    }

    void Stop(uint32_t idx) {
        Task& t = tasks[idx];
        if (t.running) {
            t.stopRequested = true;
            UnlinkFromHost(idx);
        } else {
            Kill(idx);
        }
    }

    void Resume(uint32_t idx) {
        int64_t saved = current;
        current = idx;
        tasks[idx].running = true;
        for (;;) {
            Routine::Handle top;
            {
                Task& t = tasks[idx];
                top = t.top;
                t.wait = WaitKind::None;
            }
            top.resume();
            Task& t = tasks[idx];
            if (t.stopRequested) {
                t.running = false;
                Kill(idx);
                break;
            }
            if (top.done()) {
                std::exception_ptr err = top.promise().error;
                if (t.parents.empty()) {
                    t.top = {};
                } else {
                    t.top = t.parents.back();
                    t.parents.pop_back();
                }
                top.destroy();
                if (err) {
                    try {
                        std::rethrow_exception(err);
                    } catch (const std::exception& e) {
                        Log::Error("routine stopped by an exception: {}", e.what());
                    } catch (...) {
                        Log::Error("routine stopped by an unknown exception");
                    }
                    t.running = false;
                    Kill(idx);
                    break;
                }
                if (!t.top) {
                    t.running = false;
                    Kill(idx);
                    break;
                }
                continue;  // resume the awaiting routine at once
            }
            if (t.wait == WaitKind::Child) continue;  // run the awaited routine at once
            t.running = false;
            break;
        }
        current = saved;
    }

    // Game time never goes below 0, so truncation is floor here (and needs no libm call).
    static int64_t TickOf(double time) { return static_cast<int64_t>(time * kSlotsPerSecond); }

    void AddTimer(Entry e, uint64_t seq, double due) {
        int64_t tick = TickOf(due);
        if (tick < wheelTick) tick = wheelTick;
        if (tick - wheelTick >= kSlotCount) {
            overflow.push({due, e.index, e.generation, seq});
            return;
        }
        wheel[static_cast<size_t>(tick % kSlotCount)].push_back({due, e.index, e.generation, seq});
    }

    void CollectTimers(double now) {
        const double limit = now + kTolerance;
        const int64_t nowTick = TickOf(limit);
        // Stale entries (stopped routines) are dropped when they are resumed: the generation differs.
        auto take = [&](const TimerEntry& te) { ready.push_back({te.seq, {te.index, te.generation}}); };
        if (nowTick >= wheelTick) {
            int64_t first = wheelTick;
            int64_t last = nowTick;
            if (last - first >= kSlotCount) first = last - kSlotCount + 1;  // a long jump: every slot once
            for (int64_t tick = first; tick <= last; ++tick) {
                auto& slot = wheel[static_cast<size_t>(tick % kSlotCount)];
                if (slot.empty()) continue;
                size_t keep = 0;
                for (size_t i = 0; i < slot.size(); ++i) {
                    if (slot[i].due <= limit) take(slot[i]);
                    else slot[keep++] = slot[i];
                }
                slot.resize(keep);
            }
            wheelTick = nowTick;  // the current slot may still hold later timers: it is scanned again
        }
        while (!overflow.empty()) {
            TimerEntry te = overflow.top();
            int64_t tick = TickOf(te.due);
            if (tick - wheelTick >= kSlotCount) break;
            overflow.pop();
            if (te.due <= limit) take(te);
            else wheel[static_cast<size_t>(tick % kSlotCount)].push_back(te);
        }
    }

    void ResumeReady() {
        auto bySeq = [](const Ready& a, const Ready& b) { return a.seq < b.seq; };
        if (!std::is_sorted(ready.begin(), ready.end(), bySeq)) std::sort(ready.begin(), ready.end(), bySeq);
        for (size_t i = 0; i < ready.size(); ++i) {
            const Ready r = ready[i];
            if (Task* t = Resolve(r.entry); t && t->seq == r.seq && t->wait != WaitKind::None) Resume(r.entry.index);
        }
        ready.clear();
    }

    void ResumeFrame() {
        double now = Time::time();
        nextFrameSwap.swap(nextFrame);
        for (Entry e : nextFrameSwap)
            if (Task* t = Resolve(e); t && t->wait == WaitKind::NextFrame) ready.push_back({t->seq, e});
        nextFrameSwap.clear();
        CollectTimers(now);
        if (!until.empty()) {
            size_t keep = 0;
            for (size_t i = 0; i < until.size(); ++i) {
                Entry e{until[i].index, until[i].generation};
                Task* t = Resolve(e);
                if (!t || t->wait != WaitKind::Until) continue;
                // Predicates are evaluated before anything resumes.
                if (until[i].predicate()) ready.push_back({t->seq, e});
                else if (keep != i) until[keep++] = std::move(until[i]);
                else ++keep;
            }
            until.resize(keep);
        }
        ResumeReady();
    }

    void ResumeEndOfFrame() {
        endOfFrameSwap.swap(endOfFrame);
        for (Entry e : endOfFrameSwap)
            if (Task* t = Resolve(e); t && t->wait == WaitKind::EndOfFrame) ready.push_back({t->seq, e});
        endOfFrameSwap.clear();
        ResumeReady();
    }

    void Reset() {
        for (uint32_t i = 0; i < tasks.size(); ++i)
            if (tasks[i].used) Kill(i);
        for (auto& s : wheel) s.clear();
        overflow = {};
        nextFrame.clear();
        endOfFrame.clear();
        until.clear();
        ready.clear();
        wheelTick = 0;
        current = -1;
    }
};

namespace detail {

void SuspendSeconds(double seconds) {
    auto& s = RoutineScheduler::Get();
    Entry e = s.CurrentEntry();
    if (seconds <= 0) {
        s.Current().wait = WaitKind::NextFrame;
        s.nextFrame.push_back(e);
        return;
    }
    Task& t = s.Current();
    t.wait = WaitKind::Timer;
    s.AddTimer(e, t.seq, std::max(0.0, Time::time()) + seconds);
}

void SuspendNextFrame() {
    auto& s = RoutineScheduler::Get();
    s.Current().wait = WaitKind::NextFrame;
    s.nextFrame.push_back(s.CurrentEntry());
}

void SuspendEndOfFrame() {
    auto& s = RoutineScheduler::Get();
    s.Current().wait = WaitKind::EndOfFrame;
    s.endOfFrame.push_back(s.CurrentEntry());
}

void SuspendUntil(std::function<bool()> predicate) {
    auto& s = RoutineScheduler::Get();
    s.Current().wait = WaitKind::Until;
    Entry e = s.CurrentEntry();
    s.until.push_back({e.index, e.generation, std::move(predicate)});
}

void SuspendOnChild(std::coroutine_handle<> child) {
    auto& s = RoutineScheduler::Get();
    Task& t = s.Current();
    t.wait = WaitKind::Child;
    t.parents.push_back(t.top);
    t.top = Routine::Handle::from_address(child.address());
}

void ResumeFrameRoutines() { RoutineScheduler::Get().ResumeFrame(); }
void ResumeEndOfFrameRoutines() { RoutineScheduler::Get().ResumeEndOfFrame(); }

void StopRoutinesOf(Component* host) { RoutineScheduler::StopAllOf(host); }

void ResetRoutines() { RoutineScheduler::Get().Reset(); }

}  // namespace detail

RoutineHandle StartRoutine(Component* host, Routine routine) {
    if (!routine.Valid()) return {};
    if (!host || !host->gameObject()->activeInHierarchy() || host->gameObject()->IsBeingDestroyed()) {
        Log::Warning("routine not started: its host '{}' is inactive or being destroyed",
                     host ? host->transform().Path() : std::string("(none)"));
        return {};
    }
    auto& s = RoutineScheduler::Get();
    uint32_t idx = s.NewTask(host);
    s.tasks[idx].top = routine.Release();
    uint32_t gen = s.tasks[idx].generation;
    s.Resume(idx);  // runs to its first wait
    return {idx, gen};
}

RoutineHandle Component::StartRoutine(Routine routine) { return engine::StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle handle) {
    auto& s = RoutineScheduler::Get();
    if (Task* t = s.Resolve({handle.index(), handle.generation()}); t && t->host == this) s.Stop(handle.index());
}

void Component::StopAllRoutines() { detail::StopRoutinesOf(this); }

bool RoutineHandle::IsRunning() const {
    auto& s = RoutineScheduler::Get();
    Task* t = s.Resolve({index_, generation_});
    return t && !t->stopRequested;
}

void RoutineHandle::Stop() const {
    auto& s = RoutineScheduler::Get();
    if (s.Resolve({index_, generation_})) s.Stop(index_);
}

size_t RunningRoutineCount() { return RoutineScheduler::Get().running; }

}  // namespace engine
