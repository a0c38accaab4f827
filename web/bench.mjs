// The page's costs per frame: a frame of the show in WebAssembly against kepl-bench's native
// BM_Frame, the paint (the frame through the DAC into the canvas's pixels, then
// putImageData) against a bare putImageData of the same pixels, and the paint of a view of
// 1280 x 960 with ?crt (the look drawn by the program, put on the view) against the same view's
// without it (the canvas drawn to its place through the prescaled one). Native and page rounds
// take turns, and the least of each counts, so that a busy moment of the machine counts against
// neither.
// Status 1 when a goal is missed: the wasm frame at most 2 native frames, the paint at most
// 1.5 bare putImageData, the paint with ?crt at most 1.5 times the one without.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {closing, launchBrowser, openPage, startServer} from './tests/support.mjs';

function nativeFrameMicroseconds() {
  const dir = mkdtempSync(join(tmpdir(), 'kepl-bench-'));
  try {
    const out = join(dir, 'frame.json');
    try {
      execFileSync(process.env.KEPL_BENCH, ['--benchmark_filter=^BM_Frame$',
                                          '--benchmark_repetitions=3',
                                            `--benchmark_out=${out}`, '--benchmark_out_format=json'],
                   {stdio: 'ignore'});
    } catch {
      // the status says whether the suite's own goals were met; only the timings count here
    }
    const runs = JSON.parse(readFileSync(out, 'utf8')).benchmarks
      .filter((run) => run.run_type === 'iteration');
    const scale = {ns: 1e-3, us: 1, ms: 1e3}[runs[0].time_unit];
    return Math.min(...runs.map((run) => run.cpu_time)) * scale;
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// In the page, after its own run has ended: a run of its own, timed through the module; in the
// page with ?crt, whose program has the look, the look's paint alone.
function pageMicroseconds(crt) {
  const least = (count, body) => {
    let best = Infinity;
    for (let round = 0; round < 9; ++round) {
      const start = performance.now();
      body(count);
      best = Math.min(best, (performance.now() - start) * 1000 / count);
    }
    return best;
  };
  let pixels = null;
  Module.page.showGraphics = (memory, at) => {
    pixels = new ImageData(new Uint8ClampedArray(memory, at, 320 * 200 * 4), 320, 200);
  };
  const run = Module._kepl_create(1, 0);
  Module._kepl_start(run);
  Module._kepl_run_frames(run, 700);  // the palette faded in, the strip under way
  const context = Object.assign(document.createElement('canvas'), {width: 320, height: 200})
    .getContext('2d');
  // Each paint of a new frame, as in the page: a frame and its paint, less a frame alone.
  const oneFrame = least(1000, (count) => {
    for (let i = 0; i < count; ++i) Module._kepl_run_frames(run, 1);
  });
  // Each view read back a pixel, so that its drawing is done within the time.
  const canvasOf = (width, height) => Object.assign(document.createElement('canvas'),
                                                    {width, height}).getContext('2d', {alpha: false});
  const view = canvasOf(1280, 960);
  if (crt) {
    Module.page.showCrt = (memory, at, width, height) => view.putImageData(
      new ImageData(new Uint8ClampedArray(memory, at, width * height * 4), width, height), 0, 0);
    const crtView = least(200, (count) => {
      for (let i = 0; i < count; ++i) {
        Module._kepl_run_frames(run, 1);
        Module._kepl_paint_crt(run, 1280, 960);
        view.getImageData(0, 0, 1, 1);
      }
    }) - oneFrame;
    Module._kepl_destroy(run);
    return {crtView};
  }
  const frame = least(5000, (count) => Module._kepl_run_frames(run, count));
  const paint = least(1000, (count) => {
    for (let i = 0; i < count; ++i) {
      Module._kepl_run_frames(run, 1);
      Module._kepl_paint(run);
      context.putImageData(pixels, 0, 0);
    }
  }) - oneFrame;
  const bare = least(1000, (count) => {
    for (let i = 0; i < count; ++i) context.putImageData(pixels, 0, 0);
  });
  const prescaled = canvasOf(1280, 1000);
  const sharpView = least(200, (count) => {
    for (let i = 0; i < count; ++i) {
      Module._kepl_run_frames(run, 1);
      Module._kepl_paint(run);
      context.putImageData(pixels, 0, 0);
      prescaled.imageSmoothingEnabled = false;
      prescaled.drawImage(context.canvas, 0, 0, 1280, 1000);
      view.imageSmoothingEnabled = true;
      view.drawImage(prescaled.canvas, 0, 0, 1280, 960);
      view.getImageData(0, 0, 1, 1);
    }
  }) - oneFrame;
  Module._kepl_destroy(run);
  return {frame, paint, bare, sharpView};
}

const Rounds = 5;
const browser = await launchBrowser();
const server = await startServer();
let page, crtPage;
let native = Infinity;
const best = {frame: Infinity, paint: Infinity, bare: Infinity, sharpView: Infinity,
              crtView: Infinity};
try {
  ({page} = await openPage(browser, server.url('?seed=1&frames=1')));
  ({page: crtPage} = await openPage(browser, server.url('?seed=1&frames=1&crt')));
  await closing(page);
  await closing(crtPage);
  for (let round = 0; round < Rounds; ++round) {
    native = Math.min(native, nativeFrameMicroseconds());
    const times = {...await page.evaluate(pageMicroseconds, false),
                   ...await crtPage.evaluate(pageMicroseconds, true)};
    for (const name in best) best[name] = Math.min(best[name], times[name]);
  }
} finally {
  await page?.close();
  await crtPage?.close();
  await browser.close();
  await server.close();
}
const {frame, paint, bare, sharpView, crtView} = best;
const lines = [
  ['wasm frame', frame, native, 'native BM_Frame', 2],
  ['paint', paint, bare, 'bare putImageData', 1.5],
  ['crt paint', crtView, sharpView, 'the 1280 x 960 view without ?crt', 1.5],
];
let met = true;
for (const [name, time, base, baseName, goal] of lines) {
  const ratio = time / base;
  met &&= ratio <= goal;
  console.log(`${name.padEnd(10)} ${time.toFixed(2).padStart(7)} us, ${ratio.toFixed(2)} x ` +
              `${baseName} (${base.toFixed(2)} us); goal at most ${goal}`);
}
const files = ['index.html', 'page.js', 'kepl.js', 'kepl.wasm']
  .map((name) => readFileSync(join(process.env.KEPL_PAGE, name)));
const kilobytes = (bytes) => (bytes / 1024).toFixed(1);
console.log(`the page: ${kilobytes(files.reduce((sum, file) => sum + file.length, 0))} KB, ` +
            `${kilobytes(files.reduce((sum, file) => sum + gzipSync(file, {level: 9}).length, 0))}` +
            ' KB gzipped');
process.exit(met ? 0 : 1);
