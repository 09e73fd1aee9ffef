// The page around the program: paints the frame on the canvas, shows
// standard output in the panel, hands key events to the program and runs
// the page's own keys and buttons. Loads the threaded build where the page
// is cross-origin isolated (shared memory), the one-thread build elsewhere.
'use strict';

const kalmeronPage = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const terminal = document.getElementById('terminal');
  const image = context.createImageData(640, 480);
  const pixels = new Uint32Array(image.data.buffer);
  let platform = 0;
  let frame = 0, dirty = 0;
  const colours = new Uint32Array(16);
  let runState = '';
  let notice = '', noticeTimer = 0;
  let audio = null;
  const held = new Set();

  function attach(pointer) { platform = pointer; }

  function write(text) {
    // The terminal's line ends: CR LF and lone CRs end a line; bells ring.
    terminal.textContent += text.replace(/\r\n?/g, '\n').replace(/\x07/g, () => { bell(); return ''; });
    terminal.scrollTop = terminal.scrollHeight;
  }

  function clearText() { terminal.textContent = ''; }

  function showFrame(framePointer, dirtyPointer, palettePointer) {
    frame = framePointer;
    dirty = dirtyPointer;
    for (let i = 0; i < 16 && palettePointer; ++i) {
      const rgb = palettePointer + 3 * i;
      colours[i] = 0xFF000000 | Module.HEAPU8[rgb + 2] << 16 | Module.HEAPU8[rgb + 1] << 8 | Module.HEAPU8[rgb];
    }
    if (frame) paintFrom(frame, 15);
    else { pixels.fill(0xFF000000); context.putImageData(image, 0, 0); }
  }

  function paintFrom(pointer, mask) {
    const heap = Module.HEAPU8;
    for (let i = 0; i < 640 * 480; ++i) pixels[i] = colours[heap[pointer + i] & mask];
    context.putImageData(image, 0, 0);
  }

  function paintAttributes(pointer) { paintFrom(pointer, 15); }

  function paintIfChanged() {
    if (frame && Atomics.exchange(Module.HEAPU8, dirty, 0)) paintFrom(frame, 15);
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
    const bytes = FS.readFile('/' + name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    showNotice('saved ' + name);
  }

  function toggleFullScreen() {
    const stage = document.getElementById('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function saveScreen() { if (platform) Module._webSaveScreen(platform); }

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
      const size = Module.lengthBytesUTF8(text) + 1, pointer = Module._malloc(size);
      Module.stringToUTF8(text, pointer, size);
      return pointer;
    });
    try { return call(...pointers); } finally { pointers.forEach((pointer) => Module._free(pointer)); }
  }

  function onKey(event) {
    const release = event.type === 'keyup';
    if (event.code === 'F12') return;  // the browser's tools stay reachable
    if (release) held.delete(event.code); else held.add(event.code);
    // Everything else is the program's, browser shortcuts included.
    event.preventDefault();
    if (!platform) return;
    runCommand(withStrings([event.code, event.key], (code, key) =>
      Module._webKey(platform, release ? 1 : 0, code, key, heldBits(event))));
  }

  function fitCanvas() {
    const stage = document.getElementById('stage');
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio, height = stage.clientHeight * ratio;
    const scale = Math.max(1, Math.floor(Math.min(width / 640, height / 480)));
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
  }

  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('blur', () => held.clear());
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  document.getElementById('break').addEventListener('click', () => { if (platform) Module._webBreak(platform); });
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
  document.getElementById('printscreen').addEventListener('click', saveScreen);
  fitCanvas();
  showFrame(0, 0, 0);
  requestAnimationFrame(present);
  showTitle();

  // Whether the program has started and takes keys.
  function ready() { return platform !== 0; }

  return { attach, ready, write, clearText, showFrame, paintAttributes, paintIfChanged, showRunState, bell, download,
    threads: self.crossOriginIsolated === true };
})();

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onExit: () => kalmeronPage.write('\n[the program has ended: reload the page to run it again]\n'),
};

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
  return navigator.serviceWorker.register('isolationWorker.js').then(() => navigator.serviceWorker.ready).then(() => {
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
  document.body.appendChild(script);
});
