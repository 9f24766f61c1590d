/*
 * Turns contact with a trigger point into a step of the running mission. A collider with a
 * matching tag, or a bullet particle, leads to AfterTrigger, which offers the point to the running
 * mission's mode first and looks for a road step under PPoint and SublevelPPoint only if the mode
 * declines. The other methods are the terms such steps are built from, plus operations that are
 * called by their registered names. They reach the UI, player, sound and game managers through
 * static instances and skip their work when one is absent. The first point created also serves as
 * the shared one, whose ParkingPoints others can borrow.
 */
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
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "platform/anim/tween.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/navigation_agent.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "triggers/road_steps.hpp"

using sceneops::child;
using sceneops::setActive;

// --- enumerations in scene files --------------------------------------------------------

namespace {
// Reads an enumerator as either its index or its name. An empty result means success; otherwise
// the result is the error message and `out` keeps its old value. With nine names, 8 is accepted
// and 9 gives "expected 0..8, got 9".
template <class E, std::size_t N>
std::string decodeEnum(const nlohmann::json& j, E& out,
                       const std::array<std::string_view, N>& names) {
    if (j.is_number_integer()) {
        // Read as a wide signed number so that the range is checked before the cast; a negative or
        // too large value never becomes an enumerator.
        const auto v = j.get<std::int64_t>();
        if (v < 0 || v >= static_cast<std::int64_t>(N))
            return fmt::format("expected 0..{}, got {}", N - 1, v);
        out = static_cast<E>(v);
        return {};
    }
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        // The index of the matching name is the enumerator's value, so the name table must keep
        // the order of the enumeration. The comparison is exact, including case.
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == s) {
                out = static_cast<E>(i);
                return {};
            }
        std::string all;
        for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        return "unknown name \"" + s + "\" (one of: " + all + ")";
    }
    // A fraction such as 2.0 ends here too, since only JSON integers count as numbers above.
    return "expected a name or a number";
}
}  // namespace

std::string plat::FieldCodec<point>::decode(const nlohmann::json& j, point& out, LoadContext&) {
    return decodeEnum(j, out, kPointNames);
}
void plat::FieldCodec<point>::encode(const point& v, nlohmann::json& out) {
    // Written as a name even if it was read as a number. The index is not checked, so `v` must be
    // a value the table covers.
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
    // Calls by name find a method through these strings, which the compiler does not check:
    // renaming one here breaks its callers only at run time.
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

// The lists and children a road step addresses (its row in road_steps.cpp says which): a
// missing one would make the step switch nothing in the middle of play.
void ParkingCollision::checkConventions(const ParkingCollision& c, plat::Validation& v) {
    if (v.standalone()) return;  // a template's references are resolved where it is placed
    // A point without a road step, or whose step has no check, passes without a finding.
    if (const RoadStep* step = findRoadStep(c.PPoint, c.SublevelPPoint); step && step->check) {
        StepCheck check(c, v);
        step->check(check);
    }
}

void ParkingCollision::onCreate() {
    // A handle to a point of an unloaded scene reads as empty, so it counts as none.
    if (!instance) instance = ref<ParkingCollision>();
}

void ParkingCollision::onFirstFrame() {
    if (auto* gm = runtime().findComponent<GameManager>()) gameManager = gm->ref<GameManager>();
}

// Nothing here disarms the point, so each further entry with a listed tag runs the step again
// unless the step itself disarms or deactivates the point.
void ParkingCollision::onTriggerEnter(plat::Collider& other) {
    plat::Object& entrant = other.object();  // the tag is that of the collider's object
    // Set before the tags are tested, so a step can read who entered; an entrant whose tag starts
    // nothing is recorded as well.
    Other = entrant.ref();
    if (entrant.compareTag("player")) AfterTrigger();
    if (entrant.compareTag("policeofficer")) AfterTrigger();
    if (entrant.compareTag("trainchild") || entrant.compareTag("Heli") ||
        entrant.compareTag("enemy"))
        AfterTrigger();
}

// Leaves Other as it was, so a step started by a bullet sees the last collider that entered, if
// there was one.
void ParkingCollision::onParticleHit(plat::Object& emitter) {
    if (emitter.compareTag("Bullet")) AfterTrigger();
}

// Looks in the shared point's list, not in that of the calling point. Returns null after logging
// which link is missing, so callers must test the result; `use` only words the message.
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
    // The size is tested first, as the list may be shorter than the index: with two entries, index
    // 2 is reported and never read.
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
    // The road's steps (the finish line, the oil tanker, trailers, goods).
    if (const RoadStep* step = findRoadStep(PPoint, SublevelPPoint); step && step->run) {
        step->run(*this);
        return;
    }
    switch (PPoint) {
        case point::startingPoint:
        case point::Helicargolevel:
        case point::TankLevel:
        case point::trainTransportJeepLevel:
        case point::machineGunLevel:
            // These categories have no road step to fall back on, so coming here means that no
            // mode is running or that it declined the point.
            logError(fmt::format("ParkingCollision {}: the running mission's mode has no {} step",
                                 object().path(), kPointNames[static_cast<std::size_t>(PPoint)]));
            break;
        default:
            break;  // another sub-kind of a road category, or a category outside 0..8
    }
}

// --- shared terms ---------------------------------------------------------------------------

