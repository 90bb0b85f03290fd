// The game's sound in the page. It is on unless the visitor turned it off last time (the choice is
// kept in localStorage) or the address says ?sound=off. The Sound button and the m key mute and
// unmute it: the key reaches the game's shell like any other, whose sound hears it there, and
// either way the shell says back what changed. A hidden page is silent.
//
// A browser lets sound start only after a key, click or touch. Emscripten's OpenAL resumes its
// audio context at the first that reaches the runtime; a replay holds the player's input back
// from the runtime, so this part, linked in ahead of the replay's, resumes it too. A browser with
// no output, or an audio context that will not start, says so once, and the game plays on silent.
//
// Linked in ahead of Emscripten's runtime, after the page's own script.
(function () {
  'use strict';

  const STORAGE_KEY = 'spintunnel-sound';
  // A working output starts within milliseconds of a gesture; one that has not started in this long
  // never will (Firefox with no sound server waits for ever without a word).
  const START_MS = 4000;
  // The events that give a page the user activation it needs to start audio: a touch activates
  // only as it ends.
  const GESTURES = ['keydown', 'mousedown', 'pointerup', 'touchend'];

  const button = document.getElementById('sound');
  const note = document.getElementById('sound-note');
  const events = []; // [frame, effect, pan, gain], every one the game has asked for
  let runtimeReady = false;
  let output = 'waiting'; // for a gesture; then 'playing', or 'none'
  let startTimer = null;

  // Storage may be refused (a private window, cookies blocked): the choice is then not kept.
  function rememberedChoice() {
    try {
      return window.localStorage.getItem(STORAGE_KEY);
    } catch {
      return null;
    }
  }

  function remember(muted) {
    try {
      window.localStorage.setItem(STORAGE_KEY, muted ? 'off' : 'on');
    } catch {
      // kept for this visit only
    }
  }

  function show(muted) {
    button.setAttribute('aria-pressed', String(!muted));
  }

  // The shell reads this as the game starts.
  Module.soundMuted =
    new URLSearchParams(window.location.search).get('sound') === 'off' ||
    rememberedChoice() === 'off';
  show(Module.soundMuted);

  // From the shell, for every change: the button's, the m key's, or a replayed m. A replay's keys
  // are its recorder's choices, not the visitor's, so only the visitor's are kept.
  Module.soundMutedChanged = (muted) => {
    Module.soundMuted = muted;
    show(muted);
    if (!(spintunnel.replay && spintunnel.replay.running())) remember(muted);
  };

  function setMuted(muted) {
    // Before the game starts there is no shell to ask, and it reads Module.soundMuted later.
    if (!runtimeReady || !Module._spintunnelSetSoundMuted(muted ? 1 : 0)) {
      Module.soundMutedChanged(muted);
    }
  }

  button.addEventListener('click', () => setMuted(!Module.soundMuted));

  document.addEventListener('visibilitychange', () => {
    if (runtimeReady) Module._spintunnelSetSoundHidden(document.hidden ? 1 : 0);
  });

  Module.soundHeard = (frame, effect, pan, gain) => {
    events.push([frame, effect, pan, gain]);
  };

  // --- Whether anything can be heard.

  function noOutput() {
    if (output === 'none') return;
    output = 'none';
    note.textContent = 'No sound output; playing silent';
  }

  function playing() {
    output = 'playing';
    note.textContent = '';
  }

  // The game's OpenAL plays through a Web Audio context of its own making. The page keeps the one it
  // makes by handing the runtime the browser's own constructor, which notes each context it builds,
  // so it never has to look inside the runtime for it.
  let madeContext = null;
  const BrowserAudioContext = window.AudioContext || window.webkitAudioContext;
  if (BrowserAudioContext) {
    window.AudioContext = class extends BrowserAudioContext {
      constructor(...options) {
        super(...options);
        madeContext = this;
      }
    };
  }

  Module.soundOutputOpened = (opened) => {
    const context = opened ? madeContext : null;
    if (!context) {
      noOutput();
      return;
    }
    context.addEventListener('statechange', () => {
      if (context.state === 'running') playing();
    });
    if (context.state === 'running') playing();
  };

  // Deadline from the first gesture: the context may take the next one (a touch's end after its
  // start) to start.
  function gesture() {
    const context = madeContext;
    if (!context || output !== 'waiting') return;
    context.resume().catch(noOutput);
    if (startTimer === null) {
      startTimer = setTimeout(() => {
        if (context.state !== 'running') noOutput();
      }, START_MS);
    }
  }
  for (const type of GESTURES) window.addEventListener(type, gesture, true);

  const pageRuntimeInitialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (pageRuntimeInitialized) pageRuntimeInitialized();
    runtimeReady = true;
  };

  // For people and for the tests: the list the capture tool's --sound-events writes for the same
  // course, as [frame, effect, pan, gain]; the mute; the level the output plays at now (0 muted,
  // hidden or with no output); and 'waiting' (for a gesture), 'playing' or 'none'.
  Object.assign(spintunnel, {
    soundEvents: () => events.slice(),
    soundMuted: () => (runtimeReady ? Module._spintunnelSoundMuted() === 1 : Module.soundMuted),
    setSoundMuted: setMuted,
    soundLevel: () => (runtimeReady ? Module._spintunnelSoundLevel() : 0),
    soundOutput: () => output,
  });
})();
