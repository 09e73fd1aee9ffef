// Zoom: on a finished picture, a drag of the mouse or a finger outlines a
// part of it, kept at 4:3 and on whole columns and rows; "Draw this part"
// opens it as a link (links.js), so that a new run types the same first
// step and the part's edges, computed from the plane as the program maps
// its columns and rows (plane.js).
'use strict';

(() => {
  const picture = document.getElementById('picture');
  const box = document.getElementById('zoomBox');
  const drawPart = document.getElementById('drawPart');
  let plane = null;  // the finished picture's, while it is on the page
  let anchor = null; // where the drag began, in columns and rows
  let part = null;   // { left, right, top, bottom } in columns and rows
  const smallest = 2; // parts of fewer than 8 columns are taps, not drags

  function hide() {
    box.hidden = true;
    part = null;
  }

  kalmeronPage.on('started', () => { plane = null; hide(); });
  kalmeronPage.on('done', ({ entries }) => { plane = kalmeronPlane.planeOf(entries); });
  kalmeronPage.on('ended', ({ picture: finished }) => { if (!finished) plane = null; });

  // A pointer's place on the screen, in columns and rows (fractions included).
  function placeOf(event) {
    const rect = picture.getBoundingClientRect();
    return { x: (event.clientX - rect.left) * 640 / rect.width, y: (event.clientY - rect.top) * 480 / rect.height };
  }

  // The part from the anchor towards `to`: 4k columns by 3k rows, inside the screen.
  function partTowards(to) {
    const dx = to.x - anchor.x, dy = to.y - anchor.y;
    const sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const room = Math.min(Math.floor((sx > 0 ? 640 - anchor.x : anchor.x) / 4),
      Math.floor((sy > 0 ? 480 - anchor.y : anchor.y) / 3));
    const k = Math.min(room, Math.round(Math.max(Math.abs(dx) / 4, Math.abs(dy) / 3)));
    if (k < smallest) return null;
    const left = sx > 0 ? anchor.x : anchor.x - 4 * k, top = sy > 0 ? anchor.y : anchor.y - 3 * k;
    return { left, right: left + 4 * k, top, bottom: top + 3 * k };
  }

  function showPart() {
    box.hidden = !part;
    if (!part) return;
    box.style.left = part.left / 6.4 + '%';
    box.style.top = part.top / 4.8 + '%';
    box.style.width = (part.right - part.left) / 6.4 + '%';
    box.style.height = (part.bottom - part.top) / 4.8 + '%';
    // The button below the part, above it near the bottom, inside it when neither has room.
    box.className = part.bottom < 420 ? '' : part.top > 60 ? 'above' : 'inside';
  }

  picture.addEventListener('pointerdown', (event) => {
    if (!plane || event.button !== 0 || event.target === drawPart) return;
    const at = placeOf(event);
    anchor = { x: Math.min(640, Math.max(0, Math.round(at.x))), y: Math.min(480, Math.max(0, Math.round(at.y))) };
    picture.setPointerCapture(event.pointerId);
    hide();
  });
  picture.addEventListener('pointermove', (event) => {
    if (!anchor) return;
    part = partTowards(placeOf(event));
    drawPart.hidden = true;
    showPart();
  });
  const release = (event) => {
    if (!anchor) return;
    part = event.type === 'pointerup' ? partTowards(placeOf(event)) : null;
    anchor = null;
    drawPart.hidden = false;
    showPart();
  };
  picture.addEventListener('pointerup', release);
  picture.addEventListener('pointercancel', release);

  drawPart.addEventListener('click', () => {
    if (!plane || !part) return;
    const entries = kalmeronPlane.zoomEntries(plane, part.left, part.right, part.top, part.bottom);
    hide();
    kalmeronLinks.open(entries.map(kalmeronPlane.entryText));
  });
})();
