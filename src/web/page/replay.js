// Keeping, sharing and watching games. The game records every input it takes, live or replayed, in
// the desktop recorder's format to a file in its in-memory file system; this part of the page hands
// that file on (a download, or a link whose fragment carries it, deflated and in base64url), turns
// such a link back into a replay before the game starts, and gives a running replay its controls.
// While a replay runs the game holds the player's input back itself.
//
// Address fragment options: #replay=CODE replays a link's recording from frame 0; &frames=N stops
// there, as with ?input=; &jump=N steps straight to frame N and pauses (a jump backwards reloads
// the page with it).

const LINK_PATH = '/replay-link.txt';
// A link is input from anyone: what it inflates to is read no further than this.
const MAX_RECORDING_BYTES = 1024 * 1024;
// Bytes a text file may hold besides printable ones: tab, newline, carriage return.
// eslint-disable-next-line no-control-regex -- control bytes are what it looks for
const CONTROL_BYTES = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;

const MESSAGES = {
  notBase64url: 'This replay link is damaged: it is not base64url text.',
  notDeflate: 'This replay link is damaged: its recording is cut short or corrupt.',
  tooLarge: 'This replay link is too large: its recording is over 1 MiB.',
  notText: 'This replay link does not hold a recording: it is not text.',
};

class LinkError extends Error {}

const startedAt = new Date();

// --- The link's code: the recording, deflated, in base64url without padding.

function toBase64url(bytes) {
  let binary = '';
  const chunk = 0x8000;
  for (let at = 0; at < bytes.length; at += chunk) {
    binary += String.fromCharCode.apply(null, bytes.subarray(at, at + chunk));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(code) {
  // A length of 4k + 1 leaves six bits over: no whole byte, so no base64 of anything.
  if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) {
    throw new LinkError(MESSAGES.notBase64url);
  }
  const binary = atob(
    code.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((code.length + 3) % 4),
  );
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at += 1) {
    bytes[at] = binary.charCodeAt(at);
  }
  return bytes;
}

// Deflate's stored blocks: the bytes as they are, up to 65,535 to a block, each after its header
// (final or not, type 0) and its length and the length's complement, little-endian. Any inflater
// reads them, so a link made this way plays anywhere; it is only longer.
function storedDeflate(bytes) {
  const most = 0xffff;
  const blocks = Math.max(1, Math.ceil(bytes.length / most));
  const out = new Uint8Array(bytes.length + 5 * blocks);
  let to = 0;
  for (let block = 0; block < blocks; block += 1) {
    const part = bytes.subarray(block * most, (block + 1) * most);
    const length = part.length;
    out.set([block === blocks - 1 ? 1 : 0, length & 0xff, length >> 8], to);
    out.set([~length & 0xff, (~length >> 8) & 0xff], to + 3);
    out.set(part, to + 5);
    to += 5 + length;
  }
  return out;
}

// A browser without CompressionStream (Firefox before 113, Safari before 16.4) still makes a link,
// uncompressed.
const canCompress = () => typeof CompressionStream === 'function';

async function deflate(text) {
  if (!canCompress()) return storedDeflate(new TextEncoder().encode(text));
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Inflates, but stops reading as soon as the result passes the cap.
async function inflateCapped(bytes) {
  const reader = new Blob([bytes])
    .stream()
    .pipeThrough(new DecompressionStream('deflate-raw'))
    .getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    let part;
    try {
      part = await reader.read();
    } catch {
      throw new LinkError(MESSAGES.notDeflate);
    }
    if (part.done) break;
    size += part.value.length;
    if (size > MAX_RECORDING_BYTES) {
      reader.cancel().catch(() => {});
      throw new LinkError(MESSAGES.tooLarge);
    }
    chunks.push(part.value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const part of chunks) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

function asText(bytes) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new LinkError(MESSAGES.notText);
  }
  if (CONTROL_BYTES.test(text)) throw new LinkError(MESSAGES.notText);
  return text;
}

async function recordingFromCode(code) {
  return asText(await inflateCapped(fromBase64url(code)));
}

// The page's own address, with the recording as its only fragment option.
async function linkFor(text) {
  const code = toBase64url(await deflate(text));
  return new URL('index.html#replay=' + code, window.location.href).href;
}

