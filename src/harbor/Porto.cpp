/*
 * Carries a fuel order from payment to stock. ConfirmOrder charges it and starts the loading time,
 * HarborStaticUpdate counts that down and sends the ship, and Update on the harbor object starts
 * UnloadShip once the ship is docked; that routine adds the fuel to the stock and sends the ship
 * away. The order and the stock are class-wide, while unloading and the visible stacks need the
 * object. Stock is kept twice, as units in storage and as single containers, and withdrawals reach
 * the containers later through pendingContainerRemove.
 */
#include "harbor/Porto.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "platform/Camera.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"
#include "world/WorldRandom.h"

// Units already taken out of storage but not yet out of the containers; Update settles them
// through RemovePending.
Porto::Fuel Porto::pendingContainerRemove{};
Porto::Fuel Porto::storage{};
// Runs in step with standingLooks: one entry here for each look there. AppendContainers and
// RemovePending change both.
std::vector<Porto::InsideContainerData> Porto::containerInsideValue;
std::vector<int32_t> Porto::standingLooks;
// Seconds until the arrival notice; exactly -1 means that none is due.
float Porto::globalShippingTimeInfo = -1.0f;
std::optional<Porto::Fuel> Porto::shippingIncoming;
// Seconds of loading left before the ship sets out; -5 marks that nothing is loading.
float Porto::timeRemaining = -5.0f;
float Porto::initialTime = 0.0f;
bool Porto::shipIsComing = false;
int32_t Porto::selectedPathToHarbor = 0;
int32_t Porto::currentShippingPrice = 0;
bool Porto::shipUnloaded = false;
bool Porto::startedShipUnload = false;
int32_t Porto::unloadPassed = 0;
int32_t Porto::currentLevel = 1;
int32_t Porto::loadedPathLevel = 0;
std::vector<EditorPathMaker::PathData> Porto::toPath, Porto::fromPath;
std::vector<float> Porto::timeToHarbor;
std::optional<Porto::HarborRecord> Porto::currentSave;

