/*
 * Holds the jet fight's templates, scene references, firing indices and jet lists as a plain base
 * struct. describeFields is a template so that the deriving type can register these inherited
 * members in its own TypeInfo; a member added to the struct is registered there only if it is also
 * added to that function.
 */
#pragma once
// The jet fight's part of the progress record (GameLevelData derives from it).

#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

// A declaration is enough for the Ref member below, which keeps the firing code's header out of
// this one.
class Jet_Firing;

struct JetFightData {
    plat::Template Bullet;
    plat::Template JetBlast;
    plat::Ref<plat::Object> enemy, companion;
    plat::Ref<plat::Object> jetCamera;  // nothing reads it
    plat::Ref<plat::Object> ShotPoint;
    plat::Ref<plat::Object> respawnPos;
    plat::Ref<plat::Image> health;
    plat::Ref<Jet_Firing> jet_fring;
    plat::Ref<plat::Text> EnemyJets_Text, PlayerJets_Text;
    int enemyIndex = 0;  // nothing reads it
    // JetFightMode draws r from 1 up, for companions, and rand from 0 up, for enemies; each is an
    // index into its list as it stood at the draw.
    int r = 0;
    int rand = 0;
    bool win = false;
    std::vector<plat::Ref<plat::Object>> playerObjects, enemyObjects;

    // The fields under the scene's names, on the type that derives from this one.
    template <class T>
    static void describeFields(plat::TypeInfo<T>& t) {
        t.field("Bullet", &T::Bullet)
            .field("JetBlast", &T::JetBlast)
            .field("enemy", &T::enemy)
            .field("companion", &T::companion)
            .field("jetCamera", &T::jetCamera)
            .field("ShotPoint", &T::ShotPoint)
            .field("respawnPos", &T::respawnPos)
            .field("health", &T::health)
            .field("jet_fring", &T::jet_fring)
            .field("EnemyJets_Text", &T::EnemyJets_Text)
            .field("PlayerJets_Text", &T::PlayerJets_Text)
            .field("enemyIndex", &T::enemyIndex)
            .field("r", &T::r)
            .field("rand", &T::rand)
            .field("win", &T::win)
            .field("playerObjects", &T::playerObjects)
            .field("enemyObjects", &T::enemyObjects);
    }
};
