// Input state, the per-frame input step, and the console's input commands.
#include "platform/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string_view>

#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine {

namespace {

// Collects injected touch, mouse and key events and turns them, once per frame, into the state
// that game code reads. The Inject functions queue into one shared InputState; the engine system's
// BeforeUpdate calls Step, which moves queued events into the current fields, and the Get
// functions read those. An event is therefore seen after the next step, so whoever drives input
// has to let frames run between a press and its release. The console commands in the second half
// do this: they check their arguments, inject an event and call RunFrames. Screen settings sit in
// the same state but take effect at once, without a step.
constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
constexpr float kDefaultDpi = 160.0f;

struct ScreenState {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    float dpi = kDefaultDpi;
    // While this is false, safeArea is ignored and the full screen rectangle is reported instead.
    bool safeAreaSet = false;
    Rect safeArea;
    // Raised by SetSize and SetSafeArea when a value really changes; a new dpi leaves it alone.
    unsigned long long version = 1;
};

// One mouse button or key. held lasts from frame to frame, while down and up are true just for the
// frame of the change, and at most one of them is set.
struct ButtonState {
    bool held = false, down = false, up = false;
    // Requested states in order of arrival, true for pressed, not yet shown in a frame.
    std::deque<bool> queue;

    // Applies at most one change per call and leaves the rest queued. With held false and a queue
    // of true, false, the first call gives down and held, the second gives up, and a third clears
    // both flags.
    void Step() {
        // Cleared before the early return below, so an edge does not stay set in a frame without
        // events.
        down = up = false;
        while (!queue.empty() && queue.front() == held) queue.pop_front();  // no change
        if (queue.empty()) return;
        held = queue.front();
        queue.pop_front();
        down = held;
        up = !held;
    }
    bool busy() const { return held || !queue.empty(); }
};

struct PendingTouch {
    int fingerId;
    TouchPhase phase;
    glm::vec2 position;
};

// Everything the getters report, next to what waits for the next step. Being one value, it can be
// put back to its defaults by a single assignment.
struct InputState {
    ScreenState screen;
    std::vector<Touch> touches;
    // Touch events in the order of injection. StepTouches takes what fits into one frame and puts
    // the rest back in the same order.
    std::vector<PendingTouch> pending;
    ButtonState mouse[3];
    // mousePos is what the getters report; pendingMousePos is the latest injected position, which
    // Step copies over.
    glm::vec2 mousePos{0.0f}, mouseDelta{0.0f}, pendingMousePos{0.0f};
    bool mousePresent = false, mousePosPending = false;
    glm::vec2 scroll{0.0f}, pendingScroll{0.0f};
    // Keyed by lower-case name. std::less<> lets Key search with a string_view without building a
    // string. Entries appear on the first injection of a key and stay until Reset.
    std::map<std::string, ButtonState, std::less<>> keys;
};

// A function-local static is built on first use, so the state is ready even for code that runs
// during static initialization.
InputState& I() {
    static InputState s;
    return s;
}

std::string LowerKey(std::string_view name) {
    std::string k(name);
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// The pointer leads into the touches vector, so it must not be kept across a push_back or an erase
// there.
Touch* FindTouch(int fingerId) {
    for (Touch& t : I().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// One frame of touches: every finger shows at most one change (see Input.h).
void StepTouches() {
    InputState& s = I();
    // Lifted touches were visible for one frame and go now. This has to come before the events are
    // read: a finger id that is pressed again must be taken as a new touch, not as a move of the
    // old one.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Positions at the start of this frame, from which the movement is measured at the end,
    // however many moves were folded together.
    std::map<int, glm::vec2> start;
    for (Touch& t : s.touches) {
        start[t.fingerId] = t.position;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    // What a finger has done in this frame: nothing, moved (further moves still fit), or begun or
    // ended (nothing more fits).
    enum class Step { None, Moving, Closed };
    std::map<int, Step> step;
    // Fingers with an event put off to the next frame. Their later events must wait too, or they
    // would overtake it.
    std::set<int> blocked;
    std::vector<PendingTouch> keep;
    for (const PendingTouch& e : s.pending) {
        Step& st = step[e.fingerId];
        // Example: Began, Moved and Ended for one finger arrive together. Frame one shows Began
        // and keeps the other two, frame two applies the move and keeps the lift, and frame three
        // shows Ended.
        if (blocked.count(e.fingerId) || st == Step::Closed) {
            blocked.insert(e.fingerId);
            keep.push_back(e);
            continue;
        }
        Touch* t = FindTouch(e.fingerId);
        const bool lift = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
        // An unknown finger starts a touch whatever the phase of its event, unless that is a lift,
        // so a Moved without a Began also shows as Began.
        if (!t) {
            if (lift) continue;  // a finger that is not down cannot be lifted
            Touch n;
            n.fingerId = e.fingerId;
            n.phase = TouchPhase::Began;
            n.position = n.rawPosition = e.position;
            s.touches.push_back(n);
            start[e.fingerId] = e.position;
            st = Step::Closed;
            continue;
        }
        // Any event that is not a lift counts as a move for a finger that is down, even a second
        // Began. Several in one frame merge into the last position.
        if (!lift) {
            t->position = e.position;
            st = Step::Moving;
            continue;
        }
        if (st == Step::Moving) {  // the lift waits for the next frame, so the move shows
            blocked.insert(e.fingerId);
            keep.push_back(e);
            continue;
        }
        // The lift may carry a new position; the loop at the end then reports that distance as
        // deltaPosition while the phase stays Ended or Canceled.
        t->position = e.position;
        t->phase = e.phase;
        st = Step::Closed;
    }
    s.pending = std::move(keep);
    // Phases are settled by net movement: a finger that went from x 100 to 120 and back to 100
    // within one frame stays Stationary with a zero delta. New touches are skipped and keep their
    // zero delta.
    for (Touch& t : s.touches) {
        if (t.phase == TouchPhase::Began) continue;
        t.deltaPosition = t.position - start[t.fingerId];
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != glm::vec2(0.0f)) t.phase = TouchPhase::Moved;
    }
}

// The whole input step. It must run once per frame, as a second call would wipe the down and up
// flags and the deltas before game code had read them.
void Step() {
    InputState& s = I();
    StepTouches();
    for (ButtonState& b : s.mouse) b.Step();
    for (auto& [name, k] : s.keys) k.Step();
    // Zeroed first, so a frame without a new position reports no movement.
    s.mouseDelta = glm::vec2(0.0f);
    if (s.mousePosPending) {
        s.mouseDelta = s.pendingMousePos - s.mousePos;
        s.mousePos = s.pendingMousePos;
        s.mousePosPending = false;
    }
    // Scroll is an amount, not a position: the sum gathered since the last step is shown for one
    // frame and then starts again from zero.
    s.scroll = s.pendingScroll;
    s.pendingScroll = glm::vec2(0.0f);
}

class InputSystem final : public EngineSystem {
public:
    // Before everything but scene loading (-100), which lands new content before anything looks.
    InputSystem() { Engine::RegisterSystem(this, -99); }
    void BeforeUpdate() override { Step(); }
    // Drops queued events along with the current state and returns the screen to its default size,
    // dpi and safe area.
    void Reset() override { I() = InputState{}; }
};
InputSystem g_inputSystem;

// Null for a button outside 0 to 2; the getters turn that into false.
const ButtonState* Mouse(int button) {
    if (button < 0 || button > 2) return nullptr;
    return &I().mouse[button];
}

// Looks a key up without regard to case. Null means that the key was never injected since the last
// reset, which the getters report as not pressed.
const ButtonState* Key(std::string_view name) {
    const auto& keys = I().keys;
    if (keys.empty()) return nullptr;  // no key was ever pressed (a headless run, mostly)
    // Lowered on the stack: the controls ask for a few keys every frame.
    char lowered[32];
    // Names that do not fit the 32-byte buffer take the slower path through a string; a name of
    // exactly 32 characters still fits, since no terminator is stored.
    if (name.size() > sizeof lowered) {
        auto it = keys.find(LowerKey(name));
        return it == keys.end() ? nullptr : &it->second;
    }
    for (size_t i = 0; i < name.size(); ++i)
        lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    auto it = keys.find(std::string_view(lowered, name.size()));
    return it == keys.end() ? nullptr : &it->second;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Screen

namespace Screen {
int width() { return I().screen.width; }
int height() { return I().screen.height; }
float dpi() { return I().screen.dpi; }
// Until an area is set, the result follows the screen size. Once set, the area stays as given, in
// pixels, and SetSize does not scale it.
Rect safeArea() {
    const ScreenState& s = I().screen;
    return s.safeAreaSet ? s.safeArea : Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
}
void SetSize(int w, int h) {
    ScreenState& s = I().screen;
    w = std::max(1, w);
    h = std::max(1, h);
    // Compared after clamping, so repeating a size, or giving 0 when the side is already 1, does
    // not raise the version.
    if (w == s.width && h == s.height) return;
    s.width = w;
    s.height = h;
    ++s.version;
}
void SetDpi(float d) { I().screen.dpi = d > 0.0f ? d : kDefaultDpi; }
void SetSafeArea(Rect area) {
    ScreenState& s = I().screen;
    // The first call counts as a change even if the area equals the full screen, because from then
    // on it no longer follows the size.
    if (s.safeAreaSet && s.safeArea == area) return;
    s.safeAreaSet = true;
    s.safeArea = area;
    ++s.version;
}
unsigned long long version() { return I().screen.version; }
}  // namespace Screen

// ---------------------------------------------------------------------------------------------------
// Input

namespace Input {

int touchCount() { return static_cast<int>(I().touches.size()); }
Touch GetTouch(int index) {
    const auto& t = I().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}
// Refers to the live list, which the next step changes in place; copy touches that are needed
// beyond this frame.
const std::vector<Touch>& touches() { return I().touches; }

bool GetMouseButtonDown(int b) {
    const ButtonState* s = Mouse(b);
    return s && s->down;
}
bool GetMouseButton(int b) {
    const ButtonState* s = Mouse(b);
    return s && s->held;
}
bool GetMouseButtonUp(int b) {
    const ButtonState* s = Mouse(b);
    return s && s->up;
}
glm::vec2 mousePosition() { return I().mousePos; }
glm::vec2 mouseDelta() { return I().mouseDelta; }
glm::vec2 mouseScrollDelta() { return I().scroll; }
bool mousePresent() { return I().mousePresent; }

bool GetKey(std::string_view name) {
    const ButtonState* s = Key(name);
    return s && s->held;
}
bool GetKeyDown(std::string_view name) {
    const ButtonState* s = Key(name);
    return s && s->down;
}
bool GetKeyUp(std::string_view name) {
    const ButtonState* s = Key(name);
    return s && s->up;
}

bool IsPointerOverUI(int pointerId) { return EventSystem::IsPointerOverUI(pointerId); }
GameObject* selectedObject() { return EventSystem::currentSelectedGameObject(); }

void BeginFrameEvents() {}

void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    I().pending.push_back(PendingTouch{fingerId, phase, position});
}
void InjectMouseButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    I().mouse[button].queue.push_back(down);
}
void InjectMousePosition(glm::vec2 position) {
    InputState& s = I();
    // Writing the current position here makes the next step compute a zero delta, instead of a
    // jump from (0, 0).
    if (!s.mousePresent) s.mousePos = position;  // the first position is no movement
    s.mousePresent = true;
    s.pendingMousePos = position;
    // A later position in the same frame replaces this one; the delta then covers the whole way
    // from the last shown position.
    s.mousePosPending = true;
}
void InjectScroll(glm::vec2 delta) { I().pendingScroll += delta; }
// Stored under the lower-case name, as Key searches that way; the entry is created if the key is
// new.
void InjectKey(std::string_view name, bool down) { I().keys[LowerKey(name)].queue.push_back(down); }

// A touch that shows Ended still counts as in use until the next step removes it, so its id is not
// handed out too early.
bool IsFingerInUse(int fingerId) {
    if (FindTouch(fingerId)) return true;
    for (const PendingTouch& p : I().pending)
        if (p.fingerId == fingerId) return true;
    return false;
}

}  // namespace Input

// ---------------------------------------------------------------------------------------------------
// Console commands

namespace {

// The finger put down by Hold, or -1 for none. g_heldAt has a meaning just while this is 0 or
// more.
int g_heldFinger = -1;
glm::vec2 g_heldAt{0.0f};
VI_STATIC_RESET([] { g_heldFinger = -1; });

// The lowest id above after that is neither down, queued nor held. Nothing is reserved: the id
// stays free until a touch is injected with it.
int FreeFinger(int after = -1) {
    for (int id = after + 1;; ++id)
        if (!Input::IsFingerInUse(id) && id != g_heldFinger) return id;
}

// Reads two arguments from index at without checking the length, so commands call ExpectArgs
// first. Fractions are accepted: on a screen 1920 wide, 1919.5 passes and 1920 fails.
glm::vec2 ParsePoint(const std::vector<std::string>& args, size_t at, const char* xName, const char* yName) {
    const double x = Console::ParseNumber(args[at], xName);
    const double y = Console::ParseNumber(args[at + 1], yName);
    const int w = Screen::width(), h = Screen::height();
    if (x < 0 || x >= w || y < 0 || y >= h)
        throw ConsoleError{fmt::format("point ({}, {}) is outside the screen (0..{} × 0..{}; origin bottom-left)",
                                       Console::Shown(args[at]), Console::Shown(args[at + 1]), w - 1, h - 1)};
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Turns an optional seconds argument into a frame count of at least 1, which callers rely on when
// they divide by it. With steps of 0.02 s, a default of 0.3 gives 15 frames; a default of 0 gives
// 1.
long long FramesFor(const std::vector<std::string>& args, size_t at, ConsoleContext& ctx, double defaultSeconds) {
    if (args.size() <= at) return std::max(1LL, std::llround(defaultSeconds / ctx.StepSeconds()));
    return std::max(1LL, Console::ParseSecondsAsFrames(args[at], "seconds", ctx.StepSeconds()));
}

void Tap(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, "tap X Y");
    const glm::vec2 p = ParsePoint(args, 0, "X", "Y");
    const int id = FreeFinger();
    Input::InjectTouch(id, TouchPhase::Began, p);
    // The frame shows Began; the one after the lift shows Ended.
    ctx.RunFrames(1);
    Input::InjectTouch(id, TouchPhase::Ended, p);
    ctx.RunFrames(1);
}

void Drag(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 4, 5, "drag X1 Y1 X2 Y2 [seconds]");
    const glm::vec2 a = ParsePoint(args, 0, "X1", "Y1");
    const glm::vec2 b = ParsePoint(args, 2, "X2", "Y2");
    // All arguments are parsed before the first touch is injected, so a bad one cannot leave a
    // finger down.
    const long long frames = FramesFor(args, 4, ctx, 0.3);
    const int id = FreeFinger();
    Input::InjectTouch(id, TouchPhase::Began, a);
    ctx.RunFrames(1);
    // Starts at 1 because Began already showed point a, and ends at t = 1, on b. From x 100 to 200
    // in 10 frames, the first move goes to 110 and the last to 200.
    for (long long i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Input::InjectTouch(id, TouchPhase::Moved, a + (b - a) * t);
        ctx.RunFrames(1);
    }
    Input::InjectTouch(id, TouchPhase::Ended, b);
    ctx.RunFrames(1);
}

void Pinch(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 3, 4, "pinch X Y SCALE [seconds]");
    const glm::vec2 c = ParsePoint(args, 0, "X", "Y");
    const double scale = Console::ParseFloat(args[2], "SCALE");
    // Written as a negated comparison so that NaN is refused too.
    if (!(scale > 0)) throw ConsoleError{fmt::format("SCALE must be above 0, got '{}'", args[2])};
    const long long frames = FramesFor(args, 3, ctx, 0.3);
    // The fingers start a quarter of the shorter screen side apart: 270 pixels on 1920 × 1080.
    // SCALE 2 then ends at 540.
    const float start = 0.25f * static_cast<float>(std::min(Screen::width(), Screen::height()));
    const float end = start * static_cast<float>(scale);
    const int f0 = FreeFinger();
    // f0 is not injected yet and would still look free, so the search for the second finger starts
    // above it.
    const int f1 = FreeFinger(f0);
    // Places a finger half the distance to the left (-1) or right (1) of the centre. With the
    // centre at x 960 and a distance of 270, they stand at 825 and 1095. Near an edge the clamp
    // keeps a finger on the screen, so the real spread can be smaller than asked for.
    auto at = [&](float distance, int side) {
        glm::vec2 p = c + glm::vec2(side * distance * 0.5f, 0.0f);
        return glm::clamp(p, glm::vec2(0.0f), glm::vec2(static_cast<float>(Screen::width() - 1), static_cast<float>(Screen::height() - 1)));
    };
    Input::InjectTouch(f0, TouchPhase::Began, at(start, -1));
    Input::InjectTouch(f1, TouchPhase::Began, at(start, 1));
    ctx.RunFrames(1);
    for (long long i = 1; i <= frames; ++i) {
        const float d = start + (end - start) * static_cast<float>(i) / static_cast<float>(frames);
        Input::InjectTouch(f0, TouchPhase::Moved, at(d, -1));
        Input::InjectTouch(f1, TouchPhase::Moved, at(d, 1));
        ctx.RunFrames(1);
    }
    Input::InjectTouch(f0, TouchPhase::Ended, at(end, -1));
    Input::InjectTouch(f1, TouchPhase::Ended, at(end, 1));
    ctx.RunFrames(1);
}

void Hold(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 2, 2, "hold X Y");
    const glm::vec2 p = ParsePoint(args, 0, "X", "Y");
    if (g_heldFinger >= 0) throw ConsoleError{"a finger is held already (release it first)"};
    // No further events follow until ReleaseHold, so after its Began frame the touch shows as
    // Stationary while other commands run.
    g_heldFinger = FreeFinger();
    g_heldAt = p;
    Input::InjectTouch(g_heldFinger, TouchPhase::Began, p);
    ctx.RunFrames(1);
}

void ReleaseHold(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 0, 0, "release");
    if (g_heldFinger < 0) throw ConsoleError{"no finger is held (hold X Y first)"};
    // The id is copied out because the marker is cleared before the lift is injected. The finger
    // is lifted where it went down.
    const int id = g_heldFinger;
    g_heldFinger = -1;
    Input::InjectTouch(id, TouchPhase::Ended, g_heldAt);
    ctx.RunFrames(1);
}