function pad(number) {
  return String(number).padStart(2, '0');
}

// spintunnel-YYYYMMDD-HHMMSS.txt, the local time the game started.
function recordingFileName() {
  const t = startedAt;
  return (
    'spintunnel-' +
    t.getFullYear() +
    pad(t.getMonth() + 1) +
    pad(t.getDate()) +
    '-' +
    pad(t.getHours()) +
    pad(t.getMinutes()) +
    pad(t.getSeconds()) +
    '.txt'
  );
}

// What the page says when the game, replaying a recording, misses one of its checkpoints: the
// words every door uses.
function leftCourseWords(frame) {
  return 'The replay left its recorded course at frame ' + frame + ' (recorded by another build?)';
}

// The speeds the game steps a replay at: 1 and its doublings up to the game's fastest.
function replaySpeeds(fastest) {
  const speeds = [];
  for (let speed = 1; speed <= fastest; speed *= 2) speeds.push(speed);
  return speeds;
}

export function setUpReplay({ canvas, spintunnel, setStatus, game, afterFrame }) {
  const fragment = new URLSearchParams(window.location.hash.slice(1));
  const linkCode = fragment.get('replay');
  const jumpOnLoad = Number(fragment.get('jump')) || 0;
  let started = false;
  let wasReplaying = false;

  const element = (id) => document.getElementById(id);
  const speedButtons = [];

  function recording() {
    if (!started) return ''; // the game has not started yet
    const path = game().UTF8ToString(game()._spintunnelRecordingPath());
    return game().FS.readFile(path, { encoding: 'utf8' });
  }

  function replaying() {
    return started && game()._spintunnelReplaying() === 1;
  }

  function saveRecording() {
    const address = URL.createObjectURL(new Blob([recording()], { type: 'text/plain' }));
    const download = document.createElement('a');
    download.href = address;
    download.download = recordingFileName();
    document.body.appendChild(download);
    download.click();
    download.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }

  // The link is always shown, selected, below the buttons, so that whatever the clipboard does it
  // can be copied by hand; the note says what happened, and why when the page could not copy it.
  async function copyLink() {
    const note = element('keep-note');
    const field = element('replay-link');
    let link;
    try {
      link = await linkFor(recording());
    } catch (error) {
      field.hidden = true;
      note.textContent = 'The replay link could not be made: ' + error.message;
      return;
    }
    field.value = link;
    field.hidden = false;
    field.select();
    const length =
      link.length.toLocaleString('en') +
      ' characters' +
      (canCompress() ? '' : ', uncompressed: this browser has no CompressionStream');
    try {
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        throw new Error('it gives this page no clipboard');
      }
      await navigator.clipboard.writeText(link);
      note.textContent = 'Copied: ' + length;
    } catch (error) {
      note.textContent =
        'The browser would not let the page copy (' +
        (error.message || error.name || String(error)) +
        '): select the link below and copy it, ' +
        length;
    }
  }

  function setSpeed(speed) {
    game()._spintunnelSetReplaySpeed(speed);
    showReplay();
  }

  function setPaused(paused) {
    game()._spintunnelSetReplayPaused(paused ? 1 : 0);
    showReplay();
  }

  // Forward, the game steps there as fast as it can; backward, the replay starts again from frame 0
  // with the jump in its address.
  function jumpTo(frame) {
    frame = Math.floor(Number(frame));
    if (!(frame >= 1)) return;
    if (frame > spintunnel.frameCount()) {
      game()._spintunnelJumpTo(frame);
      showReplay();
      return;
    }
    const options = new URLSearchParams(window.location.hash.slice(1));
    options.set('jump', String(frame));
    window.location.hash = options.toString();
    window.location.reload();
  }

  element('save-recording').addEventListener('click', saveRecording);
  element('copy-link').addEventListener('click', () => {
    copyLink();
  });
  element('replay-play').addEventListener('click', () => setPaused(!spintunnel.replay.paused()));
  element('jump').addEventListener('click', () => jumpTo(element('jump-frame').value));
  element('jump-frame').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') jumpTo(element('jump-frame').value);
  });

  function addSpeedButtons() {
    const holder = element('replay-speeds');
    for (const speed of replaySpeeds(game()._spintunnelReplayMaxSpeed())) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.speed = String(speed);
      button.textContent = '\u00d7' + speed;
      button.addEventListener('click', () => setSpeed(speed));
      holder.append(button);
      speedButtons.push(button);
    }
    shown.delete('speed'); // the new buttons have yet to show it
  }

  // The frame of the first checkpoint the replay missed; 0 while it keeps its course.
  function leftCourseAt() {
    return started ? game()._spintunnelReplayLeftCourseAt() : 0;
  }

  // What the watch panel shows, written only where it changed: it is brought up to date every
  // animation frame, and each write, even of the same value, has the browser work on the page.
  const shown = new Map();
  function show(id, property, value) {
    const key = id + ' ' + property;
    if (shown.get(key) === value) return;
    shown.set(key, value);
    element(id)[property] = value;
  }

  function showReplay() {
    const watching = replaying();
    show('watch', 'hidden', !watching);
    if (!watching) return;
    const left = leftCourseAt();
    show('replay-course', 'textContent', left > 0 ? leftCourseWords(left) : '');
    const frame = spintunnel.frameCount();
    const last = game()._spintunnelReplayLastFrame();
    const target = game()._spintunnelJumpTarget();
    show(
      'replay-position',
      'textContent',
      'Frame ' + frame + ' of ' + last + (target > 0 ? ', jumping to ' + target : ''),
    );
    show('replay-progress', 'value', frame / last);
    show('replay-play', 'textContent', spintunnel.replay.paused() ? 'Play' : 'Pause');
    const speed = spintunnel.replay.speed();
    if (shown.get('speed') !== speed) {
      shown.set('speed', speed);
      for (const button of speedButtons) {
        button.setAttribute('aria-pressed', String(Number(button.dataset.speed) === speed));
      }
    }
    show('jump-frame', 'max', String(last));
  }

  // After the page's own work for each animation frame.
  afterFrame(() => {
    if (game()._spintunnelTakeJumpArrival() === 1) {
      // Read now, while the frame jumped to is still the canvas's drawing buffer.
      spintunnel.picture = canvas.toDataURL('image/png');
      spintunnel.jumpedTo = spintunnel.frameCount();
    }
    const watching = replaying();
    if (watching && spintunnel.loopFrames === 1 && linkCode !== null) {
      setStatus('Watching a replay');
    }
    if (wasReplaying && !watching && spintunnel.state === 'playing') {
      const left = leftCourseAt();
      setStatus(
        'The replay ended at frame ' +
          spintunnel.frameCount() +
          ': the game is yours' +
          (left > 0 ? '. ' + leftCourseWords(left) : ''),
      );
      canvas.focus();
    }
    wasReplaying = watching;
    showReplay();
  });

  // For people and for the tests: the same text the download holds, and the link to it.
  Object.assign(spintunnel, {
    recording,
    recordingFileName,
    replayLink: () => linkFor(recording()),
    linkFor,
    replay: {
      running: replaying,
      lastFrame: () => game()._spintunnelReplayLastFrame(),
      paused: () => game()._spintunnelReplayPaused() === 1,
      speed: () => game()._spintunnelReplaySpeed(),
      jumpTarget: () => game()._spintunnelJumpTarget(),
      leftCourseAt,
      setPaused,
      setSpeed,
      jumpTo,
    },
  });

  return {
    // A link's recording, checked, for the game to replay: {path, text}; null with no link, and
    // null too when the link cannot be read, which the status line then says.
    async linkInput() {
      if (linkCode === null) return null;
      try {
        return { path: LINK_PATH, text: await recordingFromCode(linkCode) };
      } catch (error) {
        spintunnel.state = 'failed';
        setStatus(
          error instanceof LinkError
            ? error.message
            : 'This replay link cannot be read: ' + error.message,
        );
        return null;
      }
    },
    // The game is running, on a replay or not: a jump in the address goes ahead.
    gameStarted(onReplay) {
      started = true;
      addSpeedButtons();
      if (jumpOnLoad > 0 && onReplay) game()._spintunnelJumpTo(jumpOnLoad);
    },
  };
}
