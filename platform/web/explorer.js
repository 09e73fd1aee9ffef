// The explorer: the wheel, a drag, two fingers and the page's buttons pick
// a new view of the plane. A gesture only moves the picture on the page at
// once (the last picture, moved and scaled, under the new rows as they
// come); on its end the new view's five numbers open as a link of the page
// (a history entry), typed quickly at the prompts of a new run, so that
// every view is the program's own picture of those numbers. A gesture
// during a run ends it: stale runs never queue.
'use strict';

(() => {
  const picture = document.getElementById('picture');
  const screen = document.getElementById('screen');
  const box = document.getElementById('zoomBox');
  const readout = document.getElementById('readout');
  const rangesText = document.getElementById('ranges');
  const boxToggle = document.getElementById('boxMode');
  const wheelPause = 150;   // ms without wheel events that end a wheel gesture
  const dragThreshold = 4;  // screen pixels a press moves before it is a drag
  const doubleTap = { ms: 300, pixels: 30 };

  let view = null;      // the five texts of the view on the screen, or being drawn
  let firstView = null; // the first view of this visit, for Start over
  let pictureDone = false;
  // A gesture in progress: the picture it began on, and the screen pixel
  // that each pixel of the new view comes from (old = offset + scale * new).
  let gesture = null;
  let wheelTimer = 0;

  kalmeronPage.on('entry', ({ entries }) => {
    if (entries.length !== 5) return;
    view = entries.map(kalmeronPlane.entryText);
    firstView = firstView || view;
    showRanges();
  });
  kalmeronPage.on('started', () => { pictureDone = false; });
  let committed = 0;  // when the last gesture's view was asked for
  kalmeronPage.on('done', () => {
    pictureDone = true;
    // How long a view takes, from the end of its gesture to the whole picture.
    if (committed) document.documentElement.dataset.viewMs = (performance.now() - committed).toFixed(0);
    committed = 0;
  });

  // The rules are a small module of their own, loaded beside the program.
  let rulesReady = false;
  kalmeronExploreRules.ready.then(() => {
    rulesReady = true;
    showRanges();
  });

  // A new view can start from any picture of five entries: drawn, being
  // drawn, or kept after its run ended.
  const canExplore = () => rulesReady && view !== null && !picture.hidden;

  function showRanges() {
    const said = rulesReady && view && kalmeronExploreRules.readout(view, -1, -1);
    rangesText.textContent = said ? said.ranges : '';
  }

  // A pointer's place on the screen, in columns and rows (fractions included).
  function placeOf(event) {
    const rect = picture.getBoundingClientRect();
    return { x: (event.clientX - rect.left) * 640 / rect.width, y: (event.clientY - rect.top) * 480 / rect.height };
  }

  function begin() {
    if (!gesture) gesture = { texts: view, source: kalmeronPage.shownPixels(), scale: 1, x: 0, y: 0 };
    return gesture;
  }

  // The new view as a box on the picture the gesture began on.
  function boxOf(g) { return { left: g.x, top: g.y, right: g.x + 640 * g.scale, bottom: g.y + 480 * g.scale }; }

  function showPreview() {
    const g = gesture;
    const preview = new Uint32Array(640 * 480);
    for (let y = 0; y < 480; ++y) {
      const from = Math.floor(g.y + (y + 0.5) * g.scale);
      if (from < 0 || from >= 480) continue;
      const row = from * 640, at = y * 640;
      for (let x = 0; x < 640; ++x) {
        const column = Math.floor(g.x + (x + 0.5) * g.scale);
        if (column >= 0 && column < 640) preview[at + x] = g.source[row + column];
      }
    }
    kalmeronPage.showPreview(preview);
  }

  // Zoom by `factor` about the screen point `at` (in columns and rows).
  function zoom(at, factor) {
    const g = begin();
    g.x += g.scale * at.x * (1 - 1 / factor);
    g.y += g.scale * at.y * (1 - 1 / factor);
    g.scale /= factor;
    showPreview();
  }

  // The picture slides by `by` screen pixels.
  function pan(by) {
    const g = begin();
    g.x -= g.scale * by.x;
    g.y -= g.scale * by.y;
    showPreview();
  }

  // Ends the gesture: its view becomes a run, unless it is no new view or
  // finer than the numbers can tell.
  function commit() {
    clearTimeout(wheelTimer);
    const g = gesture;
    gesture = null;
    if (!g) return;
    if (g.scale === 1 && g.x === 0 && g.y === 0) {
      kalmeronPage.showPreview(pictureDone ? null : g.source);
      return;
    }
    const { left, top, right, bottom } = boxOf(g);
    let next = kalmeronExploreRules.box(g.texts, left, top, right, bottom);
    if (!next && g.scale < 1) {
      // Past what single precision tells apart: as deep as it goes about
      // the point the zoom keeps in place.
      const deepest = kalmeronExploreRules.deepest(g.texts, left / (1 - g.scale), top / (1 - g.scale));
      next = deepest && deepest.factor > 1.01 ? deepest.texts : null;
      kalmeronPage.showStatus(next ? 'As deep as single precision goes here: deeper, neighbouring columns would get the same rate.'
        : 'No deeper here: neighbouring columns would get the same rate (the numbers are single precision).');
    }
    if (!next) {
      kalmeronPage.showPreview(pictureDone ? null : g.source);
      return;
    }
    view = next;
    committed = performance.now();
    showRanges();
    kalmeronLinks.open(next, { quick: true });
  }

  function cancel() {
    const g = gesture;
    gesture = null;
    hideBox();
    // Back to the screen as it was: the run being drawn keeps its preview.
    if (g) kalmeronPage.showPreview(pictureDone ? null : g.source);
  }

  // The wheel: a notch of a mouse doubles or halves the width about the
  // pointer; a trackpad's small steps and its pinch (the wheel with Ctrl)
  // add up to the same factor.
  picture.addEventListener('wheel', (event) => {
    if (!canExplore()) return;
    event.preventDefault();
    const pixels = event.deltaY * (event.deltaMode === 1 ? 100 / 3 : event.deltaMode === 2 ? 800 : 1);
    zoom(placeOf(event), 2 ** (-pixels / 100));
    // How long a notch takes to the screen: to the frame after the preview.
    requestAnimationFrame(() => {
      document.documentElement.dataset.previewMs = (performance.now() - event.timeStamp).toFixed(1);
    });
    clearTimeout(wheelTimer);
    wheelTimer = setTimeout(commit, wheelPause);
  }, { passive: false });

  // The box: Shift+drag, or any drag while the Box toggle is on; kept at
  // 4:3, drawn on release.
  let boxAnchor = null, boxPart = null;
  function hideBox() { box.hidden = true; boxAnchor = null; boxPart = null; }
  function boxTowards(to) {
    const dx = to.x - boxAnchor.x, dy = to.y - boxAnchor.y;
    const k = Math.max(Math.abs(dx) / 4, Math.abs(dy) / 3);
    if (k < 2) return null;
    const left = dx < 0 ? boxAnchor.x - 4 * k : boxAnchor.x, top = dy < 0 ? boxAnchor.y - 3 * k : boxAnchor.y;
    return { left, top, right: left + 4 * k, bottom: top + 3 * k };
  }
  function showBox() {
    box.hidden = !boxPart;
    if (!boxPart) return;
    box.style.left = boxPart.left / 6.4 + '%';
    box.style.top = boxPart.top / 4.8 + '%';
    box.style.width = (boxPart.right - boxPart.left) / 6.4 + '%';
    box.style.height = (boxPart.bottom - boxPart.top) / 4.8 + '%';
  }

  // Pointers: the mouse's drag pans (with Shift, a box); one finger pans,
  // two pinch about their midpoint, a double tap zooms in where it lands.
  const pointers = new Map();  // id → its last place
  let press = null;            // the first pointer's press: where, when, whether it has moved
  let pinch = null;            // { distance, middle } of the two fingers last seen
  let lastTap = null;

  const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
  const middle = (a, b) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
  const twoPlaces = () => [...pointers.values()];

  picture.addEventListener('pointerdown', (event) => {
    if (!canExplore() || (event.pointerType === 'mouse' && event.button !== 0)) return;
    const at = placeOf(event);
    picture.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, at);
    if (pointers.size === 1) {
      press = { at, time: performance.now(), moved: false, box: event.shiftKey || boxToggle.getAttribute('aria-pressed') === 'true' };
      if (press.box) boxAnchor = at;
    } else if (pointers.size === 2) {
      hideBox();
      if (press) press.box = false;
      const [a, b] = twoPlaces();
      pinch = { distance: distance(a, b), middle: middle(a, b) };
    }
  });

  picture.addEventListener('pointermove', (event) => {
    const at = placeOf(event);
    if (!pointers.has(event.pointerId)) {
      showReadout(at);
      return;
    }
    const last = pointers.get(event.pointerId);
    pointers.set(event.pointerId, at);
    if (pinch && pointers.size === 2) {
      const [a, b] = twoPlaces();
      const now = { distance: distance(a, b), middle: middle(a, b) };
      pan({ x: now.middle.x - pinch.middle.x, y: now.middle.y - pinch.middle.y });
      if (pinch.distance > 0 && now.distance > 0) zoom(now.middle, now.distance / pinch.distance);
      pinch = now;
      return;
    }
    if (!press || pointers.size !== 1) return;
    if (!press.moved && distance(at, press.at) * picture.getBoundingClientRect().width / 640 < dragThreshold) return;
    const from = press.moved ? last : press.at;  // the first move of a drag counts from the press
    press.moved = true;
    if (press.box) {
      boxPart = boxTowards(at);
      showBox();
    } else {
      pan({ x: at.x - from.x, y: at.y - from.y });
    }
  });

  function release(event) {
    if (!pointers.delete(event.pointerId)) return;
    if (pointers.size === 1) {  // one of two fingers lifted: the other pans on
      pinch = null;
      return;
    }
    if (pointers.size > 0) return;
    const p = press;
    press = null;
    pinch = null;
    if (event.type === 'pointercancel') { cancel(); return; }
    if (p && p.box) {
      const part = boxPart;
      hideBox();
      if (part) {
        begin();
        gesture.x += gesture.scale * part.left;
        gesture.y += gesture.scale * part.top;
        gesture.scale *= (part.right - part.left) / 640;
      }
      commit();
      return;
    }
    if (p && !p.moved && event.pointerType === 'touch') {
      const now = { at: p.at, time: performance.now() };
      if (lastTap && now.time - lastTap.time < doubleTap.ms && distance(now.at, lastTap.at) < doubleTap.pixels) {
        lastTap = null;
        zoom(now.at, 2);
      } else {
        lastTap = now;
      }
    }
    commit();
  }
  picture.addEventListener('pointerup', release);
  picture.addEventListener('pointercancel', release);
  picture.addEventListener('pointerleave', () => { if (!pointers.size) readout.textContent = ''; });

  // Esc during a drag is the page's: it cancels the drag, and the program
  // never sees it.
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || (!press && !gesture)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    pointers.clear();
    press = null;
    pinch = null;
    clearTimeout(wheelTimer);
    cancel();
  }, true);

  // The two rates under the pointer, while it is over a picture.
  function showReadout(at) {
    if (!rulesReady || !view || at.x < 0 || at.y < 0 || at.x >= 640 || at.y >= 480) {
      readout.textContent = '';
      return;
    }
    const said = kalmeronExploreRules.readout(view, at.x, at.y);
    readout.textContent = said && said.across ? `under the pointer: ${said.across} across, ${said.down} down` : '';
  }

  const centre = { x: 320, y: 240 };
  document.getElementById('zoomIn').addEventListener('click', () => { if (canExplore()) { zoom(centre, 2); commit(); } });
  document.getElementById('zoomOut').addEventListener('click', () => { if (canExplore()) { zoom(centre, 0.5); commit(); } });
  document.getElementById('back').addEventListener('click', () => history.back());
  document.getElementById('forward').addEventListener('click', () => history.forward());
  document.getElementById('startOver').addEventListener('click', () => {
    if (firstView) kalmeronLinks.open(firstView, { quick: true });
  });
  boxToggle.addEventListener('click', () => {
    boxToggle.setAttribute('aria-pressed', String(boxToggle.getAttribute('aria-pressed') !== 'true'));
  });
  document.getElementById('copyLink').addEventListener('click', () => {
    if (!view) return;
    const link = location.href.replace(/#.*$/, '') + '#' + view.join(',');
    (navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject(new Error('no clipboard')))
      .then(() => kalmeronPage.showNotice('link copied'), () => kalmeronPage.showNotice(link));
  });
})();
