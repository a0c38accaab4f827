// The page in headless Chromium: exact pictures, the ways a run ends, and the page's size.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {gzipSync} from 'node:zlib';
import {PageDir, canvasPixels, closing, headlessFrame, launchBrowser, openPage, startServer,
        waitForShow} from './support.mjs';

const ClosingLines = [
  'Gorbly Loader by Velvet Cobra of Kepl',
  '        Greets go out to:',
  '- Dusklamp - Brindlex - Glimmerpod -',
  '-   and Fine Coders everywhere    -',
];

const blankRows = (count) => new Array(count).fill('');

let browser, server;
before(async () => {
  browser = await launchBrowser();
  server = await startServer();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

describe('the canvas holds exactly the headless picture of the last frame', () => {
  for (const {seed, frames} of [
    {seed: 1, frames: 1},  // the logo alone, under the first palette
    {seed: 7, frames: 45},
    {seed: 4294967295, frames: 100},  // every channel has faded in; the strip is under way
  ]) {
    test(`?seed=${seed}&frames=${frames}`, async () => {
      const {page} = await openPage(browser, server.url(`?seed=${seed}&frames=${frames}`));
      assert.equal((await closing(page)).status, 0);
      const got = await canvasPixels(page);
      const want = headlessFrame(seed, frames);
      const first = got.findIndex((value, i) => value !== want[i]);
      assert.equal(first, -1, `first difference at pixel ${first >> 2}, channel ${first & 3}`);
      await page.close();
    });
  }
});

describe('a run ends', () => {
  for (const {name, end} of [
    {name: 'with a key press', end: (page) => page.keyboard.press('x')},
    {name: 'with a click', end: (page) => page.mouse.click(160, 100)},
  ]) {
    test(`${name}: the four closing lines, no console error`, async () => {
      const {page, errors} = await openPage(browser, server.url('?seed=3'));
      await waitForShow(page);
      await end(page);
      const result = await closing(page);
      assert.deepEqual(result.rows, [...ClosingLines, ...blankRows(21)]);
      assert.equal(result.status, 0);
      assert.equal(result.statusLine, '');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('with Ctrl+C: the first line, ^C, and status 255', async () => {
    const {page} = await openPage(browser, server.url('?seed=3'));
    await waitForShow(page);
    await page.keyboard.press('Control+C');
    const result = await closing(page);
    assert.deepEqual(result.rows, [ClosingLines[0], '^C', ...blankRows(23)]);
    assert.equal(result.status, 255);
    assert.match(result.statusLine, /255/);
    await page.close();
  });

  for (const {name, font, line, status} of [
    {name: 'cannot be fetched', font: null, line: 'Runtime error 002 at 0001:0052.', status: 2},
    {name: 'is short', font: Buffer.alloc(2047, 0xFF), line: 'Runtime error 100 at 0001:0071.',
     status: 100},
  ]) {
    test(`before the show when the font ${name}: the failure line`, async () => {
      const fontServer = await startServer({'vc-van1.dat': font});
      const {page} = await openPage(browser, fontServer.url());
      const result = await closing(page);
      assert.deepEqual(result.rows, [line, ...blankRows(24)]);
      assert.equal(result.status, status);
      await page.close();
      await fontServer.close();
    });
  }

  for (const query of ['?seed=4294967296', '?frames=0', '?seed=-1', '?frames=1e3']) {
    test(`at once on ${query}: a usage line and status 64`, async () => {
      const {page} = await openPage(browser, server.url(query));
      const result = await closing(page);
      assert.match(result.rows[0], /^kepl: \?(seed|frames)=.* is not a whole number from \d+ to \d+$/);
      assert.equal(result.status, 64);
      await page.close();
    });
  }
});

test('the program is under 100 KB, and under 40 KB gzipped', () => {
  const files = ['kepl.js', 'kepl.wasm'].map((name) => readFileSync(join(PageDir, name)));
  const size = files.reduce((sum, file) => sum + file.length, 0);
  const gzipped = files.reduce((sum, file) => sum + gzipSync(file, {level: 9}).length, 0);
  assert.ok(size < 100 * 1024, `${size} bytes`);
  assert.ok(gzipped < 40 * 1024, `${gzipped} bytes gzipped`);
});
