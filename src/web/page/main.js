// The page around the game: it reads the address, loads the game's runtime, hands the game its
// command line and says how the game is doing. The game owns the canvas, its input and its loop;
// it tells the page what happens as events on the canvas, and calls its two frame hooks.
//
// Address options: ?input=PATH replays an input file (the game's text format, as recorded by the
// desktop game); &frames=N stops after frame N and keeps that frame, so it can be compared with the
// desktop capture tool's picture of the same frame. ?fps=N takes N game steps a second (1 to 1000;
// 60 when not given) whatever the display's refresh rate; ?fps=display takes one per animation
// frame. ?sound=off starts with the sound muted (sound.js); #replay=CODE replays a link (replay.js).
import createSpintunnel from '../index.js';
import { setUpFullScreen } from './fullscreen.js';
import { Gamepads } from './gamepad.js';
import { keepOffline } from './offline.js';
import { setUpReplay } from './replay.js';
import { setUpSound } from './sound.js';
import { setUpTouchButtons } from './touch.js';

const NO_WEBGL =
  'This browser cannot draw with WebGL, which the game needs. Turn on hardware acceleration in ' +
  "the browser's settings (or WebGL, if it was turned off), or try another browser.";
const CANNOT_DRAW =
  "This browser's WebGL could not prepare the game's drawing (it did not take the game's " +
  'shaders), so the game cannot start. Updating the browser or its graphics driver, or turning ' +
  "hardware acceleration on or off in the browser's settings, may help; or try another browser.";
const LOST =
  'The game lost its WebGL drawing context (the graphics driver was reset, or the browser needed ' +
  'it back) and has stopped.';
// Where the page puts an ?input= file for the game to replay.
const INPUT_PATH = '/replay.txt';
// The frames the page keeps figures for: the last minute at 60 steps a second. An hour would
// otherwise hold 216,000 of each.
const LISTED_FRAMES = 3600;

const canvas = document.getElementById('canvas');
const statusLine = document.getElementById('status');
const againButton = document.getElementById('again');
const address = new URLSearchParams(window.location.search);
const inputPath = address.get('input');
// A replay link carries its options in the fragment instead (replay.js): &frames=N there too.
const fragmentOptions = new URLSearchParams(window.location.hash.slice(1));
const stopFrame = Math.floor(Number(address.get('frames') || fragmentOptions.get('frames'))) || 0;
const stepsAsked = address.get('fps');

let game = null; // the runtime, once loaded
let framesSeen = 0;
let frameBegan = 0;
let cannotDraw = false; // the game said its drawing could not be set up

// What the page knows about the game, for people and for the tests that drive it.
const spintunnel = {
  state: 'loading', // then 'playing', 'stopped' (after &frames=N), 'over', 'failed', or 'lost'
  exitStatus: null,
  animationFrames: 0, // animation frames the game's loop ran, whether or not a step was due
  loopFrames: 0, // animation frames that ran the frame routine (some may run it twice)
  picture: null, // PNG data URL of the frame the page stopped at
  // The page's own main-thread milliseconds for each game frame, by frame number, and when each
  // frame began (performance.now()): the frame routine, the game's wasm and the GL layer's
  // JavaScript, from the page's frameStarted hook to its frameEnded (below). Any
  // browser driver can read them. Only the last LISTED_FRAMES frames are kept: frameWork[i] is
  // frame firstListedFrame + i (0 until the first is dropped).
  frameWork: [],
  frameStart: [],
  firstListedFrame: 0,
  frameCount: () => (game ? game._spintunnelFrameCount() : 0),
  spinAngle: () => (game ? game._spintunnelSpinAngle() : 0),
  texturing: () => (game ? game._spintunnelTexturing() : 1),
  spinSpeed: () => (game ? game._spintunnelSpinSpeed() : 0),
  shotsInFlight: () => (game ? game._spintunnelShotsInFlight() : 0),
};
window.spintunnel = spintunnel;

function setStatus(text) {
  statusLine.textContent = text;
}

// The page's other parts reach the game through this, once it is loaded.
const page = {
  canvas,
  spintunnel,
  setStatus,
  game: () => game,
  afterFrame: (work) => afterFrame.push(work),
};
const pressKey = (character) => {
  if (game) game._spintunnelKey(character.charCodeAt(0));
};
const gamepads = new Gamepads(document.getElementById('gamepad'), pressKey);

againButton.addEventListener('click', () => window.location.reload());
canvas.addEventListener('contextmenu', (event) => event.preventDefault());
canvas.addEventListener('mousedown', () => canvas.focus());

// --- Each animation frame of the game's loop: gamepads are read before its steps, and afterwards
// the page counts what it drew. The runtime calls these two itself (frameStarted and frameEnded,
// below), before the canvas's spintunnel-framestart and spintunnel-frameend events: plain calls
// cost less each frame than a listener's. The page's other parts add their own work after a frame.

const afterFrame = [];

function frameStarted() {
  gamepads.poll();
  frameBegan = performance.now();
}

function frameEnded() {
  countFrame();
  for (const work of afterFrame) work();
}

