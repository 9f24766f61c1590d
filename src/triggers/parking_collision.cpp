#include "triggers/parking_collision.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/sound_manager.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "modes/ship/ship_controller.hpp"
#include "platform/anim/tween.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/navigation_agent.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "triggers/scene_ops.hpp"

using sceneops::child;
using sceneops::setActive;

// --- enumerations in scene files --------------------------------------------------------

namespace {
template <class E, std::size_t N>
std::string decodeEnum(const nlohmann::json& j, E& out,
                       const std::array<std::string_view, N>& names) {
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < 0 || v >= static_cast<std::int64_t>(N))
            return fmt::format("expected 0..{}, got {}", N - 1, v);
        out = static_cast<E>(v);
        return {};
    }
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == s) {
                out = static_cast<E>(i);
                return {};
            }
        std::string all;
        for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        return "unknown name \"" + s + "\" (one of: " + all + ")";
    }
    return "expected a name or a number";
}
}  // namespace

std::string plat::FieldCodec<point>::decode(const nlohmann::json& j, point& out, LoadContext&) {
    return decodeEnum(j, out, kPointNames);
}
void plat::FieldCodec<point>::encode(const point& v, nlohmann::json& out) {
    out = std::string(kPointNames[static_cast<std::size_t>(v)]);
}
std::string plat::FieldCodec<sublevelPoint>::decode(const nlohmann::json& j, sublevelPoint& out,
                                                    LoadContext&) {
    return decodeEnum(j, out, kSublevelPointNames);
}
void plat::FieldCodec<sublevelPoint>::encode(const sublevelPoint& v, nlohmann::json& out) {
    out = std::string(kSublevelPointNames[static_cast<std::size_t>(v)]);
}

// --- registration and entry ----------------------------------------------------------------

void ParkingCollision::describe(plat::TypeInfo<ParkingCollision>& t) {
    using T = ParkingCollision;
    t.field("gameManager", &T::gameManager)
        .field("PPoint", &T::PPoint)
        .field("SublevelPPoint", &T::SublevelPPoint)
        .field("ParkingPoints", &T::ParkingPoints)
        .field("Timeline", &T::Timeline)
        .field("officers", &T::officers)
        .field("Other", &T::Other)
        .field("text", &T::text);
    t.method("AfterTrigger", &T::AfterTrigger)
        .method("win", &T::win)
        .method("vehicleParked", &T::vehicleParked)
        .method("shipParked", &T::shipParked)
        .method("Rcc_level", &T::Rcc_level)
        .method("activateOfficers", &T::activateOfficers)
        .method("chainAttached", &T::chainAttached)
        .method("Tanklevel", &T::Tanklevel)
        .method("levelComplete", &T::levelComplete)
        .method("jetsResume", &T::jetsResume);
    t.validate(&T::checkConventions);
}

// The entries of ParkingPoints, their children and the point's siblings the road steps
// address (P0 is entry 0, P1 entry 1, sibling k is child k of the point's parent). A missing
// one would make the step switch nothing in the middle of play.
void ParkingCollision::checkConventions(const ParkingCollision& c, plat::Validation& v) {
    if (v.standalone()) return;  // a template's references are resolved where it is placed
    const std::string step =
        fmt::format("the {}/{} step", kPointNames[static_cast<std::size_t>(c.PPoint)],
                    kSublevelPointNames[static_cast<std::size_t>(c.SublevelPPoint)]);
    auto points = [&](std::size_t n) {
        bool ok = c.ParkingPoints.size() >= n;
        if (!ok)
            v.error("ParkingPoints", fmt::format("{} uses P0..P{}; the list has {}", step, n - 1,
                                                 c.ParkingPoints.size()));
        for (std::size_t i = 0; ok && i < n; ++i)
            if (!c.ParkingPoints[i]) {
                v.error(fmt::format("ParkingPoints/{}", i), step + " uses it; it names no object");
                ok = false;
            }
        return ok;
    };
    auto children = [&](std::size_t i, std::size_t n) {
        const plat::Object* p = c.ParkingPoints[i].get();
        if (p->childCount() < n)
            v.error(fmt::format("ParkingPoints/{}", i),
                    fmt::format("{} uses children 0..{} of P{} ({}); it has {}", step, n - 1, i,
                                p->path(), p->childCount()));
    };
    auto siblings = [&](std::size_t n) {
        const plat::Object* parent = c.object().parent();
        const std::size_t have = parent ? parent->childCount() : 0;
        if (have < n)
            v.error(
                fmt::format("{} uses siblings 0..{} (children of the point's parent); "
                            "there are {}",
                            step, n - 1, have));
    };
    using S = sublevelPoint;
    switch (c.PPoint) {
        case point::startingPoint:
            points(1);
            siblings(3);
            break;
        case point::EndingPoint:
            if (points(2)) children(1, 3);
            break;
        case point::cutscene:
            if (c.SublevelPPoint == S::oilTanker) points(2);
            break;
        case point::trailerTransportJeepLevel:
            if (c.SublevelPPoint == S::transportCarParked && points(2)) {
                children(0, 4);
                children(1, 3);
            } else if (c.SublevelPPoint == S::timeline && points(2)) {
                children(0, 3);
                children(1, 3);
            } else if (c.SublevelPPoint == S::trailerParked) {
                siblings(3);
            } else if (c.SublevelPPoint == S::carParkingGarage && points(1)) {
                children(0, 4);
            }
            break;
        case point::goodsTransport:
            if (c.SublevelPPoint == S::levelCompleted && points(2)) {
                children(1, 3);
            } else if (c.SublevelPPoint == S::pickup) {
                points(1);
                siblings(3);
            }
            break;
        default:
            break;  // the other modes' categories: their modes check what they use
    }
}

