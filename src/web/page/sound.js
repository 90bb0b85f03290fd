// The game's sound in the page. It is on unless the visitor turned it off last time (the choice is
// kept in localStorage) or the address says ?sound=off. The Sound button and the m key mute and
// unmute it: the key reaches the game like any other, whose sound hears it there, and either way
// the game says back what changed. A hidden page is silent: the game hears that itself.
//
// A browser lets sound start only after a key, click or touch. Emscripten's OpenAL resumes its
// audio context at the first that reaches the runtime; a replay holds the player's input back
// from the game, so this part resumes it too. Until then the game's output is paused: OpenAL would
// otherwise feed the context that cannot play from a timer, 40 times a second of the page's main
// thread. A browser with no output, or an audio context that will not start, says so once, and
// the game plays on silent.

const STORAGE_KEY = 'spintunnel-sound';
// A working output starts within milliseconds of a gesture; one that has not started in this long
// never will (Firefox with no sound server waits for ever without a word).
const START_MS = 4000;
// The events that give a page the user activation it needs to start audio: a touch activates
// only as it ends.
const GESTURES = ['keydown', 'mousedown', 'pointerup', 'touchend'];
// The events the page keeps, the latest: an hour's play would otherwise hold tens of thousands.
const LISTED_EVENTS = 3600;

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

export function setUpSound({ canvas, spintunnel, game }) {
  const button = document.getElementById('sound');
  const note = document.getElementById('sound-note');
  const events = []; // [frame, effect, pan, gain], the last LISTED_EVENTS the game asked for
  let eventsDropped = 0; // the ones before them
  let output = 'waiting'; // for a gesture; then 'playing', or 'none'
  let startTimer = null;
  // The choice until the game has its sound, which then says every change.
  let muted =
    new URLSearchParams(window.location.search).get('sound') === 'off' ||
    rememberedChoice() === 'off';

  function show() {
    button.setAttribute('aria-pressed', String(!muted));
  }
  show();

  // From the game, for every change: the button's, the m key's, or a replayed m. A replay's keys
  // are its recorder's choices, not the visitor's, so only the visitor's are kept.
  function changed(nowMuted) {
    muted = nowMuted;
    show();
    if (!(spintunnel.replay && spintunnel.replay.running())) remember(muted);
  }
  canvas.addEventListener('spintunnel-muted', (event) => changed(event.detail !== 0));

  function setMuted(wanted) {
    // Before the game starts its sound there is nothing to ask, and it starts with the choice.
    if (!game() || !game()._spintunnelSetSoundMuted(wanted ? 1 : 0)) changed(wanted);
  }

  button.addEventListener('click', () => setMuted(!muted));

  canvas.addEventListener('spintunnel-sound', (event) => {
    const { frame, effect, pan, gain } = event.detail;
    events.push([frame, effect, pan, gain]);
    if (events.length > LISTED_EVENTS) {
      events.shift();
      eventsDropped += 1;
    }
  });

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

  let paused = false; // the game's output, while its context cannot play

  function unpause() {
    if (paused) {
      paused = false;
      game()._spintunnelSetSoundPaused(0);
    }
  }

  canvas.addEventListener('spintunnel-soundoutput', (event) => {
    const context = event.detail !== 0 ? madeContext : null;
    if (!context) {
      noOutput();
      return;
    }
    context.addEventListener('statechange', () => {
      if (context.state !== 'running') return;
      unpause();
      playing();
    });
    if (context.state === 'running') playing();
    else paused = game()._spintunnelSetSoundPaused(1) === 1;
  });

  // Deadline from the first gesture: the context may take the next one (a touch's end after its
  // start) to start.
  function gesture() {
    const context = madeContext;
    if (!context || output !== 'waiting') return;
    // OpenAL's resume starts the context too, inside the gesture that allows it.
    unpause();
    context.resume().catch(noOutput);
    if (startTimer === null) {
      startTimer = setTimeout(() => {
        if (context.state !== 'running') noOutput();
      }, START_MS);
    }
  }
  for (const type of GESTURES) window.addEventListener(type, gesture, true);

  // For people and for the tests: the list the capture tool's --sound-events writes for the same
  // course, as [frame, effect, pan, gain], its last LISTED_EVENTS, and how many came before; the
  // mute; the level the output plays at now (0 muted,
  // hidden or with no output); and 'waiting' (for a gesture), 'playing' or 'none'.
  Object.assign(spintunnel, {
    soundEvents: () => events.slice(),
    soundEventsDropped: () => eventsDropped,
    soundMuted: () => muted,
    setSoundMuted: setMuted,
    soundLevel: () => (game() ? game()._spintunnelSoundLevel() : 0),
    soundOutput: () => output,
  });

  return { startsMuted: () => muted };
}
