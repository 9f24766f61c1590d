#pragma once
// A sound emitter on an object. It plays one main clip (play/stop/isPlaying, optionally
// looped) and any number of overlapping one-shots. The fields are read live while voices
// play: volume scales everything the source plays, one-shots included; mute silences
// everything it plays, including one-shots already playing and those started while muted,
// and unmuting makes them heard again where they have got to.
//
// Playback needs the source to be enabled on an object active in the hierarchy: play and
// playOneShot do nothing otherwise, and disabling the source or deactivating its object
// stops everything it plays. With playOnEnable set, every enable or re-activation starts
// the clip again from its beginning.
//
// Voices advance in real time (see AudioSystem): a pause by time scale 0 does not freeze
// sound; the game mutes or deactivates its sources itself when it pauses.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class AudioSystem;

class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1;        // 0..1 (clamped when mixed)
    float pitch = 1;         // playback rate; 2 = an octave up and twice as fast
    bool mute = false;
    bool loop = false;       // the main clip repeats until stopped
    bool playOnEnable = false;
    // Optional fall-off with distance from the listener (off by default): full volume at
    // minDistance, silent at maxDistance, linear in between.
    bool attenuate = false;
    float minDistance = 1;
    float maxDistance = 100;

    // Starts `clip` from its beginning (restarting it if it plays). One-shots go on.
    void play();
    // Stops everything the source plays: the main clip and its one-shots.
    void stop();
    // True while the main clip plays (one-shots do not count).
    [[nodiscard]] bool isPlaying() const;
    // Plays `c` once on top of whatever plays, at volume × volumeScale.
    void playOneShot(ClipRef c, float volumeScale = 1);
    // The same with a clip of the library by name (for bound calls); unknown names are logged.
    void playOneShotNamed(std::string clipName, float volumeScale);
    // Number of voices (main clip and one-shots) playing now, heard or muted.
    [[nodiscard]] int voiceCount() const { return static_cast<int>(voices_.size()); }
    // Seconds into the main clip, 0 when it does not play.
    [[nodiscard]] double playbackTime() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<AudioSource>& t);

private:
    friend class AudioSystem;
    struct Voice {
        std::uint64_t id = 0;
        ClipRef clip;
        float volumeScale = 1;
        double startTime = 0;   // real time when it started
        double position = 0;    // seconds into the clip
        std::int64_t startFrame = 0;
        bool oneShot = false;
    };
    void startVoice(ClipRef c, float volumeScale, bool oneShot);
    std::vector<Voice> voices_;
};

}  // namespace plat