void ParkingCollision::onCreate() {
    // A handle to a point of an unloaded scene reads as empty, so it counts as none.
    if (!instance) instance = ref<ParkingCollision>();
}

void ParkingCollision::onFirstFrame() {
    if (auto* gm = runtime().findComponent<GameManager>()) gameManager = gm->ref<GameManager>();
}

void ParkingCollision::onTriggerEnter(plat::Collider& other) {
    plat::Object& entrant = other.object();  // the tag is that of the collider's object
    Other = entrant.ref();
    if (entrant.compareTag("player")) AfterTrigger();
    if (entrant.compareTag("policeofficer")) AfterTrigger();
    if (entrant.compareTag("trainchild") || entrant.compareTag("Heli") ||
        entrant.compareTag("enemy"))
        AfterTrigger();
}

void ParkingCollision::onParticleHit(plat::Object& emitter) {
    if (emitter.compareTag("Bullet")) AfterTrigger();
}

plat::Object* ParkingCollision::sharedParkingPoint(plat::Runtime& rt, std::size_t index,
                                                   std::string_view use) {
    ParkingCollision* shared = instance.get();
    if (!shared) {
        rt.log().error(fmt::format(
            "ParkingCollision: no shared trigger point in this mission, so there is no {} "
            "(ParkingPoints[{}]) to show",
            use, index));
        return nullptr;
    }
    if (index >= shared->ParkingPoints.size() || !shared->ParkingPoints[index]) {
        rt.log().error(fmt::format(
            "ParkingCollision: the shared trigger point {} has {} ParkingPoints, so there is "
            "no {} (ParkingPoints[{}]) to show; the first point of the mission group must "
            "carry it",
            shared->object().path(), shared->ParkingPoints.size(), use, index));
        return nullptr;
    }
    return shared->ParkingPoints[index].get();
}

// --- the dispatch ---------------------------------------------------------------------------

void ParkingCollision::AfterTrigger() {
    // The running mission's mode runs the steps of its own categories (the soldier bus, the
    // helicopter, the tank convoy, the train transport, the machine-gun train).
    if (PlayMode* mode = MissionRecord::runningMode(runtime()); mode && mode->runStep(*this))
        return;
    switch (PPoint) {
        case point::EndingPoint:
            endingPointStep();
            break;
        case point::cutscene:
            cutsceneStep();
            break;
        case point::trailerTransportJeepLevel:
            trailerTransportStep();
            break;
        case point::goodsTransport:
            goodsTransportStep();
            break;
        case point::startingPoint:
        case point::Helicargolevel:
        case point::TankLevel:
        case point::trainTransportJeepLevel:
        case point::machineGunLevel:
            logError(fmt::format("ParkingCollision {}: the running mission's mode has no {} step",
                                 object().path(), kPointNames[static_cast<std::size_t>(PPoint)]));
            break;
        default:
            break;  // a category outside 0..8 does nothing
    }
}

// --- shared terms ---------------------------------------------------------------------------

namespace {
UiManager* ui() { return UiManager::instance.get(); }
PlayerManager* pm() { return PlayerManager::instance.get(); }
GameManager* gm() { return GameManager::instance.get(); }
GameLevelData* gld() {
    GameManager* g = gm();
    return g ? g->gameLevelData.get() : nullptr;
}
void caption(const std::string& t) {
    if (UiManager* u = ui()) u->cutscenecanvas(true, t);
}
}  // namespace

