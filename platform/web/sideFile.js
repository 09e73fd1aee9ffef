// A file drawn by kalmeron-render's own code in an instance of the program
// of its own (the run on the page goes on untouched), handed to the page a
// piece at a time as it is written, and downloaded whole: the road of the
// poster and of the movie. The page holds the file, the instance a piece.
'use strict';

const kalmeronSideFile = (() => {
  const sizeText = (bytes) => (bytes < 1e6 ? `${Math.ceil(bytes / 1e3)} kB` : `${(bytes / 1e6).toFixed(1)} MB`);

  function download(pieces, type, name) {
    const url = URL.createObjectURL(new Blob(pieces, { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Draws kalmeron-render's `job.arguments` and downloads the file as
  // `job.name` (`job.type`). `job.progress(fraction)` follows it, and
  // `job.ended` is told once how it went: { status, seconds, bytes, notes,
  // saved, stopped, noMemory ('file', 'instance' or null), failure (a text
  // or null) }. Returns what stops it between two rows, unsaved.
  function make(job) {
    const began = performance.now();
    const notes = [];
    let pieces = [], bytes = 0, stopAddress = 0, stopped = false, refused = false, done = false;

    function end(status, outcome) {
      if (done) return;
      done = true;
      pieces = [];
      job.ended({ status, seconds: (performance.now() - began) / 1000, bytes, notes, saved: false, stopped: false,
        noMemory: null, failure: null, ...outcome });
    }
    function failed(what, ofFile = false) {
      const text = String((what && what.message) || what);
      end(-1, what instanceof RangeError || /memory/i.test(text) ? { noMemory: ofFile ? 'file' : 'instance' }
        : { failure: text });
    }
    function exited(status) {
      if (stopped) return end(status, { stopped: true });
      if (refused) return end(status, { noMemory: 'file' });
      // 0: done; 1: a scan ended in a run-time error, the file drawn up to it.
      if (status !== 0 && status !== 1) {
        const said = notes.join('; ');
        // The instance's own memory is fixed: an allocation it could not hold.
        return end(status, /memory/i.test(said) ? { noMemory: 'instance' } : { failure: said || 'status ' + status });
      }
      try {
        download(pieces, job.type, job.name);
      } catch (e) {
        return failed(e, true);
      }
      return end(status, { saved: true });
    }

    const instance = {
      arguments: ['--poster', ...job.arguments],
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      posterStarted: (address) => {
        stopAddress = address;
        if (stopped) stop();
      },
      posterProgress: (fraction) => { if (!done) job.progress(fraction); },
      posterBytes: (address, size) => {
        if (refused) return false;
        try {
          const piece = instance.HEAPU8.slice(address, address + size);
          pieces.push(piece);
          bytes += piece.length;
          return true;
        } catch (e) {
          refused = true;
          pieces = [];
          return false;
        }
      },
      posterNote: (text) => notes.push(text),
      posterEnded: exited,
      onExit: () => failed('it ended before the file was whole'),
      onAbort: (what) => failed(what),
    };
    function stop() {
      stopped = true;
      if (stopAddress) Atomics.store(instance.HEAP32, stopAddress >> 2, 1);
    }
    try {
      kalmeronProgram(instance).catch((what) => failed(what));
    } catch (what) {
      // The instance's memory or its threads could not be had at all.
      failed(what);
    }
    return stop;
  }

  return { make, sizeText };
})();
