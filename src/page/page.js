// The page around the show: options from the address (the seed, the frames or the duration,
// one's own message, word and closing lines), the font and the program over HTTP, the
// show's frames a second of show time paced by animation timestamps, keys and taps, the picture
// drawn in even device pixels, the text screen, and a new run after the closing lines.
'use strict';

var Module = (function () {
  const FontName = 'vc-van1.dat';
  const MaxFramesPerCallback = 7;  // after a longer stall the show goes on from now
  const Columns = 80;
  const Rows = 25;
  const UsageStatus = 64;
  const BreakStatus = 255;
  const Modifiers = new Set(['Alt', 'AltGraph', 'CapsLock', 'Control', 'Fn', 'Meta', 'NumLock',
                             'OS', 'ScrollLock', 'Shift', 'Super', 'Hyper']);

  const root = document.documentElement;
  const canvas = document.getElementById('screen');  // the picture of record, 320 x 200
  const context = canvas.getContext('2d');
  const view = document.getElementById('view');
  const viewContext = view.getContext('2d', {alpha: false});
  const prescaled = document.createElement('canvas');
  const prescaledContext = prescaled.getContext('2d', {alpha: false});
  const textScreen = document.getElementById('text');
  const statusLine = document.getElementById('status');
  const fullscreenButton = document.getElementById('fullscreen');

  const address = new URLSearchParams(location.search);
  const seedNamed = address.has('seed');  // else each run has a new seed, put in the address
  const integerScale = address.has('integer-scale');
  const crt = address.has('crt');  // the CRT look, by a program of its own
  const program = crt ? 'kepl-crt' : 'kepl';
  const servedOverHttp = location.protocol !== 'file:';
  const fontBytes = !servedOverHttp ? null : fetch(FontName)
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((buffer) => buffer && new Uint8Array(buffer), () => null);

  const show = {
    loaded: false,   // the program is there and running
    run: 0,          // the module's handle of the running show; 0 before and after
    ended: false,
    replayable: false,  // closed after the closing lines: a key or a click plays it again
    keyEarly: false,  // a key or break that came before the show had started
    breakEarly: false,
    nextFrameAt: null,
    frameMs: 0,  // the show's frame period, from the module
  };
  const text = {rows: [], row: 0, column: 0};
  let image = null;  // ImageData over the module's canvas pixels, made once a run
  let imageAt = 0;  // where they are in the module's memory
  let memory = null;  // the module's memory as last handed to the page
  let placement = null;  // where the picture goes on the view, in device pixels

  // What the address may name, as the command line's options of those names.
  const Parameters = ['seed', 'frames', 'duration', 'message', 'logo', 'closing', 'integer-scale',
                      'crt'];

  // A parameter's value: the last one given, as the command line takes an option given again.
  function valueOf(name) {
    const values = address.getAll(name);
    return values.length ? values[values.length - 1] : null;
  }

  // ?seed=N and ?frames=N, checked as the command line checks --seed and --frames.
  function wholeNumber(name, lo, hi) {
    const value = valueOf(name);
    if (value === null) return null;
    if (!/^[0-9]+$/.test(value) || Number(value) < lo || Number(value) > hi) {
      throw `?${name}=${value} is not a whole number from ${lo} to ${hi}`;
    }
    return Number(value);
  }

  // ?duration=SECONDS as --duration: floor(SECONDS x rate) frames, worked out on the digits.
  function durationFrames(rate) {
    const value = valueOf('duration');
    if (value === null) return null;
    const [, whole, fraction = ''] = /^([0-9]+)(?:\.([0-9]+))?$/.exec(value) || [];
    const frames = whole === undefined ? 0n : BigInt(whole) * BigInt(rate) +
      BigInt(fraction || 0) * BigInt(rate) / 10n ** BigInt(fraction.length);
    if (frames < 1n || frames > BigInt(Number.MAX_SAFE_INTEGER)) {
      throw `?duration=${value} is not seconds such as 10 or 2.5, at least one frame's (1/${rate} s)`;
    }
    if (address.has('frames')) throw '?duration cannot go with ?frames';
    return Number(frames);
  }

  // The edit distance with transpositions (optimal string alignment), as the command line's.
  function editDistance(a, b) {
    const d = Array.from({length: a.length + 1}, (_, i) => [i, ...new Array(b.length).fill(0)]);
    for (let j = 1; j <= b.length; ++j) d[0][j] = j;
    for (let i = 1; i <= a.length; ++i) {
      for (let j = 1; j <= b.length; ++j) {
        d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1,
                           d[i - 1][j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
        if (i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) {
          d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
        }
      }
    }
    return d[a.length][b.length];
  }

  // A name the page does not take is refused as the command line refuses an unknown option,
  // with the nearest name when it is near: a slip of one letter in a short word, of two in a
  // longer one.
  function checkNames() {
    for (const name of address.keys()) {
      if (Parameters.includes(name)) continue;
      let nearest = null;
      let best = name.length < 5 ? 2 : 3;
      for (const known of Parameters) {
        const distance = editDistance(name, known);
        if (distance < best) [best, nearest] = [distance, known];
      }
      throw `no parameter ?${name}; ` + (nearest ? `did you mean ?${nearest}?`
        : `the page takes ${Parameters.map((known) => `?${known}`).join(', ')}`);
    }
  }

  function clearText() {
    text.rows = Array.from({length: Rows}, () => new Array(Columns).fill(' '));
    text.row = 0;
    text.column = 0;
  }

  // To the start of the next row. The screen scrolls only when something is written below its
  // last row, so that the line break after a last line costs no row.
  function newLine() {
    if (text.row === Rows) scroll();
    text.column = 0;
    ++text.row;
  }

  function scroll() {
    text.rows.shift();
    text.rows.push(new Array(Columns).fill(' '));
    --text.row;
  }

  // The console writer: a character per cell, scrolling at the foot. A line that fills its row
  // wraps only when a character follows, as a terminal's does, so that 25 lines of 80 fill the
  // screen.
  function write(line) {
    for (const c of line) {
      if (c === '\n') {
        newLine();
        continue;
      }
      if (text.column === Columns) newLine();
      if (text.row === Rows) scroll();
      text.rows[text.row][text.column++] = c;
    }
    textScreen.textContent = text.rows.map((row) => row.join('')).join('\n');
  }

  function showText() {
    clearText();
    write('');
    root.classList.add('text');
    root.dataset.state = 'text';
  }

  // The largest 4:3 rectangle that fits, centred (with ?integer-scale a whole multiple of
  // 320 x 240), and the whole multiples of 320 x 200 at least as large that it is drawn from.
  function layOut(width, height) {
    let w, h;
    if (integerScale) {
      const n = Math.max(1, Math.min(Math.floor(width / 320), Math.floor(height / 240)));
      [w, h] = [320 * n, 240 * n];
    } else if (width * 3 <= height * 4) {
      [w, h] = [width, Math.round((width * 3) / 4)];
    } else {
      [w, h] = [Math.round((height * 4) / 3), height];
    }
    return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h,
            prescaledWidth: 320 * Math.max(1, Math.ceil(w / 320)),
            prescaledHeight: 200 * Math.max(1, Math.ceil(h / 200))};
  }

  // Scaled up by whole factors without filtering, then once, filtered, to its size: every
  // picture pixel comes out the same size, sharp but for one blended device pixel at its edges.
  function drawView() {
    if (!placement) return;
    const p = placement;
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(canvas, 0, 0, p.prescaledWidth, p.prescaledHeight);
    viewContext.imageSmoothingEnabled = p.width !== p.prescaledWidth || p.height !== p.prescaledHeight;
    viewContext.imageSmoothingQuality = 'low';  // bilinear
    viewContext.drawImage(prescaled, p.x, p.y, p.width, p.height);
  }

  // With ?crt the program draws the look at the picture's size onto the view; false where that
  // is too small for it (the program says so once): the canvas is drawn instead.
  function drawCrt() {
    return crt && show.run !== 0 && placement !== null &&
      Module._kepl_paint_crt(show.run, placement.width, placement.height) !== 0;
  }

  // ImageData over the canvas pixels, anew after the look's pictures grew the memory.
  function canvasImage() {
    if (image.data.buffer !== memory) {
      image = new ImageData(new Uint8ClampedArray(memory, imageAt, image.data.length),
                            image.width, image.height);
    }
    return image;
  }

  // The view's own size in device pixels, so that no one scales it after us; the border stays
  // the black of a new canvas. (The device pixel box the observer watches is not always told of
  // an emulated pixel ratio, so the size is worked out from the CSS box.)
  new ResizeObserver(([entry]) => {
    const width = Math.round(entry.contentRect.width * devicePixelRatio);
    const height = Math.round(entry.contentRect.height * devicePixelRatio);
    [view.width, view.height] = [width, height];
    placement = layOut(width, height);
    [prescaled.width, prescaled.height] = [placement.prescaledWidth, placement.prescaledHeight];
    if (!drawCrt()) drawView();
  }).observe(view, {box: 'device-pixel-content-box'});

  function finish(status) {
    if (show.run) Module._kepl_destroy(show.run);
    show.run = 0;
    show.ended = true;
    show.replayable = status === 0 || status === BreakStatus;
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
    if (count && !drawCrt()) {
      Module._kepl_paint(show.run);
      context.putImageData(canvasImage(), 0, 0);
      drawView();
    }
    if (status < 0) requestAnimationFrame(tick);
    else finish(status);
  }

  // Hundredths of a second since local midnight, as the program seeds itself without --seed.
  function timeOfDay() {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
           Math.floor(now.getMilliseconds() / 10);
  }

  // The address names the run's seed, so that the link plays this run again; the rest of it is
  // kept as it was parsed.
  function keepSeed(seed) {
    const next = new URLSearchParams(location.search);
    next.set('seed', String(seed));
    history.replaceState(history.state, '', `?${next}${location.hash}`);
  }

  // One's own message, word and closing lines from the address, as UTF-8, for the show to read
  // and check as it reads the font.
  function ownInputs() {
    const own = {};
    for (const name of ['message', 'logo', 'closing']) {
      if (address.has(name)) own[name] = new TextEncoder().encode(valueOf(name));
    }
    return own;
  }

  function start(font) {
    const rate = Module._kepl_frames_per_second();
    let seed, frames;
    try {
      checkNames();
      seed = seedNamed ? wholeNumber('seed', 0, 4294967295) : timeOfDay();
      const limit = wholeNumber('frames', 1, Number.MAX_SAFE_INTEGER);
      frames = durationFrames(rate) ?? limit;
    } catch (message) {
      showText();
      write(`kepl: ${message}\n`);
      finish(UsageStatus);
      return;
    }
    if (!seedNamed) keepSeed(seed);
    Module.page.font = font;
    Module.page.own = ownInputs();
    show.frameMs = 1000 / rate;
    show.run = Module._kepl_create(seed, frames || 0);
    if (show.keyEarly) Module._kepl_press_key(show.run);
    if (show.breakEarly) Module._kepl_request_break(show.run);
    const status = Module._kepl_start(show.run);
    if (status >= 0) finish(status);
    else requestAnimationFrame(tick);
  }

  // The show again, from its start-up.
  function replay() {
    Object.assign(show, {ended: false, replayable: false, keyEarly: false, breakEarly: false,
                         nextFrameAt: null});
    root.classList.remove('text');
    delete root.dataset.status;
    statusLine.textContent = '';
    fontBytes.then(start);
  }

  // Opened from disk the page may not fetch the program and the font: it says how to serve it.
  function explainServing() {
    const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')) || '/';
    const quoted = /^[\w\/.+-]+$/.test(folder) ? folder : `'${folder.replace(/'/g, "'\\''")}'`;
    document.getElementById('serve-command').textContent =
      `python3 -m http.server --directory ${quoted} --bind 127.0.0.1 8000`;
    document.getElementById('serve').hidden = false;
    root.dataset.state = 'serve';
  }

  // The program did not arrive whole: the text screen says what failed and what the page needs,
  // and data-state is "failed". A program that stops after loading says only why.
  function programFailed(what) {
    if (root.dataset.state === 'failed') return;
    showText();
    write(`kepl: ${what}\n`);
    if (!show.loaded) {
      write('\nThis page needs its files served together from one folder: index.html, page.js,\n' +
            `${program}.js, ${program}.wasm and vc-van1.dat.\n`);
    }
    root.dataset.state = 'failed';
    statusLine.textContent = show.loaded ? 'the program stopped' : 'the program did not load';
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
    view.focus();
  }

  window.addEventListener('keydown', (event) => {
    if (!servedOverHttp) return;  // the words on the page can be selected and copied
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (Modifiers.has(event.key)) return;
    if (show.ended) {
      if (show.replayable && !event.repeat) replay();
      return;
    }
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
    if (!servedOverHttp || fullscreenButton.contains(event.target)) return;
    if (!show.ended) pressKey();
    else if (show.replayable) replay();
  });
  fullscreenButton.addEventListener('click', toggleFullscreen);
  window.addEventListener('load', () => view.focus());
  view.focus();

  if (servedOverHttp) {  // runs once this script has defined Module
    const script = document.createElement('script');
    script.src = `${program}.js`;
    script.addEventListener('error', () => programFailed(`cannot load ${program}.js`));
    // A kepl.js that is not a program throws as it runs.
    window.addEventListener('error', (event) => {
      if ((event.filename || '').endsWith(`/${program}.js`) && !show.loaded) {
        programFailed(`${program}.js is not the program (${event.message})`);
      }
    });
    document.body.append(script);
  } else {
    explainServing();
  }

  return {
    page: {
      font: null,  // the font file's bytes, as fetched
      own: {},  // one's own inputs from the address, by name
      showGraphics(buffer, rgba) {
        [memory, imageAt] = [buffer, rgba];
        image = new ImageData(new Uint8ClampedArray(memory, rgba, canvas.width * canvas.height * 4),
                              canvas.width, canvas.height);
        context.putImageData(image, 0, 0);
        drawView();
        root.dataset.state = 'show';
      },
      // The CRT look's picture, at the picture's place on the view.
      showCrt(buffer, rgba, width, height) {
        memory = buffer;
        viewContext.putImageData(
          new ImageData(new Uint8ClampedArray(memory, rgba, width * height * 4), width, height),
          placement.x, placement.y);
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
      show.loaded = true;
      fontBytes.then(start);
    },
    // kepl.wasm missing or not a program, or the program stopped on its own.
    onAbort(what) {
      programFailed(show.loaded ? `the program stopped (${what})`
        : `cannot load ${program}.wasm (${what})`);
    },
  };
})();