void ParkingCollision::showCaption() const { caption(text); }

void ParkingCollision::closeCaption() {
    if (UiManager* u = ui()) u->cutscenecanvas(false, "0");
}

void ParkingCollision::setBodyKinematic(bool on) {
    if (PlayerManager* p = pm(); p && p->rb) p->rb->setKinematic(on);
}

void ParkingCollision::playOneShot(plat::ClipRef Sound_Manager::*clip) {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->*clip);
}

plat::Object* ParkingCollision::parkingPoint(std::size_t i) const {
    if (i < ParkingPoints.size() && ParkingPoints[i]) return ParkingPoints[i].get();
    logError(fmt::format(
        "ParkingCollision {} ({}/{}): ParkingPoints[{}] is missing (the list "
        "has {}); the step skips it",
        object().path(), kPointNames[static_cast<std::size_t>(PPoint)],
        kSublevelPointNames[static_cast<std::size_t>(SublevelPPoint)], i, ParkingPoints.size()));
    return nullptr;
}

plat::Object* ParkingCollision::sibling(std::size_t k) const { return child(object().parent(), k); }

void ParkingCollision::disarm() {
    if (auto* box = object().getComponent<plat::BoxCollider>()) box->setEnabled(false);
}

void ParkingCollision::hideOwnVisuals() {
    disarm();
    if (auto* a = object().getComponent<plat::Animator>()) a->setEnabled(false);
    if (auto* r = object().getComponent<plat::MeshRenderer>()) r->setEnabled(false);
}

void ParkingCollision::removeMarker(plat::Object* o) const {
    if (!o) return;
    if (auto* item = o->getComponent<plat::MinimapItem>()) runtime().destroy(item);
}

void ParkingCollision::audioSourcesStep() const {
    plat::Object* all = runtime().findObject("All Audio Sources");
    if (Sound_Manager* sm = Sound_Manager::instance.get())
        sm->allAudioSources = all ? all->ref() : plat::Ref<plat::Object>();
    if (all) all->setActive(false);
}

void ParkingCollision::stopTheCar() const {
    if (PlayerManager* p = pm()) p->stopCar();
}

void ParkingCollision::carCameraActive(bool on) const {
    if (GameManager* g = gm()) setActive(g->RCC_MainCamera, on);
}

void ParkingCollision::carCameraFirstMode() const {
    if (GameManager* g = gm(); g && g->RCC_MainCamera) g->RCC_MainCamera->setMode(0);
}

void ParkingCollision::setCutsceneCamera(plat::Object* camera) const {
    if (GameManager* g = gm())
        g->cutsceneCamera = camera ? camera->ref() : plat::Ref<plat::Object>();
    setActive(camera, true);
}

void ParkingCollision::notYetBuilt(std::string_view step) const {
    logInfo(
        fmt::format("ParkingCollision {}: the {} step is not yet built", object().path(), step));
}

// --- category 0: the soldier bus stop (its step is the bus mode's) ----------------------

void ParkingCollision::Rcc_level() {
    if (PlayerManager* p = pm())
        for (std::size_t k = 0; k < 4; ++k) setActive(child(p->player, k), true);
    setActive(sibling(0), true);
    object().setActive(false);
}

// --- category 1: the finish line -----------------------------------------------------------

void ParkingCollision::endingPointStep() {
    stopTheCar();
    audioSourcesStep();
    if (Timer_Script* timer = Timer_Script::instance.get()) timer->timerStart = false;
    if (UiManager* u = ui()) {
        setActive(u->Gameplay_panel, false);
        setActive(u->pause_panel, false);
        setActive(u->RCC_Timer, false);
    }
    caption(text);
    if (UiManager* u = ui()) setActive(u->miniMap, false);
    hideOwnVisuals();
    carCameraActive(false);
    if (plat::Object* p1 = parkingPoint(1)) {
        setActive(child(p1, 0), true);
        setActive(child(p1, 1), true);
        setActive(child(p1, 2), false);
    }
    if (PlayMode* mode = MissionRecord::runningMode(runtime())) mode->finishLine();
    invoke("win", kEndingWinDelay);
}

void ParkingCollision::win() {
    MachineGunShooting::isfire = false;
    if (GameManager* g = gm()) g->levelComplete();
}

void ParkingCollision::vehicleParked() {
    if (GameLevelData* d = gld()) d->carParked = true;
}

