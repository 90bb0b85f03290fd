// A touch screen: buttons under the canvas press the game's keys (on the canvas itself, one finger
// is the mouse, which the game handles). Touch on the buttons never scrolls or zooms the page (the
// page's style says so too, with touch-action).
export function setUpTouchButtons(controls, pressKey) {
  if (navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches) {
    document.documentElement.classList.add('touch');
  }
  controls.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    // No focus change, and no mouse events made up after it.
    event.preventDefault();
    pressKey(button.dataset.key);
  });
  controls.addEventListener('touchstart', (event) => event.preventDefault(), { passive: false });
}