// The one-word names a keyboard gives its keys (as the window reports them, in lower case): a printable
// key by its character, the rest by these names.
bool IsKeyName(const std::string& name) {
    static constexpr std::string_view kNamed[] = {
        "return", "escape", "backspace", "tab", "space", "capslock", "printscreen", "scrolllock", "pause",
        "insert", "home", "pageup", "delete", "end", "pagedown", "right", "left", "down", "up", "numlock",
        "application", "menu", "help", "select", "stop", "again", "undo", "cut", "copy", "paste", "find", "mute"};
    // The space key is excluded here because it goes by the name "space".
    if (name.size() == 1) return std::isprint(static_cast<unsigned char>(name[0])) && name[0] != ' ';
    // Accepts f1 to f24. from_chars must use up the whole rest, so "f1x" fails, and a leading zero
    // as in "f01" is refused. Names of two or three letters starting with f never reach the table
    // below; a new one would need its own case.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        return ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 24 && name[1] != '0';
    }
    return std::find(std::begin(kNamed), std::end(kNamed), name) != std::end(kNamed);
}

// A key name as Input takes it: lower case, no spaces, a key the keyboard has.
std::string KeyArg(const std::string& text) {
    // Checked before the name lookup so that several words get a message of their own.
    if (text.empty() || text.find(' ') != std::string::npos)
        throw ConsoleError{fmt::format("key name '{}' is not one word (e.g. w, left, q, escape)", Console::Shown(text))};
    std::string name = LowerKey(text);
    if (!IsKeyName(name))
        throw ConsoleError{fmt::format("no key is named '{}' (a character such as w or 1, f1 to f24, or one of left, "
                                       "right, up, down, escape, return, space, tab, backspace, delete, home, end, "
                                       "pageup, pagedown, insert)",
                                       Console::Shown(text))};
    return name;
}

