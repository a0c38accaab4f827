// The page around the show: options from the address, the font over HTTP, the show's frames a
// second of show time paced by animation timestamps, keys and taps, the canvas and the text
// screen.
'use strict';

var Module = (function () {
  const FontName = 'vc-van1.dat';
  const MaxFramesPerCallback = 7;  // after a longer stall the show goes on from now
  const Columns = 80;
  const Rows = 25;
  const UsageStatus = 64;
  const Modifiers = new Set(['Alt', 'AltGraph', 'CapsLock', 'Control', 'Fn', 'Meta', 'NumLock',
                             'OS', 'ScrollLock', 'Shift', 'Super', 'Hyper']);

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const textScreen = document.getElementById('text');
  const statusLine = document.getElementById('status');
  const fullscreenButton = document.getElementById('fullscreen');

  const fontBytes = fetch(FontName)
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((buffer) => buffer && new Uint8Array(buffer), () => null);

  const show = {
    run: 0,          // the module's handle of the running show; 0 before and after
    ended: false,
    keyEarly: false,  // a key or break that came before the show had started
    breakEarly: false,
    nextFrameAt: null,
    frameMs: 0,  // the show's frame period, from the module
  };
  const text = {rows: [], row: 0, column: 0};
  let image = null;  // ImageData over the module's canvas pixels, made once

  // ?seed=N and ?frames=N, checked as the command line checks --seed and --frames.
  function wholeNumber(name, lo, hi) {
    const value = new URLSearchParams(location.search).get(name);
    if (value === null) return null;
    if (!/^[0-9]+$/.test(value) || Number(value) < lo || Number(value) > hi) {
      throw `?${name}=${value} is not a whole number from ${lo} to ${hi}`;
    }
    return Number(value);
  }

  function clearText() {
    text.rows = Array.from({length: Rows}, () => new Array(Columns).fill(' '));
    text.row = 0;
    text.column = 0;
  }

  function newLine() {
    text.column = 0;
    if (++text.row < Rows) return;
    text.rows.shift();
    text.rows.push(new Array(Columns).fill(' '));
    text.row = Rows - 1;
  }

  // The console writer: a character per cell, wrapping at the right edge, scrolling at the foot.
  function write(line) {
    for (const c of line) {
      if (c === '\n') {
        newLine();
        continue;
      }
      text.rows[text.row][text.column] = c;
      if (++text.column === Columns) newLine();
    }
    textScreen.textContent = text.rows.map((row) => row.join('')).join('\n');
  }

  function showText() {
    clearText();
    write('');
    root.classList.add('text');
    root.dataset.state = 'text';
  }

  function finish(status) {
    if (show.run) Module._kepl_destroy(show.run);
    show.run = 0;
    show.ended = true;
    root.dataset.status = String(status);
    if (status !== 0) statusLine.textContent = `exit status ${status}`;
  }

  function tick(now) {
    const frameMs = show.frameMs;
    if (show.nextFrameAt === null || now - show.nextFrameAt > MaxFramesPerCallback * frameMs) {
      show.nextFrameAt = now;
    }
    let count = 0;
    while (show.nextFrameAt <= now && count < MaxFramesPerCallback) {
      show.nextFrameAt += frameMs;
      ++count;
    }
    const status = count ? Module._kepl_run_frames(show.run, count) : -1;
    if (count) context.putImageData(image, 0, 0);
    if (status < 0) requestAnimationFrame(tick);
    else finish(status);
  }

  function start(font) {
    let seed, frames;
    try {
      seed = wholeNumber('seed', 0, 4294967295);
      frames = wholeNumber('frames', 1, Number.MAX_SAFE_INTEGER);
    } catch (message) {
      showText();
      write(`kepl: ${message}\n`);
      finish(UsageStatus);
      return;
    }
    if (font) Module.files[FontName] = font;
    show.frameMs = 1000 / Module._kepl_frames_per_second();
    show.run = Module._kepl_create(seed === null ? 0 : 1, seed || 0, frames || 0);
    if (show.keyEarly) Module._kepl_press_key(show.run);
    if (show.breakEarly) Module._kepl_request_break(show.run);
    const status = Module._kepl_start(show.run);
    if (status >= 0) finish(status);
    else requestAnimationFrame(tick);
  }

  function pressKey() {
    if (show.run) Module._kepl_press_key(show.run);
    else show.keyEarly = true;
  }

  function requestBreak() {
    if (show.run) Module._kepl_request_break(show.run);
    else show.breakEarly = true;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else root.requestFullscreen().catch(() => {});
    canvas.focus();
  }

  window.addEventListener('keydown', (event) => {
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (show.ended || Modifiers.has(event.key)) return;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.ctrlKey && (event.code === 'KeyC' || event.key === 'Cancel')) {
      event.preventDefault();
      requestBreak();
      return;
    }
    if (plain) event.preventDefault();  // no scrolling; the browser keeps its shortcuts
    pressKey();
  });
  window.addEventListener('pointerdown', (event) => {
    if (!show.ended && !fullscreenButton.contains(event.target)) pressKey();
  });
  fullscreenButton.addEventListener('click', toggleFullscreen);
  window.addEventListener('load', () => canvas.focus());
  canvas.focus();

  return {
    files: {},
    page: {
      showGraphics(memory, rgba) {
        image = new ImageData(new Uint8ClampedArray(memory, rgba, canvas.width * canvas.height * 4),
                              canvas.width, canvas.height);
        context.putImageData(image, 0, 0);
        root.dataset.state = 'show';
      },
      showText,
      write,
      // The failure line ends the run before the show: it goes on the text screen.
      failure(line) {
        showText();
        write(line);
      },
    },
    onRuntimeInitialized() {
      fontBytes.then(start);
    },
  };
})();
