// Save a movie: a zoom from this visit's first view (the one Start over
// goes back to) to the view on the page, drawn by kalmeron-render --movie's
// own code (sideFile.js, as a poster is), and
// downloaded as the very GIF that the tool writes for the same command
// line. The views between are the tool's, not the visit's: the explorer's
// views are the browser's history, which a page cannot read back.
'use strict';

const kalmeronMovie = (() => {
  const button = document.getElementById('movie');
  const framesChoice = document.getElementById('movieFrames');
  const bar = document.getElementById('movieProgress');
  const state = document.getElementById('movieState');
  const fps = 15;
  let first = null;    // the visit's first view, five texts
  let view = null;     // the view on the page, once all five entries are in
  let making = null;   // the movie under way
  let last = null;     // how the last movie went: { frames, first, to, name, status, bytes, seconds, message }

  function showState(text, fraction) {
    state.textContent = text;
    state.hidden = text === '';
    bar.hidden = fraction === undefined;
    if (fraction !== undefined) bar.value = fraction;
  }

  function showButton() {
    button.textContent = making ? 'Stop movie' : 'Movie';
    button.disabled = !making && (!view || typeof kalmeronProgram !== 'function');
  }

  kalmeronPage.on('started', () => { view = null; showButton(); });
  kalmeronPage.on('entry', ({ entries }) => {
    if (entries.length !== 5) return;
    view = entries.map(kalmeronPlane.entryText);
    first = first || view;
    showButton();
  });

  // `ofFile`: what ran out is the page's room for the file, which fewer
  // frames need less of; else the room for the instance.
  const memoryMessage = (frames, ofFile) => 'This device has not the memory for a movie' +
    (ofFile && frames > 30 ? ` of ${frames} frames; fewer may fit.` : '.');

  function make() {
    const frames = Number(framesChoice.value);
    const from = first, to = view;
    const name = `kalmeron-${from.join(',')}-to-${to.join(',')}.gif`;
    const movie = { stop: () => {} };
    const said = (o) => (o.stopped ? 'The movie was stopped.'
      : o.noMemory ? memoryMessage(frames, o.noMemory === 'file')
        : o.failure ? `The movie could not be made (${o.failure}).`
          : `Saved ${name}: ${frames} frames, ${kalmeronSideFile.sizeText(o.bytes)}, in ${o.seconds.toFixed(1)} s` +
            (o.status ? `; ${o.notes.join('; ')}.` : '.'));
    making = movie;
    showButton();
    showState(`Movie, ${frames} frames: starting`, 0);
    // kalmeron-render's movie command line.
    movie.stop = kalmeronSideFile.make({
      arguments: ['--movie', '--frames', String(frames), '--fps', String(fps), '--to', ...to, '-o', 'movie.gif',
        ...from],
      type: 'image/gif', name,
      progress: (fraction) => showState(`Movie, ${frames} frames: ${Math.floor(fraction * 100)} %`, fraction),
      ended: (outcome) => {
        const message = said(outcome);
        last = { frames, first: from, to, name, status: outcome.status, bytes: outcome.bytes, seconds: outcome.seconds,
          message };
        making = null;
        showState(message);
        showButton();
      },
    });
  }

  button.addEventListener('click', () => {
    if (making) making.stop();  // between two frames (two rows on one thread); it is not saved
    else if (view && typeof kalmeronProgram === 'function') make();
  });
  framesChoice.addEventListener('change', () => document.getElementById('screen').focus({ preventScroll: true }));
  showButton();

  return { last: () => last, making: () => making !== null, fps };
})();