void KeyCommand(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 2, "key NAME [seconds]");
    const std::string name = KeyArg(args[0]);
    const long long frames = FramesFor(args, 1, ctx, 0.0);
    Input::InjectKey(name, true);
    // The key goes down in the first of these frames and stays held through the others; the extra
    // frame after the release shows it going up.
    ctx.RunFrames(frames);
    Input::InjectKey(name, false);
    ctx.RunFrames(1);
}

void Scroll(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 3, 3, "scroll X Y STEPS");
    const glm::vec2 p = ParsePoint(args, 0, "X", "Y");
    const double steps = Console::ParseNumber(args[2], "STEPS");
    // isfinite is needed because a comparison with NaN is false and would let it through.
    if (!std::isfinite(steps) || std::fabs(steps) > 1000.0)
        throw ConsoleError{fmt::format("STEPS must be a number from -1000 to 1000, got '{}'", Console::Shown(args[2]))};
    // Position and wheel go in before the same frame, so the scroll is seen with the pointer
    // already at the point. The mouse stays there afterwards.
    Input::InjectMousePosition(p);
    Input::InjectScroll({0.0f, static_cast<float>(steps)});
    ctx.RunFrames(1);
}

// Returns the index that the mouse state uses, so 1 is right and 2 is middle.
int ButtonArg(const std::string& text) {
    const std::string b = LowerKey(text);
    if (b == "left" || b == "0") return 0;
    if (b == "right" || b == "1") return 1;
    if (b == "middle" || b == "2") return 2;
    throw ConsoleError{fmt::format("BUTTON must be left, right or middle (or 0, 1, 2), got '{}'", Console::Shown(text))};
}

