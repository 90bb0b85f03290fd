// libFuzzer target: any text as an input file, as from a file or a shared link. Whatever the text,
// reading it must not crash, leak or run into undefined behaviour; a refusal is one printable line;
// every event and checkpoint read writes back as a line that reads the same; and the game, handed
// every event, plays on as it does for a player's own input.

#include "FuzzChecks.h"
#include "RecordingGl.h"
#include "scene/GameState.h"
#include "shell/Game.h"
#include "shell/GameStep.h"
#include "shell/InputEvent.h"
#include "shell/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    const bool read = script.parse(text, "fuzz", error);
    require(read == error.empty(), "an error message exactly when the text is refused");
    if (!read) {
        require(isOnePrintableLine(error), "a refusal is one line of printable text");
        // The name, a line number and the longest message with its excerpt of the line.
        require(error.size() < 200, "a refusal is short whatever the line held");
        return 0;
    }
    for (const InputEvent& event : script.events()) {
        const std::string line = formatInputEvent(event);
        const ParsedInputLine again = parseInputLine(line);
        require(again.error.empty() && again.event && *again.event == event,
                "every event read writes back as a line that reads as the same event");
    }
    for (const Checkpoint& checkpoint : script.checkpoints()) {
        const ParsedInputLine again = parseInputLine(formatCheckpoint(checkpoint));
        require(again.error.empty() && !again.event && again.checkpoint &&
                    *again.checkpoint == checkpoint,
                "every checkpoint read writes back as a line that reads as the same checkpoint");
    }

    // Played as a door plays a recording, through the one step: three frames with the events
    // stamped for them, then every later event at once (a far stamp need not cost a game of
    // frames), then one more step. The quit key stops it as it stops a player's game: no step is
    // drawn after it.
    startFreshGame();
    Game game;
    GameStep step(game);
    step.setReplay(&script);
    constexpr int kFrames = 3;
    for (int frame = 0; frame < kFrames; ++frame) {
        step.run();
    }
    script.applyBefore(INT32_MAX,
                       [&step](const InputEvent& event) { step.input().dispatch(event); });
    require(step.run() != game.quitRequested(), "a step is drawn exactly until the quit key");
    return 0;
}
