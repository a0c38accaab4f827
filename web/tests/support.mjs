// What the page tests share: a static server on 127.0.0.1, Debian's Chromium driven by
// playwright-core, and the headless program's recordings to compare the canvas against.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, extname, join, normalize} from 'node:path';
import {chromium} from 'playwright-core';

export const PageDir = process.env.KEPL_PAGE;
export const KeplBinary = process.env.KEPL;
if (!PageDir) throw new Error('KEPL_PAGE (the built page) must be set');

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.dat': 'application/octet-stream',
};

// Serves the page's files. `replaced` maps a name to the body served instead (null: 404).
export async function startServer(replaced = {}) {
  const server = createServer((request, response) => {
    const name = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname))
      .replace(/^\/+/, '') || 'index.html';
    const path = join(PageDir, name);
    const body = name in replaced ? replaced[name]
      : !name.startsWith('..') && existsSync(path) ? readFileSync(path) : null;
    if (body === null) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': ContentTypes[extname(name)] || 'text/plain'});
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: (query = '') => `http://127.0.0.1:${server.address().port}/${query}`,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium on PATH');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumOnPath(),
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A page that keeps every console error and uncaught exception it sees.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  return {page, errors};
}

export const waitForShow = (page) => page.waitForSelector('html[data-state="show"]');

// The run is over: the text screen's 25 rows, the exit status and the discreet status line.
export async function closing(page) {
  await page.waitForSelector('html[data-status]');
  return page.evaluate(() => ({
    rows: document.getElementById('text').textContent.split('\n').map((row) => row.trimEnd()),
    status: Number(document.documentElement.dataset.status),
    statusLine: document.getElementById('status').textContent,
  }));
}

// The canvas pixels, R, G, B, A.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  });
  return Buffer.from(base64, 'base64');
}

// A screenshot of the page in device pixels, decoded by the page itself: the red channel
// along the row `y` and along the column `x`.
export async function screenshotLines(page, x, y) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ({png, x, y}) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const red = (image) => Array.from(image.data.filter((_, i) => i % 4 === 0));
    return {width: bitmap.width, height: bitmap.height,
            row: red(context.getImageData(0, y, bitmap.width, 1)),
            column: red(context.getImageData(x, 0, 1, bitmap.height))};
  }, {png, x, y});
}

const FrameBytes = 768 + 64000;

// The last frame the headless program presents for this seed and frame count, as RGBA with
// every 6-bit intensity expanded to round(v * 255 / 63).
export function headlessFrame(seed, frames, own = []) {
  if (!KeplBinary) throw new Error('KEPL (the native program) must be set');
  const dir = mkdtempSync(join(tmpdir(), 'kepl-web-'));
  try {
    const idx = join(dir, 'show.idx');
    execFileSync(KeplBinary, ['--headless', '--seed', String(seed), '--frames', String(frames),
                              '--record', idx, ...own], {stdio: 'ignore'});
    const frame = readFileSync(idx).subarray((frames - 1) * FrameBytes, frames * FrameBytes);
    const rgba = Buffer.alloc(64000 * 4);
    for (let pixel = 0; pixel < 64000; ++pixel) {
      const entry = frame[768 + pixel] * 3;
      for (let channel = 0; channel < 3; ++channel) {
        rgba[pixel * 4 + channel] = Math.round((frame[entry + channel] * 255) / 63);
      }
      rgba[pixel * 4 + 3] = 255;
    }
    return rgba;
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The headless program's screenshot of the last of `frames` frames of `seed` with `options`
// (--scale, --crt), decoded by ffmpeg as rgb24.
export function headlessScreenshot(seed, frames, options) {
  if (!KeplBinary) throw new Error('KEPL (the native program) must be set');
  const dir = mkdtempSync(join(tmpdir(), 'kepl-web-'));
  try {
    const png = join(dir, 'shot.png');
    execFileSync(KeplBinary, ['--headless', '--seed', String(seed), '--frames', String(frames),
                              '--screenshot', png, ...options], {stdio: 'ignore'});
    return execFileSync('ffmpeg', ['-v', 'error', '-i', png, '-f', 'rawvideo', '-pix_fmt', 'rgb24',
                                   '-'], {maxBuffer: 64 << 20});
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The view's pixels, R, G, B, A, from (0, 0) to `width` x `height`.
export async function viewPixels(page, width, height) {
  const base64 = await page.evaluate(({width, height}) => {
    const {data} = document.getElementById('view').getContext('2d')
      .getImageData(0, 0, width, height);
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }, {width, height});
  return Buffer.from(base64, 'base64');
}