function countFrame() {
  spintunnel.animationFrames += 1;
  const frame = spintunnel.frameCount();
  if (frame === framesSeen) return; // no step was due: nothing was drawn
  framesSeen = frame;
  const work = performance.now() - frameBegan; // before the lists' upkeep, which is the page's
  const over = frame - spintunnel.firstListedFrame - (LISTED_FRAMES - 1);
  if (over > 0) {
    spintunnel.frameWork.splice(0, over);
    spintunnel.frameStart.splice(0, over);
    spintunnel.firstListedFrame += over;
  }
  spintunnel.frameWork[frame - spintunnel.firstListedFrame] = work;
  spintunnel.frameStart[frame - spintunnel.firstListedFrame] = frameBegan;
  spintunnel.loopFrames += 1;
  if (spintunnel.state === 'loading') {
    spintunnel.state = 'playing';
    setStatus(inputPath ? 'Playing ' + inputPath : 'Playing');
    canvas.focus();
  }
  if (stopFrame > 0 && frame >= stopFrame && spintunnel.state === 'playing') {
    // Read now, while the frame just drawn is still the canvas's drawing buffer.
    spintunnel.picture = canvas.toDataURL('image/png');
    spintunnel.state = 'stopped';
    game._spintunnelStop();
    setStatus('Stopped at frame ' + frame);
  }
}

// The graphics driver was reset, or the browser took the context back: the game has stopped, and
// a new game starts in a new context.
canvas.addEventListener('spintunnel-contextlost', () => {
  if (spintunnel.state !== 'playing' && spintunnel.state !== 'loading') return;
  spintunnel.state = 'lost';
  setStatus(LOST);
  againButton.textContent = 'Start again';
  againButton.style.display = 'inline';
});

// The game's shaders did not compile or link on this browser's WebGL: the game ends before its
// first frame, and the page says so in plain words rather than the driver's.
canvas.addEventListener('spintunnel-cannotdraw', () => {
  cannotDraw = true;
});

// The game ended with the status a desktop game exits with: after the quit key, or before its
// first frame (detail.message is then the line it printed about why: an input file it could not
// read, say, or no way to draw).
canvas.addEventListener('spintunnel-over', (event) => ended(event.detail, ''));
canvas.addEventListener('spintunnel-nostart', (event) =>
  ended(event.detail.status, event.detail.message),
);

// The page's other parts listen after the page's own work above.
const sound = setUpSound(page);
const replay = setUpReplay(page);
setUpTouchButtons(document.getElementById('touch'), pressKey);
setUpFullScreen(document.getElementById('stage'), document.getElementById('fullscreen'), canvas);
keepOffline();

// The game has ended: the page stops it, and says how it ended or why it could not start.
function ended(status, message) {
  spintunnel.exitStatus = status;
  game._spintunnelStop();
  if (spintunnel.state === 'loading') {
    refuse(
      cannotDraw
        ? CANNOT_DRAW
        : 'The game could not start: ' + (message || 'exit status ' + status),
    );
    return;
  }
  spintunnel.state = 'over';
  setStatus('Game over (exit status ' + status + ')');
  againButton.style.display = 'inline';
  againButton.focus();
}

// The page says why it cannot start a game, and does not start one.
function refuse(text) {
  spintunnel.state = 'failed';
  setStatus(text);
}

// Asked on a canvas of its own: asking on the game's canvas would fix its context's attributes.
function canDrawWithWebGl() {
  try {
    const gl = document.createElement('canvas').getContext('webgl');
    const lose = gl && gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return Boolean(gl);
  } catch {
    return false;
  }
}

// The game's --steps from ?fps=, checked against the game's own limits; null when it is not one.
function stepsPerSecond() {
  if (stepsAsked === 'display') return 0;
  const steps = Number(stepsAsked);
  const lowest = game._spintunnelMinStepsPerSecond();
  const highest = game._spintunnelMaxStepsPerSecond();
  if (Number.isInteger(steps) && steps >= lowest && steps <= highest && stepsAsked.trim() !== '') {
    return steps;
  }
  refuse(
    `?fps= takes game steps a second from ${lowest} to ${highest}, or display, not ` +
      JSON.stringify(stepsAsked),
  );
  return null;
}

async function fetchInput() {
  try {
    const response = await fetch(inputPath);
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    return { path: INPUT_PATH, text: await response.text() };
  } catch (error) {
    refuse('Cannot read ' + inputPath + ': ' + error.message);
    return null;
  }
}

async function start() {
  if (!canDrawWithWebGl()) {
    refuse(NO_WEBGL);
    return;
  }
  // The replay's file is fetched (or a link's decoded) while the runtime loads.
  const replayInput = inputPath ? fetchInput() : replay.linkInput();
  game = await createSpintunnel({
    setStatus: (text) => {
      if (spintunnel.state === 'loading' && text) setStatus(text);
    },
    printErr: (text) => console.warn(text),
    frameStarted,
    frameEnded,
  });
  const args = [];
  if (stepsAsked !== null) {
    const steps = stepsPerSecond();
    if (steps === null) return;
    args.push('--steps', String(steps));
  }
  if (stopFrame > 0) args.push('--stop-at', String(stopFrame));
  const input = await replayInput;
  if (spintunnel.state === 'failed') return;
  // Read only now, with no wait before the game starts: a click on Sound while the page loaded
  // is the choice the button shows.
  if (sound.startsMuted()) args.push('--muted');
  if (input) {
    game.FS.writeFile(input.path, input.text);
    args.push(input.path);
  }
  game.callMain(args);
  replay.gameStarted(Boolean(input));
}

start().catch((error) => refuse('The game could not load: ' + error.message));