void ParkingCollision::shipParked() {
    if (GameLevelData* d = gld()) d->shipParked = true;
}

// --- category 2: the oil tanker (the soldiers' steps are the bus mode's) ------------------

void ParkingCollision::cutsceneStep() {
    switch (SublevelPPoint) {
        case sublevelPoint::oilTanker: {
            if (GameManager* g = gm()) g->cutscenestart();
            setBodyKinematic(true);
            setActive(parkingPoint(1), true);
            setActive(parkingPoint(0), false);
            if (UiManager* u = ui()) {
                setActive(u->RCC_Canvas, false);
                setActive(u->miniMap, false);
            }
            caption(text);
            object().setActive(false);
            break;
        }
        default:
            break;
    }
}

// --- categories 3 to 6: the mode's steps ----------------------------------------------------

// The tank convoy's category step by the scene's name: the running mode runs it. The other
// three are steps of the helicopter and tank missions their issues build.
void ParkingCollision::Tanklevel() { runModeStep(); }
void ParkingCollision::chainAttached() { notYetBuilt("Helicargolevel/heliChainAttached"); }
void ParkingCollision::levelComplete() { notYetBuilt("airlift levelComplete"); }
// Scheduled by name in the tank convoy: the running mission's mode resumes its jets.
void ParkingCollision::jetsResume() {
    if (PlayMode* mode = MissionRecord::runningMode(runtime());
        !mode || !runtime().callMethod(*mode, "jetsResume"))
        notYetBuilt("tank jetsResume");
}

void ParkingCollision::runModeStep() {
    if (PlayMode* mode = MissionRecord::runningMode(runtime()); !mode || !mode->runStep(*this))
        logError(fmt::format("ParkingCollision {}: the running mission's mode has no {} step",
                             object().path(), kPointNames[static_cast<std::size_t>(PPoint)]));
}

// --- category 7: vehicles onto trailers and into garages --------------------------------

void ParkingCollision::trailerTransportStep() {
    switch (SublevelPPoint) {
        case sublevelPoint::transportCarParked:
            transportCarParkedStep();
            break;
        case sublevelPoint::timeline:
            timelineStep();
            break;
        case sublevelPoint::trailerParked:
            trailerParkedStep();
            break;
        case sublevelPoint::carParkingGarage:
            carParkingGarageStep();
            break;
        default:
            break;
    }
}

void ParkingCollision::transportCarParkedStep() {
    UiManager* u = ui();
    GameLevelData* d = gld();
    caption(text);
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->RCC_Canvas, true);
    }
    plat::Object* p0 = parkingPoint(0);
    removeMarker(p0);
    if (u) setActive(u->miniMap, false);
    setActive(child(p0, 0), false);
    int delivered = 0;
    if (d) delivered = d->transportcar += 1;
    if (delivered == 2) {
        if (plat::Object* p1 = parkingPoint(1)) setActive(child(p1, 2), true);
    } else if (delivered == 1) {
        setCutsceneCamera(child(p0, 2));
    }
    if (!Timeline.empty()) {
        setActive(Timeline[0], false);
        if (Timeline.size() > 1) setActive(Timeline[1], false);
    }
    if (PlayerManager* p = pm()) setActive(p->player, false);
    setActive(child(p0, 3), true);
    if (u) u->showBar(UiManager::kParkingCaption);
    if (d) d->carParked = true;
    carCameraActive(false);
    setActive(child(p0, 1), false);
    if (delivered == 2) {
        audioSourcesStep();
        invoke("win", kSecondCarWinDelay);
    }
}

void ParkingCollision::timelineStep() {
    UiManager* u = ui();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->miniMap, false);
    }
    caption(text);
    carCameraFirstMode();
    carCameraActive(false);
    stopTheCar();
    const int delivered = gld() ? gld()->transportcar : 0;
    if (delivered == 1) {
        if (plat::Object* p1 = parkingPoint(1)) setActive(child(p1, 2), true);
        if (Timeline.size() > 1)
            setActive(Timeline[1], true);
        else
            logError("ParkingCollision " + object().path() + ": Timeline[1] is missing");
    } else if (delivered == 0) {
        setCutsceneCamera(child(parkingPoint(0), 2));
        if (!Timeline.empty())
            setActive(Timeline[0], true);
        else
            logError("ParkingCollision " + object().path() + ": Timeline[0] is missing");
    }
}