// The mouse alone (no touch): on the desktop the left button is also the first touch, which `drag` gives.
void MouseDrag(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 5, 6, "mousedrag BUTTON X1 Y1 X2 Y2 [seconds]");
    const int button = ButtonArg(args[0]);
    const glm::vec2 a = ParsePoint(args, 1, "X1", "Y1");
    const glm::vec2 b = ParsePoint(args, 3, "X2", "Y2");
    const long long frames = FramesFor(args, 5, ctx, 0.3);
    Input::InjectMousePosition(a);
    // The jump to the start point gets a frame of its own before the press; otherwise its
    // mouseDelta would show in the frame where the button goes down.
    ctx.RunFrames(1);
    Input::InjectMouseButton(button, true);
    ctx.RunFrames(1);
    for (long long i = 1; i <= frames; ++i) {
        Input::InjectMousePosition(a + (b - a) * (static_cast<float>(i) / static_cast<float>(frames)));
        ctx.RunFrames(1);
    }
    Input::InjectMouseButton(button, false);
    ctx.RunFrames(1);
}

// Matches the first path part against the root names and leaves the rest to Transform::Find.
// Several roots may share a name, so a root without the rest of the path does not end the search.
// Press uses it to tell an inactive object from a missing one.
GameObject* FindIncludingInactive(std::string_view path) {
    for (GameObject* root : AllRootObjects()) {
        const size_t slash = path.find('/');
        if (root->name() != path.substr(0, slash)) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// Disabled components do not count, so the search in Press goes on to the parent when an object's
// handlers are all disabled.
bool HasPointerHandler(GameObject* go) {
    for (const auto& c : go->components())
        if (c->enabled() && (dynamic_cast<IPointerClickHandler*>(c.get()) || dynamic_cast<IPointerDownHandler*>(c.get()) ||
                             dynamic_cast<IPointerUpHandler*>(c.get())))
            return true;
    return false;
}

// Refuses with a specific reason when a tap would not reach the element, and otherwise taps its
// centre as a real finger would. The checks come before any touch is injected, so a refused press
// leaves the input unchanged.
void Press(const std::vector<std::string>& args, ConsoleContext& ctx) {
    Console::ExpectArgs(args, 1, 1, "press PATH");
    const std::string& path = args[0];
    GameObject* go = FindGameObject(path);
    if (!go) {
        if (GameObject* hidden = FindIncludingInactive(path))
            throw ConsoleError{fmt::format("'{}' is not visible (it or an object above it is inactive)", hidden->transform().Path())};
        throw ConsoleError{fmt::format("no object '{}'", Console::Shown(path))};
    }
    RectTransform* rt = RectTransform::Of(go);
    if (!rt || !rt->canvas()) throw ConsoleError{fmt::format("'{}' is not an interface element", path)};
    // The element that takes the press: the object itself or the nearest handler above it.
    GameObject* handler = nullptr;
    for (GameObject* g = go; g && !handler; g = g->parentObject())
        if (HasPointerHandler(g)) handler = g;
    if (!handler) throw ConsoleError{fmt::format("'{}' does not react to presses (no button or handler)", path)};
    // Interactability is asked of the handler, not of the named object: a press on a button's
    // label depends on the button.
    if (RectTransform* hr = RectTransform::Of(handler))
        if (Selectable* s = hr->selectable(); s && !s->IsInteractable())
            throw ConsoleError{fmt::format("'{}' is not interactable", handler->transform().Path())};
    const Rect r = rt->GetWorldRect();
    glm::vec2 p = r.center();
    const glm::vec2 screenMax(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // An empty rectangle is refused along with a centre outside the screen. An element that is
    // partly visible passes as long as its centre is on the screen.
    if (r.width <= 0.0f || r.height <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= screenMax.x || p.y >= screenMax.y)
        throw ConsoleError{fmt::format("'{}' is off screen (its centre is ({:.1f}, {:.1f}))", path, p.x, p.y)};
    // Asks what a pointer at this point would hit, since another element may lie on top.
    const RaycastResult hit = EventSystem::Raycast(p);
    GameObject* top = hit.gameObject.Get();
    // The hit counts if it is the object, something below it, or an element whose click or down
    // event goes to the same handler. For a label inside a button, a hit on the button's
    // background is therefore accepted.
    const bool reaches = top && (top == go || top->transform().IsChildOf(&go->transform()) ||
                                 EventSystem::GetEventHandler<IPointerClickHandler>(top) == handler ||
                                 EventSystem::GetEventHandler<IPointerDownHandler>(top) == handler);
    if (!reaches)
        throw ConsoleError{top ? fmt::format("'{}' is covered at its centre by '{}'", path, top->transform().Path())
                               : fmt::format("'{}' takes no pointer events at its centre (no raycast target, or a "
                                             "canvas group lets them through)", path)};
    const int id = FreeFinger();
    Input::InjectTouch(id, TouchPhase::Began, p);
    ctx.RunFrames(1);
    Input::InjectTouch(id, TouchPhase::Ended, p);
    ctx.RunFrames(1);
}

constexpr const char* kScreenPoint =
    "X Y are screen pixels from the bottom-left corner, Y upwards (headless: 1920 × 1080; in the window, its size)";

// The constant exists so that its initializer runs and registers the commands during static
// initialization; Console::Register therefore has to work at that time.
const bool g_registered = [] {
    Console::Register("tap", "tap X Y", fmt::format("a finger down and up at a screen point, one frame each; {}", kScreenPoint),
                      Tap);
    Console::Register("drag", "drag X1 Y1 X2 Y2 [seconds]",
                      "a finger from one screen point to another over the seconds (0.3 by default); screen pixels as for tap",
                      Drag);
    Console::Register("pinch", "pinch X Y SCALE [seconds]",
                      "two fingers about a screen point, spreading (SCALE above 1) or closing (below 1) over the seconds "
                      "(0.3 by default); screen pixels as for tap",
                      Pinch);
    Console::Register("hold", "hold X Y", "a finger down at a screen point that stays down until release; pixels as for tap",
                      Hold);
    Console::Register("release", "release", "lifts the finger that hold put down", ReleaseHold);
    Console::Register("press", "press PATH",
                      "a tap at the centre of an interface element; PATH is its object path from its scene's root, names "
                      "joined by '/' (\"Canvas/Build Menu/Ok_\"), as the scene files under assets/Scenes name them",
                      Press);
    Console::Register("key", "key NAME [seconds]",
                      "holds a keyboard key for the seconds (one frame by default); NAME is one word as the keyboard "
                      "names it (w, left, q, escape)",
                      KeyCommand);
    Console::Register("scroll", "scroll X Y STEPS",
                      "the mouse wheel at a screen point, STEPS notches from -1000 to 1000 (above 0 away from the "
                      "player); pixels as for tap",
                      Scroll);
    Console::Register("mousedrag", "mousedrag BUTTON X1 Y1 X2 Y2 [seconds]",
                      "the mouse alone (no touch) with BUTTON (left, right or middle) held from one screen point to "
                      "another over the seconds (0.3 by default); pixels as for tap",
                      MouseDrag);
    return true;
}();

}  // namespace
}  // namespace engine