namespace {

// The unloading under way on the harbor object (one at a time).
engine::RoutineHandle g_unload;

void Hint(const std::string& text) {
    Notification::Send(engine::SceneService<Notification>::Get(), text, Notification::Type::Hint, nullptr);
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

void Porto::ResetStatics() {
    pendingContainerRemove = {};
    storage = {};
    containerInsideValue.clear();
    standingLooks.clear();
    globalShippingTimeInfo = -1.0f;
    shippingIncoming.reset();
    timeRemaining = -5.0f;
    initialTime = 0.0f;
    shipIsComing = false;
    selectedPathToHarbor = 0;
    currentShippingPrice = 0;
    shipUnloaded = startedShipUnload = false;
    unloadPassed = 0;
    currentLevel = 1;
    loadedPathLevel = 0;
    toPath.clear();
    fromPath.clear();
    timeToHarbor.clear();
    currentSave.reset();
    g_unload = {};
}

// ---------------------------------------------------------------------------------------------------
// Counting and prices

int32_t Porto::GetContainersCount(const Fuel& amounts) {
    // Each kind is rounded up on its own, since kinds never share a container: if one held 10
    // units, 21 units would need (21 + 9) / 10 = 3. The 64-bit sum keeps the rounding from
    // overflowing on huge amounts.
    int64_t n = 0;
    for (int k = 0; k < kFuelKinds; ++k)
        if (amounts[k] > 0) n += (static_cast<int64_t>(amounts[k]) + containerCapacity[k] - 1) / containerCapacity[k];
    return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

// The result is 64-bit so that OrderRefused can compare it with the int32_t limit before
// ConfirmOrder narrows it.
int64_t Porto::PriceOf(const Fuel& amounts) {
    int64_t price = 0;
    for (int k = 0; k < kFuelKinds; ++k) price += kUnitPrice[k] * std::max<int64_t>(amounts[k], 0);
    return price;
}

// A level other than 1 or 2 falls to the third level's areas, so a caller has to check the range
// itself, as RoomAt does.
std::vector<Navio::ContainerArea>& Porto::AreasOf(int level) {
    return level == 1 ? containerAreaLVL1 : level == 2 ? containerAreaLVL2 : containerAreaLVL3;
}
const std::vector<Navio::ContainerArea>& Porto::AreasOf(int level) const {
    return level == 1 ? containerAreaLVL1 : level == 2 ? containerAreaLVL2 : containerAreaLVL3;
}

int32_t Porto::RoomAt(int level) const {
    if (level < 1 || level > 3) return 0;
    int32_t room = 0;
    for (const Navio::ContainerArea& a : AreasOf(level)) room += a.Room();
    return room;
}

float Porto::GetShipRealTripTime() {
    // The index can lie outside the table, for one when no paths are loaded; the trip then counts
    // as 0 seconds.
    if (selectedPathToHarbor < 0 || selectedPathToHarbor >= static_cast<int32_t>(timeToHarbor.size())) return 0.0f;
    return timeToHarbor[selectedPathToHarbor];
}

// The idle value of -5 reads as 0 here. The inner max keeps the upper bound from dropping below
// the lower one, which std::clamp does not allow.
float Porto::GetShipTimeRemaining() { return std::clamp(timeRemaining, 0.0f, std::max(initialTime, 0.0f)); }

// ---------------------------------------------------------------------------------------------------
// Orders

std::string Porto::OrderRefused(const Fuel& amounts) const {
    using L = Localisation;
    // The first reason that applies is returned, and an empty string means the order is accepted.
    // ConfirmOrder relies on that, so a new check must return a text that is not empty.
    if (shippingIncoming || shipIsComing || timeRemaining > 0.0f)
        return L::Choose("uma encomenda está a caminho", "an order is under way", "un pedido está en camino");
    // UnloadShip clears the order before the ship has sailed out of sight, so the test above does
    // not cover this stretch.
    if (Navio::ModelShown())
        return L::Choose("o último navio ainda está à vista", "the last ship is still in sight",
                         "el último barco todavía está a la vista");
    if (toPath.empty() || fromPath.empty())
        return L::Choose("o porto não tem rota para um navio", "the harbor has no path for a ship",
                         "el puerto no tiene ruta para un barco");
    // Counting and pricing treat a negative amount as 0, so a mixed order would get past them
    // unless it is turned down here.
    for (int32_t a : amounts)
        if (a < 0) return L::Choose("uma quantidade é menor que 0", "an amount is below 0", "una cantidad es menor que 0");
    const int32_t count = GetContainersCount(amounts);
    if (count == 0) return L::Choose("nada foi encomendado", "nothing is ordered", "no se pidió nada");
    if (count > kOrderLimit)
        return L::Choose("mais de 27 containers", "more than 27 containers", "más de 27 contenedores");
    // Room is measured in whole containers, so a nearly empty one takes up as much as a full one.
    if (GetCurrentContainerCount() + count > GetHarborMaxCapacity())
        return L::Choose("o porto não tem espaço para isso", "the harbor has no room for it",
                         "el puerto no tiene espacio para eso");
    const int64_t price = PriceOf(amounts);
    if (price > std::numeric_limits<int32_t>::max())
        return L::Choose("o preço é maior do que o dinheiro pode guardar", "the price is more than money can hold",
                         "el precio es mayor de lo que el dinero puede guardar");
    if (GameManager::Money < static_cast<double>(price))
        return L::Choose("dinheiro insuficiente", "too little money", "dinero insuficiente");
    return {};
}

// The order is checked again here, whatever the caller showed before. The price fits the narrowing
// cast because OrderRefused turns down anything above the int32_t limit.
bool Porto::ConfirmOrder(const Fuel& amounts) {
    if (!OrderRefused(amounts).empty()) return false;
    const int64_t price = PriceOf(amounts);
    SucessSold(GetContainersCount(amounts), amounts, static_cast<int32_t>(price));
    GameManagerClasses::RemoveMoney(static_cast<double>(price));
    return true;
}

void Porto::SucessSold(int32_t containerCount, const Fuel& values, int32_t price) {
    if (toPath.empty()) return;
    currentShippingPrice = price;
    // The path has to be drawn before globalShippingTimeInfo is set, because GetShipRealTripTime
    // looks up this index.
    selectedPathToHarbor = WorldRandom::Range(0, static_cast<int>(toPath.size()));
    shippingIncoming = values;
    initialTime = timeRemaining = static_cast<float>(containerCount) * kLoadingPerContainer;
    globalShippingTimeInfo = GetShipRealTripTime() + initialTime;
    // A new order is a new unloading: a flag left from the last one must not hold it back.
    shipUnloaded = false;
    startedShipUnload = false;
    unloadPassed = 0;
}

int64_t Porto::RefundValue() {
    if (!OrderLoading() || initialTime <= 0.0f) return 0;
    // The refund shrinks with the loading time left: at a price of 1000 with 15 of 60 seconds to
    // go it is 250. Fractions are cut off.
    return static_cast<int64_t>(static_cast<double>(GetShipTimeRemaining()) / initialTime * currentShippingPrice);
}

bool Porto::Refund() {
    if (!OrderLoading() || timeRemaining <= 1.0f) return false;
    // The value has to be read before CancelShipping, which clears both the price and the time it
    // is worked out from.
    const int64_t back = RefundValue();
    CancelShipping();
    GameManagerClasses::AddMoney(static_cast<double>(back));
    return true;
}

// Puts the timers back to their idle values, so that HarborStaticUpdate neither announces an
// arrival nor starts a trip. No money is returned here; Refund does that.
void Porto::CancelShipping() {
    currentShippingPrice = 0;
    shippingIncoming.reset();
    shipIsComing = false;
    timeRemaining = -5.0f;
    globalShippingTimeInfo = -1.0f;
}

// ---------------------------------------------------------------------------------------------------
// The class-wide frame

void Porto::HarborStaticUpdate() {
    const float dt = engine::Time::deltaTime();
    // Once the countdown has passed 0, the next frame announces the ship and sets exactly -1. Any
    // other value at or below 0 would raise the notice, so code that cancels an arrival must write
    // -1 itself.
    if (globalShippingTimeInfo > 0.0f) {
        globalShippingTimeInfo -= dt;
    } else if (globalShippingTimeInfo != -1.0f) {
        Hint(Localisation::Choose("O navio chegou ao porto.", "The ship arrived at the harbor.", "El barco llegó al puerto."));
        globalShippingTimeInfo = -1.0f;
    }
    if (timeRemaining > 0.0f) {
        timeRemaining -= dt;
    } else if (!shipIsComing && shippingIncoming && !Navio::isMoving && !toPath.empty()) {
        // The trip starts once the ship is at rest (a ship still sailing out would ignore it).
        timeRemaining = -5.0f;
        // The clamp keeps the index inside the table, whose size can differ from the one the path
        // was drawn for.
        const int32_t path = std::clamp(selectedPathToHarbor, 0, static_cast<int32_t>(toPath.size()) - 1);
        Navio::MoveToHarbor(toPath[path], GetContainersCount(*shippingIncoming), path);
        // The order stays in shippingIncoming until it is unloaded, so this flag is what stops the
        // next frame from starting the trip again.
        shipIsComing = true;
        GameManagerClasses::UpdateUI_Data();
    }
    // Comes after the launch, so a trip begun in this frame is followed from the same frame on.
    Navio::StaticUpdate();
}

// ---------------------------------------------------------------------------------------------------
// Stock and containers

int32_t Porto::GetFromStorage(stackItem item, int32_t amount) {
    const int k = static_cast<int>(item);
    if (k < 0 || k >= kFuelKinds || amount <= 0) return 0;
    const int32_t taken = std::min(amount, storage[k]);
    storage[k] -= taken;
    pendingContainerRemove[k] += taken;
    return taken;
}

namespace {
// Appends the containers of delivered amounts: full ones, then at most one partial one a kind.
void AppendContainers(Porto::Fuel amounts, const std::vector<int32_t>& looks) {
    // Counts over all kinds, so the looks passed in are handed out in delivery order. Containers
    // beyond the end of that list get a random look.
    size_t next = 0;
    const int kinds = static_cast<int>(Navio::ContainerLooks().size());
    WorldRandom::Reseed();  // one seed a delivery, then the draws in turn: its containers vary
    for (int k = 0; k < Porto::kFuelKinds; ++k)
        while (amounts[k] > 0) {
            // If a container held 10 units, an amount of 25 would be split into 10, 10 and 5.
            const int32_t value = std::min(amounts[k], Porto::containerCapacity[k]);
            amounts[k] -= value;
            Porto::containerInsideValue.push_back({value, k});
            Porto::standingLooks.push_back(next < looks.size() ? looks[next] : engine::Random::Range(0, kinds));
            ++next;
        }
}
}  // namespace

// Adds to the stock without a ship. Storage and containers have to grow by the same amounts, or
// later withdrawals would not match what stands in the harbor.
void Porto::Deliver(const Fuel& amounts) {
    for (int k = 0; k < kFuelKinds; ++k) storage[k] += std::max(amounts[k], 0);
    AppendContainers(amounts, {});
}

// Takes the withdrawn units out of the containers of one kind. With containers of 10, 4 and 10
// units and 12 to remove, the 4 goes first and is dropped, then the last 10 gives 8, leaving 10
// and 2. The debt is cleared at the start, so units the containers cannot cover are not carried
// over.
void Porto::RemovePending(int kind) {
    int32_t remaining = pendingContainerRemove[kind];
    pendingContainerRemove[kind] = 0;
    // The kind's containers, the emptiest first (equal values keep their order).
    std::vector<size_t> order;
    // Walking backwards puts the newest container first, and the stable sort keeps it ahead of
    // older ones with the same contents.
    for (size_t i = containerInsideValue.size(); i-- > 0;)
        if (containerInsideValue[i].item == kind) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [](size_t a, size_t b) { return containerInsideValue[a].value < containerInsideValue[b].value; });
    // Emptied containers are marked and removed afterwards, because order holds positions that
    // erasing on the way would shift.
    std::vector<bool> dropped(containerInsideValue.size(), false);
    int32_t emptied = 0;
    for (size_t i : order) {
        if (remaining <= 0) break;
        InsideContainerData& c = containerInsideValue[i];
        const int32_t take = std::min(remaining, c.value);
        c.value -= take;
        remaining -= take;
        if (c.value == 0) {
            dropped[i] = true;
            ++emptied;
        }
    }
    std::vector<InsideContainerData> kept;
    for (size_t i = 0; i < containerInsideValue.size(); ++i)
        if (!dropped[i]) kept.push_back(containerInsideValue[i]);
    containerInsideValue = std::move(kept);
    // Each emptied container leaves from the top of the stacks.
    for (int32_t i = 0; i < emptied && !standingLooks.empty(); ++i) standingLooks.pop_back();
}

// ---------------------------------------------------------------------------------------------------
// The harbor object

void Porto::Reflect(engine::FieldVisitor& v) {
    PObject_Base::Reflect(v);
    v("levelIcons", levelIcons);
    v("containerAreaLVL1", containerAreaLVL1);
    v("containerAreaLVL2", containerAreaLVL2);
    v("containerAreaLVL3", containerAreaLVL3);
    v("toPathLVL12", toPathLVL12);
    v("fromPathLVL12", fromPathLVL12);
    v("toPathLVL3", toPathLVL3);
    v("fromPathLVL3", fromPathLVL3);
    v("timeToHarborLVL12", timeToHarborLVL12);
    v("timeToHarborLVL3", timeToHarborLVL3);
    v("yAxisUp", yAxisUp);
    v("zAxisForward", zAxisForward);
}

// Levels 1 and 2 share their paths, so tables that are already filled are replaced only on a
// change between them and level 3. Setting loadedPathLevel to 0 beforehand forces a reload, which
// AfterRead uses.
void Porto::LoadPaths(int level) {
    const bool big = level >= 3;
    if (loadedPathLevel != 0 && (loadedPathLevel >= 3) == big && !toPath.empty()) return;
    toPath.clear();
    fromPath.clear();
    timeToHarbor = big ? timeToHarborLVL3 : timeToHarborLVL12;
    try {
        for (const std::string& name : big ? toPathLVL3 : toPathLVL12) toPath.push_back(EditorPathMaker::LoadPathFile(name));
        for (const std::string& name : big ? fromPathLVL3 : fromPathLVL12) fromPath.push_back(EditorPathMaker::LoadPathFile(name));
        if (toPath.empty() || fromPath.empty())
            throw engine::ContentError(fmt::format("{}: component Porto: the level-{} harbor names no path to or from it",
                                                   gameObject()->name(), level));
    } catch (const engine::ContentError& e) {
        // Without paths no ship sails: orders are refused until the content is mended.
        engine::Log::Error("{}", e.what());
        // Both tables are emptied even if one loaded in full, so that the harbor never keeps a way
        // in without a way out.
        toPath.clear();
        fromPath.clear();
    }
    // A path without its sailing time takes its length at the ship's speed.
    timeToHarbor.resize(toPath.size(), -1.0f);
    for (size_t i = 0; i < toPath.size(); ++i)
        if (!(timeToHarbor[i] > 0.0f)) timeToHarbor[i] = toPath[i].Length() / Navio::moveSpeed;
    loadedPathLevel = level;
}

void Porto::LoadIcon(int level) {
    // The harbor's catalog record shows the level's picture in the lists and its panel.
    if (!build || levelIcons.empty()) return;
    // With fewer icons than levels, the higher levels share the last icon.
    build->Icon = levelIcons[static_cast<size_t>(std::clamp(level - 1, 0, static_cast<int>(levelIcons.size()) - 1))];
}

void Porto::ShowLevel() {
    engine::Transform& t = gameObject()->transform();
    // The first three children are taken as the models of levels 1 to 3 in that order; later
    // children are left as they are.
    for (int i = 0; i < 3 && i < t.childCount(); ++i) t.GetChild(i)->gameObject()->SetActive(i == currentLevel - 1);
}

// Rebuilds the visible stacks from nothing: the standing containers first, then those already
// brought ashore in the current unloading. Nothing is read back from the scene, so the looks lists
// alone decide what appears.
void Porto::ShowContainers() {
    std::vector<Navio::ContainerArea>& areas = AreasOf(currentLevel);
    // Capped at the level's room: 5 standing and 2 unloaded in a harbor with room for 6 show 6.
    const size_t want = std::min(standingLooks.size() + static_cast<size_t>(std::max(unloadPassed, 0)), static_cast<size_t>(RoomAt(currentLevel)));
    std::vector<int32_t> looks(standingLooks.begin(), standingLooks.end());
    looks.insert(looks.end(), unloadLooks_.begin(), unloadLooks_.end());
    // Drops the looks beyond the cap, or fills up with look 0 when there are fewer looks than
    // containers.
    looks.resize(want, 0);
    // The areas of all three levels are emptied, so no stack of the former level is left behind
    // after Upgrade.
    for (int level = 1; level <= 3; ++level)
        for (Navio::ContainerArea& a : AreasOf(level)) a.Init(yAxisUp, zAxisForward);
    size_t next = 0;
    for (Navio::ContainerArea& a : areas)
        while (next < looks.size() && a.AddContainer(looks[next])) ++next;
    // Update compares this with the number of standing looks to see whether the stacks are out of
    // date.
    shown_ = want;
}

void Porto::Start() {
    PObject_Base::Start();
    LoadPaths(currentLevel);
    LoadIcon(currentLevel);
    ShowLevel();
    ShowContainers();
}

bool Porto::CanUpgradeNow() const {
    // Not while a ship is coming, at the dock or still sailing out along the old quay's paths.
    if (shipIsComing || Navio::ModelShown() || currentLevel >= 3) return false;
    // An order that is still loading does not hold the upgrade back, but the containers already
    // standing must fit the next level.
    return RoomAt(currentLevel + 1) >= GetCurrentContainerCount();
}

bool Porto::Upgrade() {
    if (!CanUpgradeNow()) return false;
    // The level goes up first because the calls below work from currentLevel.
    ++currentLevel;
    ShowLevel();
    LoadIcon(currentLevel);
    LoadPaths(currentLevel);
    ShowContainers();
    // An order still loading sails the new quay's path: its arrival follows that path's time.
    if (shippingIncoming && !shipIsComing) {
        // The new table may hold fewer paths than the old one. The inner max keeps the clamp's
        // bounds in order when the table is empty.
        selectedPathToHarbor = std::clamp(selectedPathToHarbor, 0, std::max(static_cast<int32_t>(toPath.size()) - 1, 0));
        // With 30 seconds of loading left and a new path of 80 seconds, the ship is due in 110.
        globalShippingTimeInfo = std::max(timeRemaining, 0.0f) + GetShipRealTripTime();
    }
    return true;
}

std::string Porto::PanelDescription() const {
    const int32_t room = GetHarborMaxCapacity();
    if (currentLevel >= 3)
        return fmt::format(fmt::runtime(Localisation::Choose("Nível 3 de 3: espaço para {} contêineres.",
                                                             "Level 3 of 3: room for {} containers.",
                                                             "Nivel 3 de 3: espacio para {} contenedores.")),
                           room);
    return fmt::format(fmt::runtime(Localisation::Choose(
                           "Nível {} de 3: espaço para {} contêineres. O próximo nível está na lista de Melhorias.",
                           "Level {} of 3: room for {} containers. The next level is in the Upgrades list.",
                           "Nivel {} de 3: espacio para {} contenedores. El siguiente nivel está en la lista de Mejoras.")),
                       currentLevel, room);
}

std::string Porto::UpgradeDescription(const std::string& upgrade) const {
    if (currentLevel >= 3) return PanelDescription();  // the last level: nothing further to offer
    return upgrade + fmt::format(fmt::runtime(Localisation::Choose(" Próximo nível: {}.", " Next level: {}.", " Siguiente nivel: {}.")),
                                 std::clamp(currentLevel + 1, 2, 3));
}

glm::vec3 Porto::ScreenPoint() const {
    const engine::Camera* cam = engine::Camera::main();
    // The point lies 2 units above the harbor's origin; without a main camera it is (-1, -1, -1).
    return cam ? cam->WorldToScreenPoint(gameObject()->transform().position() + glm::vec3(0, 2, 0)) : glm::vec3(-1);
}

engine::Routine Porto::UnloadShip() {
    // Stays set until the delivery is done. Meanwhile Update leaves the stacks to this routine,
    // and if the flag is set with no routine running, Update starts the unloading again.
    startedShipUnload = true;
    const int32_t n = shippingIncoming ? GetContainersCount(*shippingIncoming) : 0;
    // One container a second from the ship to the harbor. A resumed unloading goes on from what has
    // passed already; the containers only join the stock at the end, once.
    while (unloadPassed < n) {
        co_await engine::WaitSeconds(1.0);
        const int32_t look = Navio::GetContainer();
        // An empty cargo ends the loop early without loss to the player: the stock below is filled
        // from the order, not from the containers counted here.
        if (look < 0) break;
        unloadLooks_.push_back(look);
        ++unloadPassed;
        ShowContainers();
    }
    co_await engine::WaitSeconds(2.0);
    // A copy is needed because shippingIncoming is reset before the routine ends.
    const Fuel delivered = shippingIncoming.value_or(Fuel{});
    for (int k = 0; k < kFuelKinds; ++k) storage[k] += delivered[k];
    // Passing the looks on lets the containers keep the colours they had while being unloaded.
    // They now count as standing, so the unloading's own list and counter are cleared next, or
    // ShowContainers would count them twice.
    AppendContainers(delivered, unloadLooks_);
    unloadLooks_.clear();
    unloadPassed = 0;
    Hint(Localisation::Choose("Sua encomenda foi entregue ao porto.", "Your order was delivered to the harbor.",
                              "Su pedido fue entregado al puerto."));
    // The ship sails away.
    currentShippingPrice = 0;
    shippingIncoming.reset();
    shipIsComing = false;
    if (!fromPath.empty()) {
        const int32_t path = WorldRandom::Range(0, static_cast<int>(fromPath.size()));
        Navio::MoveAwayFromHarbor(fromPath[path], path);
    }
    GameManagerClasses::UpdateUI_Data();
    startedShipUnload = false;
    ShowContainers();
    // The routine still counts as running during this wait, so Update cannot start another
    // unloading until it is over.
    co_await engine::WaitSeconds(4.0);
    shipUnloaded = false;
}

void Porto::Update() {
    PObject_Base::Update();
    // There are two ways in. A fresh arrival needs the ship docked and at most half a second left
    // on the arrival countdown. An unloading marked as started but without a running routine, as
    // after a save is read, is taken up again whatever the countdown says.
    if (Navio::IsOnHarbor() && shipIsComing && !g_unload.IsRunning() &&
        ((!shipUnloaded && globalShippingTimeInfo <= 0.5f) || startedShipUnload)) {
        shipUnloaded = true;
        g_unload = StartRoutine(UnloadShip());
    }
    // Settled before the check below, so containers emptied in this frame also leave the stacks in
    // this frame.
    for (int k = 0; k < kFuelKinds; ++k)
        if (pendingContainerRemove[k] > 0) RemovePending(k);
    // Skipped while unloading, when the number shown includes containers that are not yet standing
    // and UnloadShip redraws the stacks itself.
    if (!startedShipUnload && shown_ != standingLooks.size()) ShowContainers();
}

// ---------------------------------------------------------------------------------------------------
// The save record

Porto::HarborRecord Porto::DefaultRecord() {
    // Carries over just the current stock; the other fields keep the record's own defaults.
    HarborRecord r;
    r.storage = Amounts{{storage.begin(), storage.end()}};
    return r;
}

Porto::SaveState Porto::SaveState::Take(const SaveContext&) {
    HarborRecord r;
    r.shipIsComing = shipIsComing;
    r.shipUnloaded = shipUnloaded;
    r.startedShipUnload = startedShipUnload;
    r.currentLevel = currentLevel;
    r.currentShippingPrice = currentShippingPrice;
    r.selectedPathToHarbor = selectedPathToHarbor;
    // 0 means that no paths have been loaded yet, and it is written as level 1.
    r.loadedPathLevel = std::max(loadedPathLevel, 1);
    r.timeRemaining = timeRemaining;
    r.initialTime = initialTime;
    if (shippingIncoming) r.shippingIncoming = Amounts{{shippingIncoming->begin(), shippingIncoming->end()}};
    r.storage = Amounts{{storage.begin(), storage.end()}};
    for (const InsideContainerData& c : containerInsideValue) r.containerInsideValue.push_back({c.value, c.item});
    // The standing containers' looks over the level's areas, in the order they are filled. A file whose
    // content has no areas keeps none.
    const Porto* harbor = engine::SceneService<Porto>::Get();
    // Runs on across the areas: with 5 looks and areas of 3 places each, the first takes 3 and the
    // second 2. An area left without looks is still written, with an empty stack.
    size_t next = 0;
    if (harbor)
        for (const Navio::ContainerArea& a : harbor->AreasOf(currentLevel)) {
            Navio::AreaRecord area;
            area.containers = Navio::Stack{};
            for (int32_t i = 0; i < a.Room() && next < standingLooks.size(); ++i) area.containers->textures.push_back(standingLooks[next++]);
            r.containerAreas.push_back(std::move(area));
        }
    return {r, Navio::SaveState::Take(), Porto::globalShippingTimeInfo};
}

void Porto::SaveState::Give(const SaveContext&) const {
    const HarborRecord& r = harbor;
    // A NaN would fail the "greater than 0" tests in HarborStaticUpdate and so pass for a time
    // that has run out, sending a ship or announcing one at once.
    auto finite = [](float v, float otherwise, const char* name) {
        if (Finite(v)) return v;
        engine::Log::Warning("save: the harbor's {} is not a number; it starts again from {}", name, otherwise);
        return otherwise;
    };
    // AreasOf, ShowLevel and the upgrade check count on a level from 1 to 3.
    currentLevel = std::clamp(r.currentLevel, 1, 3);
    if (currentLevel != r.currentLevel) engine::Log::Warning("save: harbor level {} read as {}", r.currentLevel, currentLevel);
    shipIsComing = r.shipIsComing;
    startedShipUnload = r.startedShipUnload;
    // A record written between the delivery and the reset of the flag would keep every later ship waiting.
    shipUnloaded = r.startedShipUnload && r.shipUnloaded;
    currentShippingPrice = std::max(r.currentShippingPrice, 0);
    timeRemaining = finite(r.timeRemaining, -5.0f, "loading time");
    initialTime = std::max(finite(r.initialTime, 0.0f, "order's loading time"), 0.0f);
    Porto::globalShippingTimeInfo = finite(globalShippingTimeInfo, -1.0f, "arrival time");
    shippingIncoming.reset();
    if (r.shippingIncoming) {
        Fuel f{};
        // Kinds missing from a short list stay 0, surplus entries are ignored and negative amounts
        // become 0.
        for (size_t k = 0; k < r.shippingIncoming->amounts.size() && k < kFuelKinds; ++k) f[k] = std::max(r.shippingIncoming->amounts[k], 0);
        shippingIncoming = f;
    }
    // Without an order nothing is due: a stray arrival time would announce a ship that never comes.
    if (!shippingIncoming && !shipIsComing) Porto::globalShippingTimeInfo = -1.0f;
    // Without a stock in the record, storage keeps its present value, and so does a kind that a
    // short list does not reach.
    if (r.storage)
        for (size_t k = 0; k < r.storage->amounts.size() && k < kFuelKinds; ++k) storage[k] = std::max(r.storage->amounts[k], 0);
    containerInsideValue.clear();
    // Entries without contents or of an unknown kind are dropped, because the kind is used as an
    // index elsewhere.
    for (const Content& c : r.containerInsideValue)
        if (c.value > 0 && c.item >= 0 && c.item < kFuelKinds) containerInsideValue.push_back({c.value, c.item});
    standingLooks.clear();
    for (const Navio::AreaRecord& a : r.containerAreas)
        if (a.containers) standingLooks.insert(standingLooks.end(), a.containers->textures.begin(), a.containers->textures.end());
    standingLooks.resize(containerInsideValue.size(), 0);  // one look a standing container
    // Counting starts again even if part of the cargo was already ashore. If an order of 10 has 6
    // containers left on the ship, UnloadShip stops when the seventh is not there and still
    // delivers the full amounts.
    unloadPassed = 0;
    currentSave = r;

    // The ship's state has to be in place first, since AfterRead decides by isMoving,
    // goingToHarbor and currentPathIndex whether a trip goes on.
    ship.Give();
    Porto::SaveState::AfterRead(r.selectedPathToHarbor);
}

void Porto::SaveState::AfterRead(int32_t selected) {
    Porto* harbor = engine::SceneService<Porto>::Get();
    // Makes LoadPaths read the tables again even if the level read uses the same set.
    loadedPathLevel = 0;
    if (harbor) {
        harbor->LoadPaths(currentLevel);
        harbor->LoadIcon(currentLevel);
        harbor->ShowLevel();
        harbor->ShowContainers();
    }
    const int32_t paths = static_cast<int32_t>(toPath.size());
    selectedPathToHarbor = selected >= 0 && selected < paths ? selected : 0;
    if (Navio::isMoving) {
        const auto& table = Navio::goingToHarbor ? toPath : fromPath;
        if (Navio::currentPathIndex >= 0 && Navio::currentPathIndex < static_cast<int32_t>(table.size())) {
            // Passes a pointer into the table, so the paths must be loaded before this point.
            Navio::ResumeTrip(&table[Navio::currentPathIndex]);
        } else {
            engine::Log::Warning("save: the ship's path {} is not one of the harbor's; the trip ends where it was", Navio::currentPathIndex);
            Navio::isMoving = false;
        }
    }
    // A routine left from before the read would work on the old order. If the record says that
    // unloading had begun, Update starts a new one.
    g_unload.Stop();
    g_unload = {};
}

Porto::FuelStock Porto::FuelStock::Take(const SaveContext&) {
    FuelStock f;
    // One entry a kind, in the order of the kinds. The pending units go along because storage has
    // already been reduced by them while the containers have not.
    for (size_t k = 0; k < kFuelKinds; ++k) f.stock.push_back({pendingContainerRemove[k], Porto::storage[k]});
    return f;
}

void Porto::FuelStock::Give(const SaveContext&) const {
    // Kinds beyond the end of a short list keep their present values.
    for (size_t k = 0; k < stock.size() && k < kFuelKinds; ++k) {
        pendingContainerRemove[k] = std::max(stock[k].pendingContainerRemove, 0);
        Porto::storage[k] = std::max(stock[k].storage, 0);
    }
}