void ParkingCollision::trailerParkedStep() {
    UiManager* u = ui();
    audioSourcesStep();
    caption(text);
    carCameraFirstMode();
    carCameraActive(false);
    setCutsceneCamera(sibling(0));
    stopTheCar();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->miniMap, false);
        if (u) u->showBar(UiManager::kParkingCaption);
    }
    if (GameLevelData* d = gld()) {
        d->levelComplete = true;
        d->carParked = true;
    }
    setActive(sibling(1), false);
    setActive(sibling(2), false);
}

void ParkingCollision::carParkingGarageStep() {
    UiManager* u = ui();
    GameLevelData* d = gld();
    caption(text);
    if (u) {
        setActive(u->RCC_Canvas, true);
        setActive(u->Gameplay_panel, false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->miniMap, false);
        if (u) u->showBar(UiManager::kParkingCaption);
    }
    stopTheCar();
    plat::Object* p0 = parkingPoint(0);
    removeMarker(p0);
    setActive(child(p0, 0), false);
    if (PlayerManager* p = pm()) setActive(p->player, false);
    setActive(child(p0, 2), true);
    int delivered = 0;
    if (d) {
        delivered = d->transportcar += 1;
        d->carParked = true;
    }
    setActive(child(p0, 1), false);
    carCameraFirstMode();
    if (GameManager* g = gm())
        g->cutsceneCamera = child(p0, 3) ? child(p0, 3)->ref() : plat::Ref<plat::Object>();
    carCameraActive(false);
    if (GameManager* g = gm()) setActive(g->cutsceneCamera, true);
    if (delivered == 2) {
        audioSourcesStep();
        if (d) d->levelComplete = true;
    }
}

// --- category 8: goods pick-up and delivery ---------------------------------------------

void ParkingCollision::goodsTransportStep() {
    switch (SublevelPPoint) {
        case sublevelPoint::levelCompleted:
            goodsLevelCompletedStep();
            break;
        case sublevelPoint::pickup:
            pickupStep();
            break;
        default:
            break;
    }
}

void ParkingCollision::goodsLevelCompletedStep() {
    UiManager* u = ui();
    audioSourcesStep();
    if (u) {
        setActive(u->miniMap, false);
        setActive(u->Gameplay_panel, false);
        setActive(u->RCC_Timer, false);
        setActive(u->pauseBtn, false);
        setActive(u->Ship_Panel, false);
    }
    PlayerManager* p = pm();
    if (p && p->rcc_player) {
        stopTheCar();
        invoke("vehicleParked", kVehicleParkedDelay);
    } else {
        if (Ship_Controller* ship = Ship_Controller::instance.get()) {
            ship->left = false;
            ship->right = false;
        }
        shipParked();
    }
    audioSourcesStep();
    if (GameLevelData* d = gld()) d->levelComplete = true;
    caption(text);
    carCameraActive(false);
    plat::Object* p1 = parkingPoint(1);
    setActive(child(p1, 0), true);
    setActive(child(p1, 1), false);
    if (u) u->showBar(UiManager::kUnloadingCaption);
    setActive(child(p1, 2), false);
}

void ParkingCollision::pickupStep() {
    UiManager* u = ui();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->RCC_Timer, false);
        setActive(u->pauseBtn, false);
        setActive(u->rcc_RespawnBtn, false);
    }
    caption(text);
    if (u) setActive(u->RCC_Canvas, true);
    stopTheCar();
    setBodyKinematic(true);
    carCameraActive(false);
    setActive(sibling(0), true);
    if (GameManager* g = gm())
        g->cutsceneCamera = sibling(0) ? sibling(0)->ref() : plat::Ref<plat::Object>();
    if (u) u->showBar(UiManager::kLoadingCaption);
    if (GameLevelData* d = gld()) {
        d->carParked = true;
        d->pickUp = true;
    }
    removeMarker(child(&object(), 0));
    setActive(parkingPoint(0), false);
    setActive(sibling(1), false);
    setActive(sibling(2), false);
    if (PlayerManager* p = pm()) p->SetPlayerPosition(&object());
    if (u) setActive(u->miniMap, false);
    disarm();
}

// --- officers ---------------------------------------------------------------------------

void ParkingCollision::activateOfficers(int i) { startSequence(officerAfter(i)); }

plat::Sequence ParkingCollision::officerAfter(int i) {
    co_await plat::RealSeconds(i + 1.0);
    if (i >= 0 && i < static_cast<int>(officers.size()) && officers[static_cast<std::size_t>(i)])
        officers[static_cast<std::size_t>(i)]->object().setActive(true);
    else
        logError(fmt::format("ParkingCollision {}: officers[{}] is missing", object().path(), i));
}
