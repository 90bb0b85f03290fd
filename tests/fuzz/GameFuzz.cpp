// libFuzzer target: any text as a recording, played on a fresh game for a few hundred frames
// through the one step every door takes. Text that does not read as a recording is left to the
// input_script target. After every frame the world must hold together: the scene list is a sound
// chain whose ids were all issued, rise from head to tail and so are each there once, and it holds
// exactly the live slots of the tunnel, the orbs and the shots, each under its slot's id. The
// recording played again on a fresh game must give the same digest after every frame, whether
// anything watches the game or not. The quit key ends the game at the frame it comes before: that
// step and every later one draw nothing, and no input after it reaches the game or its watcher.

#include "FuzzChecks.h"
#include "RecordingGl.h"
#include "enemies/EnemySpawner.h"
#include "render/RenderState.h"
#include "scene/GameState.h"
#include "scene/SceneList.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/GameWatcher.h"
#include "shell/InputEvent.h"
#include "shell/InputScript.h"
#include "shell/StateDigest.h"
#include "shots/ShotController.h"
#include "tunnel/Tunnel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Enough for the tunnel to fill, orbs to come and shots to reach them; short enough to fuzz.
constexpr std::int32_t kMaxFrames = 400;
constexpr std::int32_t kFramesAfterLastInput = 120;
constexpr std::size_t kMostMembers = Tunnel::kSlots + EnemySpawner::kSlots + ShotController::kSlots;

struct Member {
    std::int32_t id;
    const Drawable* drawable;
};

// The scene list is a chain linked both ways, from head to tail, with ids that were issued and
// rise along it; it holds exactly the objects of the live slots, under the ids the slots keep.
void checkWorld(const Game& game) {
    const SceneList& scene = game.scene();
    std::array<Member, kMostMembers> listed{};
    std::size_t count = 0;
    const SceneNode* previous = nullptr;
    for (const SceneNode* node = scene.head(); node != nullptr; node = node->next) {
        require(count < kMostMembers, "the scene holds no more members than there are slots");
        require(node->prev == previous, "every scene node links back to the one before it");
        require(node->drawable != nullptr, "every scene node has something to draw");
        require(node->id >= 1 && node->id <= scene.lastId(), "every scene id was issued");
        require(previous == nullptr || node->id > previous->id,
                "scene ids rise from head to tail, so none is there twice");
        listed[count++] = {node->id, node->drawable};
        previous = node;
    }
    require(scene.tail() == previous, "the scene's tail is its last node");

    std::array<Member, kMostMembers> live{};
    std::size_t liveCount = 0;
    const Tunnel& tunnel = game.tunnel();
    require(tunnel.slotIndex() >= 0 && tunnel.slotIndex() < Tunnel::kSlots,
            "the tunnel's next slot is one of its slots");
    require(tunnel.segmentInSlot(tunnel.slotIndex()) == nullptr,
            "the tunnel's next slot is empty: one band fewer than slots");
    for (int slot = 0; slot < Tunnel::kSlots; ++slot) {
        if (const TunnelSegment* band = tunnel.segmentInSlot(slot)) {
            live[liveCount++] = {tunnel.segmentIdInSlot(slot), band};
        }
    }
    const EnemySpawner& spawner = game.spawner();
    require(spawner.lastSlot() >= 0 && spawner.lastSlot() < EnemySpawner::kSlots,
            "the orbs' last slot is one of their slots");
    for (int slot = 0; slot < EnemySpawner::kSlots; ++slot) {
        if (const Enemy* orb = spawner.enemyInSlot(slot)) {
            live[liveCount++] = {spawner.enemyIdInSlot(slot), orb};
        }
    }
    const ShotController& shots = game.shots();
    require(shots.lastSlot() >= 0 && shots.lastSlot() < ShotController::kSlots,
            "the shots' last slot is one of their slots");
    for (int slot = 0; slot < ShotController::kSlots; ++slot) {
        if (const Shot* shot = shots.shotInSlot(slot)) {
            live[liveCount++] = {shots.shotIdInSlot(slot), shot};
        }
    }
    std::sort(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(liveCount),
              [](const Member& a, const Member& b) { return a.id < b.id; });
    require(liveCount == count, "the scene holds as many members as there are live slots");
    for (std::size_t i = 0; i < count; ++i) {
        require(live[i].id == listed[i].id,
                "the scene holds the id of every live slot and no other");
        require(live[i].drawable == listed[i].drawable,
                "every live slot's object is in the scene under the slot's id");
    }

    require(spinSpeed == 0.0f || spinSpeed == 7.0f || spinSpeed == -7.0f,
            "the world spins at 0 or 7 degrees a frame, either way");
    require(texturingEnabled == 0 || texturingEnabled == 1, "texturing is on or off");
}

