// Save a poster: the picture on the page drawn again 2 to 8 times wider and
// higher by kalmeron-render's own code, in an instance of the program of
// its own started with kalmeron-render's arguments (the run on the page
// goes on untouched), and downloaded as the very file that
// `kalmeron-render --scale N` writes for the same five numbers. The
// instance hands the file over a piece at a time as it is written: the
// page holds the file, the instance a piece of it.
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

  function end(poster, status, message) {
    if (drawing !== poster) return;
    drawing = null;
    last = { scale: poster.scale, name: poster.name, status, bytes: poster.bytes,
      seconds: (performance.now() - poster.began) / 1000, message };
    showState(message);
    showButton();
  }

  function failed(poster, what, ofFile = false) {
    const text = String(what && what.message || what);
    end(poster, -1, what instanceof RangeError || /memory/i.test(text) ? memoryMessage(poster.scale, ofFile)
      : `The poster could not be drawn (${text}).`);
  }

  function exited(poster, status) {
    if (drawing !== poster) return;
    if (poster.stopped) { end(poster, status, 'The poster was stopped.'); return; }
    if (poster.refused) { end(poster, status, memoryMessage(poster.scale, true)); return; }
    // 0: done; 1: the scan ended in a run-time error, the picture drawn up to it is the file.
    if (status !== 0 && status !== 1) {
      const notes = poster.notes.join('; ');
      // The instance's own memory is fixed: an allocation it could not hold.
      end(poster, status, /memory/i.test(notes) ? memoryMessage(poster.scale, false)
        : `The poster could not be drawn (${notes || 'status ' + status}).`);
      return;
    }
    let url;
    try {
      url = URL.createObjectURL(new Blob(poster.pieces, { type: 'image/png' }));
    } catch (e) {
      failed(poster, e, true);
      return;
    }
    poster.pieces = [];
    const link = document.createElement('a');
    link.href = url;
    link.download = poster.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    const size = `${640 * poster.scale} × ${480 * poster.scale}`;
    const bytes = poster.bytes < 1e6 ? `${Math.ceil(poster.bytes / 1e3)} kB` : `${(poster.bytes / 1e6).toFixed(1)} MB`;
    end(poster, status, `Saved ${poster.name}: ${size}, ${bytes}, in ` +
      `${((performance.now() - poster.began) / 1000).toFixed(1)} s` + (status ? `; ${poster.notes.join('; ')}.` : '.'));
  }

  function draw() {
    const scale = Number(scaleChoice.value);
    const texts = view.map(kalmeronPlane.entryText);
    const poster = {
      scale, began: performance.now(), name: `kalmeron-${texts.join(',')}-x${scale}.png`,
      pieces: [], bytes: 0, notes: [], stop: 0, stopped: false, refused: false,
    };
    // The instance: the program's own build, told to draw rather than run.
    const instance = {
      arguments: ['--poster', '--scale', String(scale), ...texts],
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      posterStarted: (stopAddress) => {
        poster.stop = stopAddress;
        if (poster.stopped) stop();
      },
      posterProgress: (fraction) => {
        if (drawing === poster) {
          showState(`Poster ×${scale}, ${640 * scale} × ${480 * scale}: ${Math.floor(fraction * 100)} %`, fraction);
        }
      },
      posterBytes: (address, size) => {
        if (poster.refused) return false;
        try {
          const piece = instance.HEAPU8.slice(address, address + size);
          poster.pieces.push(piece);
          poster.bytes += piece.length;
          return true;
        } catch (e) {
          poster.refused = true;
          poster.pieces = [];
          return false;
        }
      },
      posterNote: (text) => poster.notes.push(text),
      posterEnded: (status) => exited(poster, status),
      onExit: () => failed(poster, 'it ended before the poster'),
      onAbort: (what) => failed(poster, what),
    };
    poster.instance = instance;
    drawing = poster;
    showButton();
    showState(`Poster ×${scale}, ${640 * scale} × ${480 * scale}: starting`, 0);
    try {
      kalmeronProgram(instance).catch((what) => failed(poster, what));
    } catch (what) {
      // The instance's memory or its threads could not be had at all.
      failed(poster, what);
    }
  }

  // Stops the poster under way between two rows; it is not saved.
  function stop() {
    const poster = drawing;
    if (!poster) return;
    poster.stopped = true;
    if (poster.stop) Atomics.store(poster.instance.HEAP32, poster.stop >> 2, 1);
  }

  button.addEventListener('click', () => {
    if (drawing) stop();
    else if (view && typeof kalmeronProgram === 'function') draw();
  });
  // The keyboard goes back to the program once a scale is chosen.
  scaleChoice.addEventListener('change', () => document.getElementById('screen').focus({ preventScroll: true }));
  showButton();

  return { last: () => last, drawing: () => drawing !== null };
})();
