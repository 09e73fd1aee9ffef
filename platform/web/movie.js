// Save a movie: a zoom from this visit's first view (the one Start over
// goes back to) to the view on the page, drawn by kalmeron-render --movie's
// own code in an instance of the program of its own (as a poster is), and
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

  function end(movie, status, message) {
    if (making !== movie) return;
    making = null;
    last = { frames: movie.frames, first: movie.first, to: movie.to, name: movie.name, status, bytes: movie.bytes,
      seconds: (performance.now() - movie.began) / 1000, message };
    showState(message);
    showButton();
  }

  function failed(movie, what, ofFile = false) {
    const text = String(what && what.message || what);
    end(movie, -1, what instanceof RangeError || /memory/i.test(text) ? memoryMessage(movie.frames, ofFile)
      : `The movie could not be made (${text}).`);
  }

  function exited(movie, status) {
    if (making !== movie) return;
    if (movie.stopped) { end(movie, status, 'The movie was stopped.'); return; }
    if (movie.refused) { end(movie, status, memoryMessage(movie.frames, true)); return; }
    // 0: done; 1: a frame's scan ended in a run-time error, drawn up to it in the file.
    const notes = movie.notes.join('; ');
    if (status !== 0 && status !== 1) {
      end(movie, status, /memory/i.test(notes) ? memoryMessage(movie.frames, false)
        : `The movie could not be made (${notes || 'status ' + status}).`);
      return;
    }
    let url;
    try {
      url = URL.createObjectURL(new Blob(movie.pieces, { type: 'image/gif' }));
    } catch (e) {
      failed(movie, e, true);
      return;
    }
    movie.pieces = [];
    const link = document.createElement('a');
    link.href = url;
    link.download = movie.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    const bytes = movie.bytes < 1e6 ? `${Math.ceil(movie.bytes / 1e3)} kB` : `${(movie.bytes / 1e6).toFixed(1)} MB`;
    end(movie, status, `Saved ${movie.name}: ${movie.frames} frames, ${bytes}, in ` +
      `${((performance.now() - movie.began) / 1000).toFixed(1)} s` + (status ? `; ${notes}.` : '.'));
  }

  function make() {
    const frames = Number(framesChoice.value);
    const movie = {
      frames, first, to: view, began: performance.now(), name: `kalmeron-${first.join(',')}-to-${view.join(',')}.gif`,
      pieces: [], bytes: 0, notes: [], stop: 0, stopped: false, refused: false,
    };
    // The poster's instance, told kalmeron-render's movie command line.
    const instance = {
      arguments: ['--poster', '--movie', '--frames', String(frames), '--fps', String(fps), '--to', ...view,
        '-o', 'movie.gif', ...first],
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      posterStarted: (stopAddress) => {
        movie.stop = stopAddress;
        if (movie.stopped) stop();
      },
      posterProgress: (fraction) => {
        if (making === movie) showState(`Movie, ${frames} frames: ${Math.floor(fraction * 100)} %`, fraction);
      },
      posterBytes: (address, size) => {
        if (movie.refused) return false;
        try {
          const piece = instance.HEAPU8.slice(address, address + size);
          movie.pieces.push(piece);
          movie.bytes += piece.length;
          return true;
        } catch (e) {
          movie.refused = true;
          movie.pieces = [];
          return false;
        }
      },
      posterNote: (text) => movie.notes.push(text),
      posterEnded: (status) => exited(movie, status),
      onExit: () => failed(movie, 'it ended before the movie'),
      onAbort: (what) => failed(movie, what),
    };
    movie.instance = instance;
    making = movie;
    showButton();
    showState(`Movie, ${frames} frames: starting`, 0);
    try {
      kalmeronProgram(instance).catch((what) => failed(movie, what));
    } catch (what) {
      failed(movie, what);
    }
  }

  // Stops the movie under way between two frames (two rows on one thread); it is not saved.
  function stop() {
    const movie = making;
    if (!movie) return;
    movie.stopped = true;
    if (movie.stop) Atomics.store(movie.instance.HEAP32, movie.stop >> 2, 1);
  }

  button.addEventListener('click', () => {
    if (making) stop();
    else if (view && typeof kalmeronProgram === 'function') make();
  });
  framesChoice.addEventListener('change', () => document.getElementById('screen').focus({ preventScroll: true }));
  showButton();

  return { last: () => last, making: () => making !== null, fps };
})();
