// The page around the program: starts each run in a fresh instance of the
// program, paints its frame on the canvas, shows standard output in the
// panel, hands key events to it (the keyboard's, the keypad's and a link's,
// all by one road) and runs the page's own keys and buttons. Once a run has
// ended, its last picture stays and the browser has its keys back. Loads
// the threaded build where the page is cross-origin isolated (shared
// memory), the one-thread build elsewhere.
'use strict';

const kalmeronPage = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const kept = document.getElementById('kept');
  const terminal = document.getElementById('terminal');
  const status = document.getElementById('status');
  const image = context.createImageData(640, 480);
  const pixels = new Uint32Array(image.data.buffer);
  let program = null;  // the instance of the run on the page, from its start to its exit
  let platform = 0;    // its platform, while it takes keys
  let running = false; // from the start of a run to its program's exit
  let attached = false; // this run's program has started
  let restart = null;  // the run to start once the one still going has ended
  let stopTimer = 0;   // stops the instance asked to end, should it not
  // How long a run asked to end may take before its instance is stopped.
  const endingGraceMs = 1000;
  let frame = 0, dirty = 0;
  const colours = new Uint32Array(16);
  let runState = '';
  let notice = '', noticeTimer = 0;
  let audio = null;
  let entries = [];          // the numbers the prompts accepted in this run
  let keptIsPicture = false; // the kept picture is the finished one
  let pendingTyping = null;  // what types for the visitor once the run takes keys
  let preview = null;        // the explorer's moved picture, shown under the new rows until the picture is done
  const held = new Set();
  const listeners = {};

  // What the rest of the page follows: 'started' (the program takes keys),
  // 'entry' (the prompts accepted a number), 'done' (the picture is
  // complete), 'ended' (the program has returned); 'screen' (a screen is
  // shown, or none), 'runState' and the program's own notes (noteProgram).
  function on(name, listener) { (listeners[name] = listeners[name] || []).push(listener); }
  function tell(name, detail) { (listeners[name] || []).forEach((listener) => listener(detail)); }

  function attach(instance, pointer) {
    if (instance !== program) return;  // an instance already let go of
    platform = pointer;
    if (!pointer) return;
    attached = true;
    if (restart) {  // asked for another run while this one loaded
      endRun();
      return;
    }
    showStatus('');
    // Whatever started the run (a control, a link), the keyboard types into it next.
    canvas.focus({ preventScroll: true });
    tell('started');
    // Typing for the visitor comes once everyone has seen the start.
    const typing = pendingTyping;
    pendingTyping = null;
    if (typing) typing();
  }

  function write(text) {
    // The terminal's line ends: CR LF and lone CRs end a line; bells ring.
    terminal.textContent += text.replace(/\r\n?/g, '\n').replace(/\x07/g, () => { bell(); return ''; });
    terminal.hidden = terminal.textContent === '';
    terminal.scrollTop = terminal.scrollHeight;
  }

  function clearText() {
    terminal.textContent = '';
    terminal.hidden = true;
  }

  function showStatus(text) { status.textContent = text; }

  function showFrame(framePointer, dirtyPointer, palettePointer) {
    frame = framePointer;
    dirty = dirtyPointer;
    for (let i = 0; i < 16 && palettePointer; ++i) {
      const rgb = palettePointer + 3 * i;
      colours[i] = 0xFF000000 | program.HEAPU8[rgb + 2] << 16 | program.HEAPU8[rgb + 1] << 8 | program.HEAPU8[rgb];
    }
    tell('screen', { shown: frame !== 0 });
    if (frame) paintFrom(frame, 15);
    else {
      // The screen is given up: what it showed last is kept, unless the
      // finished picture already is.
      if (!keptIsPicture) keepScreen();
      pixels.fill(0xFF000000);
      if (preview) pixels.set(preview);
      context.putImageData(image, 0, 0);
    }
  }

  // The last row the scan has drawn, as far as the screen can tell: rows
  // below it are still black from the clearing before the scan.
  function lastDrawnRow(heap, pointer) {
    for (let y = 479; y >= 0; --y) {
      for (let i = pointer + y * 640, end = i + 640; i < end; ++i) if (heap[i] & 15) return y;
    }
    return -1;
  }

  function keepScreen() { kept.getContext('2d', { alpha: false }).drawImage(canvas, 0, 0); }

  function paintFrom(pointer, mask) {
    const heap = program.HEAPU8;
    // Under a preview the prompts are typed unseen, and the new rows cover
    // the moved picture as they come.
    const ownRows = !preview ? 480 : entries.length < 5 ? 0 : lastDrawnRow(heap, pointer) + 1;
    for (let i = 0; i < 640 * ownRows; ++i) pixels[i] = colours[heap[pointer + i] & mask];
    if (ownRows < 480) pixels.set(preview.subarray(640 * ownRows), 640 * ownRows);
    context.putImageData(image, 0, 0);
  }

  // Shows `moved` (640x480 colours) under the program's screen until the
  // picture of this run or the next is done; null takes it away.
  function showPreview(moved) {
    preview = moved;
    if (frame) paintFrom(frame, 15);
    else if (preview) {
      pixels.set(preview);
      context.putImageData(image, 0, 0);
      canvas.style.visibility = '';
      kept.hidden = true;
      document.getElementById('endedMark').hidden = true;
    }
  }

  // The colours on the screen now: the program's, or the picture kept after its run.
  function shownPixels() {
    if (!kept.hidden) {
      return new Uint32Array(kept.getContext('2d').getImageData(0, 0, 640, 480).data.buffer);
    }
    return pixels.slice();
  }

  function paintAttributes(pointer) { paintFrom(pointer, 15); }

  function paintIfChanged() {
    if (frame && Atomics.exchange(program.HEAPU8, dirty, 0)) paintFrom(frame, 15);
  }

  function present() {
    paintIfChanged();
    requestAnimationFrame(present);
  }

  function showTitle() {
    document.title = notice ? 'KALMERON - ' + notice : 'KALMERON' + runState;
  }

  function showRunState(pictureDone, paused) {
    // The title never runs ahead of the screen: "done" comes with the whole picture.
    paintIfChanged();
    runState = paused ? ' - paused' : pictureDone ? ' - done' : '';
    showTitle();
    tell('runState', { pictureDone, paused });
    if (pictureDone && preview) {
      preview = null;
      if (frame) paintFrom(frame, 15);
    }
    if (pictureDone && !keptIsPicture) {
      keepScreen();
      keptIsPicture = true;
      tell('done', { entries });
    }
  }

  // What the program tells of its waits (webPlatform.cpp): 'idle',
  // 'breakRecorded', 'report' and 'returnWait'; an instance being ended has
  // nothing more to say.
  function noteProgram(instance, name, detail) {
    if (instance === program && !restart) tell(name, detail || {});
  }

  function noteEntry(value) {
    entries.push(value);
    tell('entry', { entries });
  }

  function showNotice(text) {
    notice = text;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice = ''; showTitle(); }, 3000);
    showTitle();
  }

  // The PC speaker's beep: an 800 Hz square wave for a quarter second.
  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator(), gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      gain.gain.setValueAtTime(0.1, audio.currentTime);
      gain.gain.setValueAtTime(0.1, audio.currentTime + 0.24);
      gain.gain.linearRampToValueAtTime(0, audio.currentTime + 0.25);
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.25);
    } catch (e) { /* no sound on this page */ }
  }

  function download(name) {
    if (!name) { showNotice('cannot save'); return; }
    const bytes = program.FS.readFile('/' + name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    showNotice('saved ' + name);
  }

  // The whole page but its words: the controls and the keypad stay in reach.
  function toggleFullScreen() {
    const app = document.getElementById('app');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (app.requestFullscreen) app.requestFullscreen().catch(() => {});
  }

  function saveScreen() { if (platform) program._webSaveScreen(platform); }

  function runCommand(command) {
    if (command === 1) toggleFullScreen();
    else if (command === 2) saveScreen();
  }

  function heldBits(event) {
    const has = (code) => held.has(code);
    let bits = 0;
    if (has('ShiftLeft') || (event.shiftKey && !has('ShiftRight'))) bits |= 1;
    if (has('ShiftRight')) bits |= 2;
    if (has('ControlLeft') || (event.ctrlKey && !has('ControlRight'))) bits |= 4;
    if (has('ControlRight')) bits |= 8;
    if (has('AltLeft') || (event.altKey && !has('AltRight'))) bits |= 16;
    if (has('AltRight')) bits |= 32;
    if (event.getModifierState && event.getModifierState('AltGraph')) bits |= 64;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= 128;
    if (event.getModifierState && event.getModifierState('CapsLock')) bits |= 256;
    return bits;
  }

  // Calls `call` with the strings in the program's memory. Not ccall: while
  // the one-thread program sleeps, ccall answers with a promise.
  function withStrings(strings, call) {
    const pointers = strings.map((text) => {
      const size = program.lengthBytesUTF8(text) + 1, pointer = program._malloc(size);
      program.stringToUTF8(text, pointer, size);
      return pointer;
    });
    try { return call(...pointers); } finally { pointers.forEach((pointer) => program._free(pointer)); }
  }

  // The one road of every key the page hands the program: a DOM key event's
  // code, key and the modifier bits held, translated by the window's rules.
  function typeKey(code, key, release, bits) {
    if (!platform) return;
    runCommand(withStrings([code, key], (codeText, keyText) =>
      program._webKey(platform, release ? 1 : 0, codeText, keyText, bits)));
  }

  // A press and its release, as a key the page types for the visitor.
  function press(code, key, bits = 0) {
    typeKey(code, key, false, bits);
    typeKey(code, key, true, bits);
  }

  // The page's controls take the keys when they have the focus (Tab, Enter
  // and Space are theirs); the canvas, or nothing in particular, gives them
  // to the program.
  function programHasFocus() {
    const focused = document.activeElement;
    return !focused || focused === document.body || focused === canvas || focused === kept;
  }

  function onKey(event) {
    const release = event.type === 'keyup';
    if (release) held.delete(event.code); else held.add(event.code);
    // Before a run and once it has ended, every key is the browser's.
    if (!platform || !programHasFocus()) return;
    if (event.code === 'F12') return;  // the browser's tools stay reachable
    // Everything else is the program's, browser shortcuts included.
    event.preventDefault();
    typeKey(event.code, event.key, release, heldBits(event));
  }

  const stage = document.getElementById('stage');
  const picture = document.getElementById('picture');
  function fitCanvas() { kalmeronLayout.fit(stage, picture); }

  // Starts a run in a fresh instance of the program; one still going is
  // ended first, as the window's close button would end it. `typing`, if
  // given, is told when the program takes keys, to type for the visitor.
  function start(typing, { keepPreview = false } = {}) {
    if (!keepPreview) preview = null;
    if (typeof WebAssembly !== 'object') {
      cannotRun('this browser runs no WebAssembly (or it is turned off)');
      return;
    }
    if (typeof kalmeronProgram !== 'function') return;  // not loaded yet: the loader starts the first run
    restart = { typing };
    if (running) endRun();
    else launch();
  }

  // Asks the run on the page to end, as the window's close button would; one
  // still loading is asked once it has started (attach). Should its exit not
  // come, its instance is stopped: the next run never waits on the old one.
  function endRun() {
    if (!platform) return;
    const instance = program;
    program._webEndRun(platform);
    if (stopTimer) return;
    stopTimer = setTimeout(() => {
      stopTimer = 0;
      if (program === instance) stop(instance);
    }, endingGraceMs);
  }

  function stop(instance) {
    try { instance._webStopInstance(); } catch (e) { /* it had stopped already */ }
    ended(instance);
  }

  // The run asked for last, in a fresh instance.
  function launch() {
    const typing = restart.typing;
    running = true;
    attached = false;
    restart = null;
    entries = [];
    keptIsPicture = false;
    runState = '';
    showTitle();
    clearText();
    canvas.style.visibility = '';
    picture.hidden = false;
    document.getElementById('cannotRun').hidden = true;
    kept.hidden = true;
    document.getElementById('endedMark').hidden = true;
    showStatus('Starting…');
    pendingTyping = typing || null;
    const instance = {
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onExit: () => ended(instance),
      onAbort: (what) => { if (instance === program) failed(instance, what); },
    };
    program = instance;
    kalmeronProgram(instance).catch((what) => { if (instance === program) failed(instance, what); });
  }

  // A run that failed while another was asked for gives way to it.
  function failed(instance, what) {
    if (restart) ended(instance);
    else cannotRun(null, what);
  }

  // The program's script has loaded: the first run, typed for the visitor
  // if the page's address says so (links.js).
  function loaded() {
    if (listeners.loaded) tell('loaded');
    else start();
  }

  function ended(instance) {
    if (instance !== program) return;
    // Let go of the instance: its memory and workers go with it.
    program = null;
    platform = 0;
    frame = 0;
    clearTimeout(stopTimer);
    stopTimer = 0;
    held.clear();
    if (restart) {
      // From a task of its own, not from within the old runtime's exit: an
      // instance made there would keep that runtime's functions, and with
      // them its memory, in the stack of the errors it makes as it starts.
      setTimeout(launch);
      return;
    }
    running = false;
    preview = null;
    canvas.style.visibility = 'hidden';
    kept.hidden = false;
    document.getElementById('endedMark').hidden = false;
    runState = ' - ended';
    showTitle();
    showStatus('The program has ended. Run again starts a new run.');
    tell('ended', { entries, picture: keptIsPicture });
  }

  // Why the page cannot run, and how to serve it so that it can.
  function cannotRun(why, what) {
    running = false;
    platform = 0;
    program = null;
    restart = null;
    const asFile = location.protocol === 'file:';
    if (!why && attached) why = `the program stopped (${what || 'unknown failure'})`;
    else if (!why) {
      why = asFile ? 'it was opened as a file, and a browser lets no page opened as a file load the program ' +
        '(its .wasm files)' : `the program did not load (${what || 'unknown failure'})`;
    }
    // Any static server of the page's folder will do; Python's needs nothing
    // but the folder, as unpacked or as built (build-web/web).
    const box = document.getElementById('cannotRun');
    const serveIt = '<p>Serve its folder over HTTP: in the folder that holds this <code>index.html</code>, run ' +
      '<code>python3 -m http.server 8080</code>, then open <code>http://localhost:8080/</code>. The page then runs' +
      (asFile ? '.' : ', once every file of the folder is there.') + '</p>';
    box.innerHTML = '<p><strong>This page cannot run here:</strong> <span class="why"></span>.</p>' +
      (attached ? '<p>Run again starts a new run.</p>' : typeof WebAssembly !== 'object'
        ? '<p>Open it in a browser that runs WebAssembly.</p>' : serveIt);
    box.querySelector('.why').textContent = why;
    box.hidden = false;
    picture.hidden = true;
    showStatus('');
    document.title = 'KALMERON - cannot run';
    // The program's controls wait for a program (runStatus.js); where none
    // has started here, a new run fails as this one did.
    tell('cannotRun');
    if (!attached) ['runAgain', 'keypadToggle'].forEach((id) => { document.getElementById(id).disabled = true; });
  }

  // A mouse press or a tap on a control or a link leaves the focus where it
  // was, so that the keyboard still types into the program.
  document.addEventListener('mousedown', (event) => {
    if (event.target.closest('button, a')) event.preventDefault();
  });
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('blur', () => held.clear());
  new ResizeObserver(fitCanvas).observe(stage);
  document.getElementById('break').addEventListener('click', () => { if (platform) program._webBreak(platform); });
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
  document.getElementById('printscreen').addEventListener('click', saveScreen);
  document.getElementById('runAgain').addEventListener('click', () => start());
  fitCanvas();
  pixels.fill(0xFF000000);
  context.putImageData(image, 0, 0);
  requestAnimationFrame(present);
  showTitle();

  // Whether the program has started and takes keys.
  function ready() { return platform !== 0; }
  // Whether the program may take a key now: it is running and has the focus.
  function takesKeys() { return platform !== 0 && programHasFocus(); }
  // The page's check of a line as the prompts check it.
  function entryAccepted(text) {
    return platform !== 0 && withStrings([text], (line) => program._webEntryAccepted(line)) === 1;
  }

  return { attach, ready, takesKeys, write, clearText, showFrame, paintAttributes, paintIfChanged, showRunState,
    noteEntry, noteProgram, bell, download, on, loaded, start, cannotRun, typeKey, press, entryAccepted, showStatus,
    showNotice, showPreview, shownPixels,
    running: () => running, threads: self.crossOriginIsolated === true };
})();

