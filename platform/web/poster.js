// Save a poster: the picture on the page drawn again 2 to 8 times wider and
// higher by kalmeron-render's own code (sideFile.js), and downloaded as the
// very file that `kalmeron-render --scale N` writes for the same five numbers.
'use strict';

const kalmeronPoster = (() => {
  const button = document.getElementById('poster');
  const scaleChoice = document.getElementById('posterScale');
  const bar = document.getElementById('posterProgress');
  const state = document.getElementById('posterState');
  let view = null;     // the five entries of the picture on the page, once all are in
  let drawing = null;  // the poster under way
  let last = null;     // how the last poster went: { scale, name, status, bytes, seconds, message }

  function showState(text, fraction) {
    state.textContent = text;
    state.hidden = text === '';
    bar.hidden = fraction === undefined;
    if (fraction !== undefined) bar.value = fraction;
  }

  function showButton() {
    button.textContent = drawing ? 'Stop poster' : 'Poster';
    button.disabled = !drawing && (!view || typeof kalmeronProgram !== 'function');
  }

  kalmeronPage.on('started', () => { view = null; showButton(); });
  kalmeronPage.on('entry', ({ entries }) => {
    if (entries.length >= 5 && !view) view = entries.slice(0, 5);
    showButton();
  });

  // `ofFile`: what ran out is the page's room for the file, which a smaller
  // scale needs less of; else the room for the instance, which any scale needs.
  const memoryMessage = (scale, ofFile) => 'This device has not the memory for a poster' +
    (ofFile && scale > 2 ? ` at ×${scale}; a smaller scale may fit.` : '.');

  function draw() {
    const scale = Number(scaleChoice.value);
    const texts = view.map(kalmeronPlane.entryText);
    const name = `kalmeron-${texts.join(',')}-x${scale}.png`;
    const size = `${640 * scale} × ${480 * scale}`;
    const poster = { stop: () => {} };
    const said = (o) => (o.stopped ? 'The poster was stopped.'
      : o.noMemory ? memoryMessage(scale, o.noMemory === 'file')
        : o.failure ? `The poster could not be drawn (${o.failure}).`
          : `Saved ${name}: ${size}, ${kalmeronSideFile.sizeText(o.bytes)}, in ${o.seconds.toFixed(1)} s` +
            (o.status ? `; ${o.notes.join('; ')}.` : '.'));
    drawing = poster;
    showButton();
    showState(`Poster ×${scale}, ${size}: starting`, 0);
    poster.stop = kalmeronSideFile.make({
      arguments: ['--scale', String(scale), ...texts], type: 'image/png', name,
      progress: (fraction) => showState(`Poster ×${scale}, ${size}: ${Math.floor(fraction * 100)} %`, fraction),
      ended: (outcome) => {
        const message = said(outcome);
        last = { scale, name, status: outcome.status, bytes: outcome.bytes, seconds: outcome.seconds, message };
        drawing = null;
        showState(message);
        showButton();
      },
    });
  }

  button.addEventListener('click', () => {
    if (drawing) drawing.stop();  // between two rows; it is not saved
    else if (view && typeof kalmeronProgram === 'function') draw();
  });
  // The keyboard goes back to the program once a scale is chosen.
  scaleChoice.addEventListener('change', () => document.getElementById('screen').focus({ preventScroll: true }));
  showButton();

  return { last: () => last, drawing: () => drawing !== null };
})();