// Counts what the game lets a watcher hear.
class Counter : public GameWatcher {
public:
    void heard(const InputEvent& /*event*/) override { ++heard_; }
    void stepped(bool /*audible*/) override { ++stepped_; }
    std::size_t heard() const { return heard_; }
    std::int32_t stepped() const { return stepped_; }

private:
    std::size_t heard_ = 0;
    std::int32_t stepped_ = 0;
};

struct Plan {
    std::int32_t frames = 0;
    std::int32_t quitFrame = 0; // the step the quit key ends the game at; 0: it never comes
    std::size_t heard = 0;      // inputs that reach the game before it ends
};

Plan planOf(const std::vector<InputEvent>& events) {
    Plan plan;
    const std::int32_t last = events.empty() ? 0 : std::min(events.back().frame, kMaxFrames);
    plan.frames = std::min(kMaxFrames, last + kFramesAfterLastInput);
    for (const InputEvent& event : events) {
        if (event.frame > plan.frames) {
            break;
        }
        ++plan.heard;
        if (event.kind == InputEvent::Kind::Key && event.code == 'q') {
            plan.quitFrame = event.frame;
            break;
        }
    }
    return plan;
}

// Plays the recording on a fresh game; returns the digest after every frame drawn.
std::vector<std::uint64_t> play(InputScript script, const Plan& plan, bool checked) {
    startFreshGame();
    Game game;
    GameStep step(game);
    step.setReplay(&script);
    Counter counter;
    if (checked) {
        step.setWatcher(&counter);
    }
    std::vector<std::uint64_t> digests;
    digests.reserve(static_cast<std::size_t>(plan.frames));
    for (std::int32_t frame = 1; frame <= plan.frames; ++frame) {
        if (frame == plan.quitFrame) {
            break;
        }
        require(step.run(), "every step before the quit key is drawn");
        require(frameCount == frame, "the frame count is the number of steps drawn");
        if (checked) {
            checkWorld(game);
        }
        digests.push_back(StateDigest::of(game));
    }
    if (plan.quitFrame != 0) {
        // The step the quit key comes before, and one more: neither draws anything, and the
        // game stands as the inputs up to the quit key left it.
        gltest::setMode(gltest::Mode::Digest);
        require(!step.run(), "the step the quit key comes before is not drawn");
        require(game.quitRequested(), "the quit key asks the game to end");
        const std::uint64_t ended = StateDigest::of(game);
        require(!step.run(), "no step is drawn once the quit key has come");
        require(gltest::totalCalls() == 0, "nothing is drawn once the quit key has come");
        require(frameCount == plan.quitFrame - 1 && StateDigest::of(game) == ended,
                "the game stands still once the quit key has come");
        if (checked) {
            require(counter.stepped() == plan.quitFrame - 1, "the watcher hears every step drawn");
        }
        script.applyBefore(INT32_MAX,
                           [&step](const InputEvent& event) { step.input().dispatch(event); });
    } else {
        require(!game.quitRequested(), "only the quit key ends the game");
        if (checked) {
            require(counter.stepped() == plan.frames, "the watcher hears every step drawn");
        }
    }
    if (checked) {
        require(counter.heard() == plan.heard,
                "the watcher hears every input up to the quit key and none after it");
    }
    return digests;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputScript script;
    std::string error;
    if (!script.parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error)) {
        return -1; // not a recording: kept out of the corpus
    }
    const Plan plan = planOf(script.events());
    const std::vector<std::uint64_t> first = play(script, plan, true);
    const std::vector<std::uint64_t> again = play(script, plan, false);
    require(first == again,
            "the same recording on a fresh game gives the same digest after every frame, "
            "watched or not");
    return 0;
}