// Which build runs. Cross-origin isolated (the server sent the two headers,
// or isolationWorker.js added them), the threaded one. Otherwise, where a
// service worker may run, that worker is installed and the page reloads once
// under it; where none may (file://, some private modes), or where even that
// reload left the page without isolation, the one-thread build. The choice
// and its reason go to the console and to <html data-build>.
function chooseBuild() {
  const reloadKey = 'kalmeronIsolationReload';
  let reloaded = null;  // whether this load is the worker's reload; null: unknown
  try {
    reloaded = sessionStorage.getItem(reloadKey) !== null;
    sessionStorage.removeItem(reloadKey);
  } catch (e) { /* no session storage */ }
  const oneThread = (why) => Promise.resolve({ threads: false, why });
  if (self.crossOriginIsolated) {
    const by = reloaded || (navigator.serviceWorker && navigator.serviceWorker.controller) ? 'its service worker'
      : 'the server';
    return Promise.resolve({ threads: true, why: `the page is cross-origin isolated by ${by}` });
  }
  if (!self.isSecureContext || !navigator.serviceWorker) return oneThread('no service worker can run here');
  if (reloaded === null) return oneThread('no session storage to reload by');  // a reload could repeat
  if (reloaded) return oneThread('the service worker did not isolate the page');
  // The worker isolates this document alone, named in its address; its
  // scope is the page's folder, where the page's web workers are.
  const page = location.pathname.slice(location.pathname.lastIndexOf('/') + 1) || 'index.html';
  return navigator.serviceWorker.register('isolationWorker.js?page=' + encodeURIComponent(page), { scope: './' })
    .then(() => navigator.serviceWorker.ready).then(() => {
      sessionStorage.setItem(reloadKey, '1');
      location.reload();
      return null;
    }, (error) => oneThread(`the service worker did not start (${error})`));
}

chooseBuild().then((build) => {
  if (!build) return;  // reloading
  const name = build.threads ? 'threaded' : 'one-thread';
  console.info(`kalmeron: the ${name} build: ${build.why}`);
  document.documentElement.dataset.build = name;
  const script = document.createElement('script');
  script.src = build.threads ? 'kalmeron.js' : 'kalmeron-single.js';
  script.onload = () => kalmeronPage.loaded();
  script.onerror = () => kalmeronPage.cannotRun(null, `${script.src} did not load`);
  document.body.appendChild(script);
});
