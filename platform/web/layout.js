// The screen's size on the page: the largest crisp size that fits the room
// it has, as the window sizes its picture.
'use strict';

const kalmeronLayout = (() => {
  // The picture's width in CSS pixels (its height is three quarters of it)
  // for a room of `width` by `height` CSS pixels at `ratio` device pixels
  // each. From 640 up: whole multiples of 640 device pixels, so that every
  // pixel of the screen is a square of whole device pixels; below: the
  // largest 4:3 size that fits, a whole number of device pixels high.
  function pictureWidth(width, height, ratio) {
    const fit = Math.min(width, height * 4 / 3);
    if (fit < 640) return Math.max(0, Math.floor(fit * ratio / 4) * 4 / ratio);
    const multiple = Math.floor(fit * ratio / 640);
    // A fractional ratio can leave no whole multiple of at least 640 CSS pixels.
    return Math.max(640, multiple * 640 / ratio);
  }

  function fit(stage, picture) {
    const width = pictureWidth(stage.clientWidth, stage.clientHeight, window.devicePixelRatio || 1);
    picture.style.width = width + 'px';
    picture.style.height = width * 3 / 4 + 'px';
  }

  return { pictureWidth, fit };
})();
