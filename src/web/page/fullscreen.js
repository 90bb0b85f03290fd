// Full screen: the stage (the canvas, with the touch buttons over it) takes the whole screen. The
// game sizes its drawing buffer to it and reshapes, as a desktop window does.
export function setUpFullScreen(stage, button, canvas) {
  if (!stage.requestFullscreen) {
    button.style.display = 'none';
    return;
  }
  button.addEventListener('click', () => {
    stage
      .requestFullscreen({ navigationUI: 'hide' })
      .then(() => canvas.focus())
      .catch((error) => console.warn('spintunnel: no full screen: ' + error.message));
  });
}
