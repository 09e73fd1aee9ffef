// The screen's size on the page. Crisp: the largest crisp size that fits
// the room it has, as the window sizes its picture. Fill: the largest 4:3
// size that fits, each pixel of the screen drawn as the nearest device
// pixels (page.css: pixelated). Unless the visitor has chosen one (the
// size button, remembered), Fill where Crisp would fill less than about
// half of the room a 4:3 picture could take.
'use strict';

const kalmeronLayout = (() => {
  const storageKey = 'kalmeronSize';
  const button = document.getElementById('sizeToggle');
  let chosen = null;  // 'crisp', 'fill', or null: by the room
  try { chosen = localStorage.getItem(storageKey); } catch (e) { /* no storage: by the room */ }
  if (chosen !== 'crisp' && chosen !== 'fill') chosen = null;
  let fitted = null;  // the stage and picture of the last fit, for the button

  // The largest 4:3 width that fits, a whole number of device pixels wide
  // and high.
  function fillWidth(width, height, ratio) {
    const fit = Math.min(width, height * 4 / 3);
    return Math.max(0, Math.floor(fit * ratio / 4) * 4 / ratio);
  }

  // From 640 up: whole multiples of 640 device pixels, so that every pixel
  // of the screen is a square of whole device pixels; below: Fill's.
  function crispWidth(width, height, ratio) {
    const fit = Math.min(width, height * 4 / 3);
    if (fit < 640) return fillWidth(width, height, ratio);
    const multiple = Math.floor(fit * ratio / 640);
    // A fractional ratio can leave no whole multiple of at least 640 CSS pixels.
    return Math.max(640, multiple * 640 / ratio);
  }

  // Which size a room gets by itself: Crisp unless it would cover less than
  // half of Fill's area.
  function sizeFor(width, height, ratio) {
    const crisp = crispWidth(width, height, ratio), fill = fillWidth(width, height, ratio);
    return crisp * crisp < 0.5 * fill * fill ? 'fill' : 'crisp';
  }

  // The picture's width in CSS pixels (its height is three quarters of it)
  // for a room of `width` by `height` CSS pixels at `ratio` device pixels
  // each, at `size` ('crisp', 'fill', or by the room when left out).
  function pictureWidth(width, height, ratio, size) {
    const shown = size || sizeFor(width, height, ratio);
    return shown === 'fill' ? fillWidth(width, height, ratio) : crispWidth(width, height, ratio);
  }

  function fit(stage, picture) {
    fitted = { stage, picture };
    const room = [stage.clientWidth, stage.clientHeight, window.devicePixelRatio || 1];
    const size = chosen || sizeFor(...room);
    const width = pictureWidth(...room, size);
    picture.style.width = width + 'px';
    picture.style.height = width * 3 / 4 + 'px';
    picture.dataset.size = size;
    if (!button) return;
    button.setAttribute('aria-pressed', String(size === 'fill'));
    // Where the two sizes are one (a phone), there is nothing to switch.
    button.disabled = crispWidth(...room) === fillWidth(...room);
  }

  if (button) {
    button.addEventListener('click', () => {
      chosen = button.getAttribute('aria-pressed') === 'true' ? 'crisp' : 'fill';
      try { localStorage.setItem(storageKey, chosen); } catch (e) { /* kept for this page only */ }
      if (fitted) fit(fitted.stage, fitted.picture);
    });
  }

  return { pictureWidth, fit };
})();