namespace {
UiManager* ui() { return UiManager::instance.get(); }
PlayerManager* pm() { return PlayerManager::instance.get(); }
GameManager* gm() { return GameManager::instance.get(); }
// Null when there is no game manager and also when it has no level data, so callers need only one
// test.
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

// Takes a pointer to member, so the caller names the clip without holding a Sound_Manager; the
// clip is looked up only once the manager and its sound object are known to exist.
void ParkingCollision::playOneShot(plat::ClipRef Sound_Manager::*clip) {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->*clip);
}

// Returns null for an index past the end and for an empty entry alike, with an error in the log,
// so a step can skip that one point and carry on.
plat::Object* ParkingCollision::parkingPoint(std::size_t i) const {
    if (i < ParkingPoints.size() && ParkingPoints[i]) return ParkingPoints[i].get();
    logError(fmt::format(
        "ParkingCollision {} ({}/{}): ParkingPoints[{}] is missing (the list "
        "has {}); the step skips it",
        object().path(), kPointNames[static_cast<std::size_t>(PPoint)],
        kSublevelPointNames[static_cast<std::size_t>(SublevelPPoint)], i, ParkingPoints.size()));
    return nullptr;
}

// Counts from the parent's first child and includes this object, so sibling(0) is the point itself
// when it comes first.
plat::Object* ParkingCollision::sibling(std::size_t k) const { return child(object().parent(), k); }

void ParkingCollision::disarm() {
    if (auto* box = object().getComponent<plat::BoxCollider>()) box->setEnabled(false);
}

// The object stays active, and its children and other components are untouched; deactivating it
// would switch those off as well.
void ParkingCollision::hideOwnVisuals() {
    disarm();
    if (auto* a = object().getComponent<plat::Animator>()) a->setEnabled(false);
    if (auto* r = object().getComponent<plat::MeshRenderer>()) r->setEnabled(false);
}

// Destroys only the minimap component, not the object. Null is accepted, so a result of
// parkingPoint can be passed straight in.
void ParkingCollision::removeMarker(plat::Object* o) const {
    if (!o) return;
    if (auto* item = o->getComponent<plat::MinimapItem>()) runtime().destroy(item);
}

void ParkingCollision::audioSourcesStep() const {
    plat::Object* all = runtime().findObject("All Audio Sources");
    // The handle is kept so that the sources can be reached again through Sound_Manager after they
    // are switched off. If the object is not found, the old handle is cleared.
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

// Null clears the stored handle. A camera stored earlier is replaced but not switched off here.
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
    // Comes last so that the point ends up inactive even when it is itself the sibling switched on
    // just above.
    object().setActive(false);
}

// --- what the finish line and the goods delivery schedule by name ---------------------------

void ParkingCollision::win() {
    // May be empty, hence the test; it runs before the level is completed.
    if (StopFiring) StopFiring();
    if (GameManager* g = gm()) g->levelComplete();
}

// Only raises a flag in the level data; without a game manager or level data the call has no
// effect.
void ParkingCollision::vehicleParked() {
    if (GameLevelData* d = gld()) d->carParked = true;
}

void ParkingCollision::shipParked() {
    if (GameLevelData* d = gld()) d->shipParked = true;
}

// --- categories 3 to 6: the mode's steps ----------------------------------------------------

// The tank convoy's category step and the airlift's two operations by the scene's names: the
// running mode runs them.
void ParkingCollision::Tanklevel() { runModeStep(); }
// The string must match the operation name the mode tests for; a mismatch shows up only as a
// logged error.
void ParkingCollision::chainAttached() { runModeOperation("chainAttached"); }
void ParkingCollision::levelComplete() { runModeOperation("levelComplete"); }
// Scheduled by name in the tank convoy: the running mission's mode resumes its jets.
void ParkingCollision::jetsResume() {
    // Having no mode and having a mode without this method are treated alike: a line in the log,
    // not an error.
    if (PlayMode* mode = MissionRecord::runningMode(runtime());
        !mode || !runtime().callMethod(*mode, "jetsResume"))
        notYetBuilt("tank jetsResume");
}

// Unlike AfterTrigger, this does not go on to the road steps when the mode declines; it logs an
// error.
void ParkingCollision::runModeStep() {
    if (PlayMode* mode = MissionRecord::runningMode(runtime()); !mode || !mode->runStep(*this))
        logError(fmt::format("ParkingCollision {}: the running mission's mode has no {} step",
                             object().path(), kPointNames[static_cast<std::size_t>(PPoint)]));
}

void ParkingCollision::runModeOperation(std::string_view name) {
    if (PlayMode* mode = MissionRecord::runningMode(runtime());
        !mode || !mode->runOperation(*this, name))
        logError(fmt::format("ParkingCollision {}: the running mission's mode has no {} operation",
                             object().path(), name));
}

// --- officers ---------------------------------------------------------------------------

void ParkingCollision::activateOfficers(int i) { startSequence(officerAfter(i)); }

// Officer i appears i + 1 seconds after the call: officer 0 after 1 second, officer 2 after 3.
// Calls for 0, 1 and 2 made together therefore bring them out one second apart.
plat::Sequence ParkingCollision::officerAfter(int i) {
    co_await plat::RealSeconds(i + 1.0);
    // Tested after the wait, against the list as it is then, so a bad index is reported late. The
    // test for a negative index must come before the cast, which would turn -1 into a huge
    // position.
    if (i >= 0 && i < static_cast<int>(officers.size()) && officers[static_cast<std::size_t>(i)])
        officers[static_cast<std::size_t>(i)]->object().setActive(true);
    else
        logError(fmt::format("ParkingCollision {}: officers[{}] is missing", object().path(), i));
}
