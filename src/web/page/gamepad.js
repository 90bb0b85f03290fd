// Gamepads, in the browser's standard mapping, polled once per animation frame before the frame's
// steps: each press becomes the key it stands for, pressed for the coming frame as a key pressed at
// that moment would be. Only presses count: releasing a button or letting the stick go back to the
// middle sends nothing, so a spin goes on until the player stops it (down), just as it does after
// the spin keys.

// Button index in the standard mapping, and the key it presses.
const BUTTON_KEYS = [
  [14, 'z'], // d-pad left: spin left
  [15, 'x'], // d-pad right: spin right
  [13, 'c'], // d-pad down: stop
  [0, ' '], // bottom face button: fire
  [7, ' '], // right trigger: fire
  [3, 't'], // top face button: texturing
];
// The left stick leans a way once past PRESS and lets go once back inside RELEASE.
const STICK_PRESS = 0.5;
const STICK_RELEASE = 0.3;
const STICK_KEYS = { left: 'z', right: 'x', down: 'c' };

function pressed(button) {
  return Boolean(button) && (button.pressed || button.value > 0.5);
}

function stickLean(pad, previous) {
  const x = pad.axes[0] || 0;
  const y = pad.axes[1] || 0;
  const leans = { left: -x, right: x, down: y };
  if (previous && leans[previous] > STICK_RELEASE) return previous;
  let best = null;
  for (const [way, lean] of Object.entries(leans)) {
    if (lean > STICK_PRESS && (best === null || lean > leans[best])) best = way;
  }
  return best;
}

export class Gamepads {
  // line: where the page says which pad came or went; pressKey(character) plays a key.
  constructor(line, pressKey) {
    this.line = line;
    this.pressKey = pressKey;
    this.pads = new Map(); // by index: {id, buttons: [pressed...], lean: 'left'|'right'|'down'|null}
  }

  say(text) {
    if (this.line) this.line.textContent = text;
  }

  poll() {
    const list = navigator.getGamepads ? navigator.getGamepads() : [];
    const present = new Set();
    for (const pad of list) {
      if (!pad || pad.connected === false) continue;
      present.add(pad.index);
      let known = this.pads.get(pad.index);
      if (!known || known.id !== pad.id) {
        // A pad's buttons held as it arrives are not presses.
        known = { id: pad.id, buttons: [], lean: stickLean(pad, null) };
        for (const [index] of BUTTON_KEYS) known.buttons[index] = pressed(pad.buttons[index]);
        this.pads.set(pad.index, known);
        this.say('Gamepad connected: ' + pad.id);
      }
      for (const [index, key] of BUTTON_KEYS) {
        const down = pressed(pad.buttons[index]);
        if (down && !known.buttons[index]) this.pressKey(key);
        known.buttons[index] = down;
      }
      const lean = stickLean(pad, known.lean);
      if (lean && lean !== known.lean) this.pressKey(STICK_KEYS[lean]);
      known.lean = lean;
    }
    for (const [index, known] of this.pads) {
      if (!present.has(index)) {
        this.say('Gamepad disconnected: ' + known.id);
        this.pads.delete(index);
      }
    }
  }
}
