// The page in headless Chromium: exact pictures, even pixels, the ways a run ends, the seed in
// the address and the run played again, the page opened from disk, and the page's size.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {gzipSync} from 'node:zlib';
import {PageDir, canvasPixels, closing, headlessFrame, headlessScreenshot, launchBrowser,
        openPage, screenshotLines, startServer, viewPixels, waitForShow} from './support.mjs';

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

describe('the picture is drawn in even device pixels', () => {
  // White stripes one picture pixel wide on black, put into the picture of record while the
  // show's clock stands still; a stripe's width is the sum of its light across a line.
  function putStripes(across) {
    const context = document.getElementById('screen').getContext('2d');
    const image = context.createImageData(320, 200);
    for (let pixel = 0; pixel < 64000; ++pixel) {
      const lit = (across === 'columns' ? pixel % 320 : Math.floor(pixel / 320)) % 2 === 0;
      image.data.fill(lit ? 255 : 0, pixel * 4, pixel * 4 + 3);
      image.data[pixel * 4 + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  function stripeWidths(line, start, length, count) {
    const pitch = length / count;
    const widths = [];
    for (let i = 0; i < count; i += 2) {  // with half of each dark neighbour
      const span = line.slice(Math.max(0, Math.round(start + (i - 0.5) * pitch)),
                              Math.round(start + (i + 1.5) * pitch));
      widths.push(span.reduce((sum, value) => sum + value / 255, 0));
    }
    return {pitch, worst: Math.max(...widths.map((width) => Math.abs(width - pitch)))};
  }

  for (const {width, height, scale, query, size} of [
    {width: 1280, height: 800, scale: 1, query: '', size: [1067, 800]},  // 3.33 x 4 each
    {width: 1000, height: 700, scale: 2, query: '', size: [1867, 1400]},  // 5.83 x 7
    {width: 1000, height: 700, scale: 1, query: '&integer-scale', size: [640, 480]},  // 2 x 2.4
  ]) {
    test(`${width}x${height} at a device pixel ratio of ${scale}${query}`, async () => {
      const page = await browser.newPage({viewport: {width: 400, height: 300},
                                          deviceScaleFactor: scale});
      await page.clock.install();
      await page.goto(server.url(`?seed=1${query}`));
      await waitForShow(page);
      await page.clock.pauseAt(Date.now() + 1000);  // no more frames
      const [deviceWidth, deviceHeight] = [width * scale, height * scale];
      const left = Math.floor((deviceWidth - size[0]) / 2);
      const top = Math.floor((deviceHeight - size[1]) / 2);
      const viewWidthIs = (w) => page.waitForFunction(
        (w) => document.getElementById('view').width === w, w);
      for (const across of ['columns', 'rows']) {
        // Seen small first, so that the full size is a resize the page answers with a redraw.
        await page.setViewportSize({width: 400, height: 300});
        await viewWidthIs(400 * scale);
        await page.evaluate(putStripes, across);
        await page.setViewportSize({width, height});
        await viewWidthIs(deviceWidth);
        const lines = await screenshotLines(page, left + (size[0] >> 1), top + (size[1] >> 1));
        assert.deepEqual([lines.width, lines.height], [deviceWidth, deviceHeight]);
        const {pitch, worst} = across === 'columns' ? stripeWidths(lines.row, left, size[0], 320)
          : stripeWidths(lines.column, top, size[1], 200);
        assert.ok(worst <= 0.25,
                  `${across} of ${pitch.toFixed(2)} device pixels, one of them ${worst} off`);
      }
      await page.close();
    });
  }
});

describe('?crt', () => {
  // The view of 1280 x 960 device pixels is the picture's place, 4.8 rows a line.
  test('draws the look as the headless --crt screenshot at that size does, within 2 levels',
       async () => {
    const page = await browser.newPage({viewport: {width: 1280, height: 960}});
    await page.goto(server.url('?seed=1&frames=506&crt'));
    assert.equal((await closing(page)).status, 0);
    const got = await viewPixels(page, 1280, 960);
    const want = headlessScreenshot(1, 506, ['--scale', '4', '--crt']);
    let worst = 0;
    for (let pixel = 0; pixel < 1280 * 960; ++pixel) {
      for (let channel = 0; channel < 3; ++channel) {
        worst = Math.max(worst, Math.abs(got[pixel * 4 + channel] - want[pixel * 3 + channel]));
      }
    }
    assert.ok(worst <= 2, `a channel ${worst} levels off`);
    await page.close();
  });

  test('below 600 rows the picture is sharp, and the console says why once', async () => {
    const page = await browser.newPage({viewport: {width: 640, height: 480}});
    const warnings = [];
    page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
    await page.goto(server.url('?seed=7&frames=45&crt'));
    assert.equal((await closing(page)).status, 0);
    const got = await canvasPixels(page);
    assert.ok(got.equals(headlessFrame(7, 45)), 'the canvas is not the headless frame');
    assert.deepEqual(warnings, [
      'kepl: the CRT look needs at least 600 rows (3 a line): a smaller picture is drawn '
        + 'sharp']);
    await page.close();
  });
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

  for (const {name, files, line, query = '?seed=3'} of [
    {name: 'kepl.wasm is missing', files: {'kepl.wasm': null}, line: /^kepl: cannot load kepl\.wasm/},
    {name: 'kepl.wasm is not a program', files: {'kepl.wasm': Buffer.from('not wasm')},
     line: /^kepl: cannot load kepl\.wasm/},
    {name: 'kepl.js is missing', files: {'kepl.js': null}, line: /^kepl: cannot load kepl\.js$/},
    {name: 'kepl.js is not a program', files: {'kepl.js': Buffer.from('}{')},
     line: /^kepl: kepl\.js is not the program/},
    // ?crt loads a program of its own.
    {name: 'kepl-crt.wasm is missing, with ?crt', files: {'kepl-crt.wasm': null}, query: '?crt',
     line: /^kepl: cannot load kepl-crt\.wasm/},
  ]) {
    test(`before the show when ${name}: what failed, and that the files go together`, async () => {
      const brokenServer = await startServer(files);
      const {page} = await openPage(browser, brokenServer.url(query));
      await page.waitForSelector('html[data-state="failed"]');
      const rows = await page.evaluate(
        () => document.getElementById('text').textContent.split('\n').map((row) => row.trimEnd()));
      assert.match(rows[0], line);
      assert.match(rows.slice(1).join(' '), /served together/);
      assert.ok(await page.isVisible('#text'), 'the text screen is hidden');
      await page.close();
      await brokenServer.close();
    });
  }

  for (const {query, line} of [
    {query: '?seed=4294967296', line: /^kepl: \?seed=.* is not a whole number from 0 to 4294967295$/},
    {query: '?frames=0', line: /^kepl: \?frames=0 is not a whole number from 1 to \d+$/},
    {query: '?seed=-1', line: /^kepl: \?seed=-1 is not a whole number/},
    {query: '?frames=1e3', line: /^kepl: \?frames=1e3 is not a whole number/},
    {query: '?sede=4', line: /^kepl: no parameter \?sede; did you mean \?seed\?$/},
    {query: '?seed=1&Frames=2', line: /^kepl: no parameter \?Frames; did you mean \?frames\?$/},
    {query: '?colour=1',
     line: /^kepl: no parameter \?colour; the page takes \?seed, \?frames, \?duration, /},
    {query: '?duration=0.01',
     line: /^kepl: \?duration=0\.01 is not seconds such as 10 or 2\.5, at least one frame's/},
    {query: '?duration=1.', line: /^kepl: \?duration=1\. is not seconds/},
    {query: '?duration=2&frames=3', line: /^kepl: \?duration cannot go with \?frames$/},
  ]) {
    test(`at once on ${query}: a usage line and status 64`, async () => {
      const {page} = await openPage(browser, server.url(query));
      const result = await closing(page);
      assert.match(result.rows[0], line);
      assert.equal(result.status, 64);
      await page.close();
    });
  }

  test('?duration=0.2: 14 frames, the picture of frame 14', async () => {
    const {page} = await openPage(browser, server.url('?seed=7&duration=0.2'));
    assert.equal((await closing(page)).status, 0);
    assert.ok((await canvasPixels(page)).equals(headlessFrame(7, 14)), 'not frame 14 of seed 7');
    await page.close();
  });
});

describe('the seed', () => {
  test('named twice: the last one plays, as on the command line', async () => {
    const {page} = await openPage(browser, server.url('?seed=1&frames=30&seed=2'));
    assert.equal((await closing(page)).status, 0);
    assert.ok((await canvasPixels(page)).equals(headlessFrame(2, 30)), 'not the run of seed 2');
    await page.close();
  });

  test("is added to the address beside one's own text, which keeps what it says", async () => {
    const message = 'ab?seed=x cd';
    const {page} = await openPage(browser, server.url(
      `?frames=5&message=${encodeURIComponent(message)}&closing=see?seed=1`));
    assert.equal((await closing(page)).status, 0);
    const address = new URL(page.url()).searchParams;
    assert.equal(address.get('message'), message);
    assert.equal(address.get('closing'), 'see?seed=1');
    assert.match(address.get('seed'), /^\d+$/);
    await page.close();
  });

  test('is put in the address, which plays the same run', async () => {
    const {page} = await openPage(browser, server.url('?frames=40'));
    assert.equal((await closing(page)).status, 0);
    const [, seed] = page.url().match(/\?frames=40&seed=(\d+)$/) || [];
    assert.ok(seed, page.url());
    const got = await canvasPixels(page);
    assert.ok(got.equals(headlessFrame(Number(seed), 40)), `not the run of seed ${seed}`);
    await page.close();
  });

  for (const {query, same} of [{query: '?seed=7', same: true}, {query: '', same: false}]) {
    test(`${query || 'when not named'}: after the closing lines the show plays again with ${
      same ? 'the same seed' : 'a new one'}`, async () => {
      const {page, errors} = await openPage(browser, server.url(query));
      await waitForShow(page);
      assert.equal(await page.evaluate(
        () => getComputedStyle(document.getElementById('view')).cursor), 'none');
      const seedOf = () => new URL(page.url()).searchParams.get('seed');
      const first = seedOf();
      await page.keyboard.press('x');
      assert.equal((await closing(page)).status, 0);
      await page.keyboard.press('x');
      await waitForShow(page);
      assert.equal(seedOf() === first, same, `seed ${first}, then ${seedOf()}`);
      await page.mouse.click(160, 100);
      const result = await closing(page);
      assert.deepEqual(result.rows, [...ClosingLines, ...blankRows(21)]);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("one's own loader", () => {
  const message = ' * Nightjar BBS *  Grüße, ¡hola! ';
  const closingLines = ['Danke für den Anruf!', '', '  ☺ bye'];
  const own = new URLSearchParams({message, logo: 'MOTH', closing: closingLines.join('\n')});

  test('?message=, ?logo= and ?closing= play as the command line does, and stay in the address',
       async () => {
    const {page, errors} = await openPage(browser, server.url(`?frames=300&${own}`));
    const result = await closing(page);
    assert.equal(result.status, 0);
    assert.deepEqual(result.rows, [...closingLines, ...blankRows(22)]);
    const address = new URL(page.url()).searchParams;
    for (const [name, value] of own) assert.equal(address.get(name), value, name);
    const seed = Number(address.get('seed'));
    const got = await canvasPixels(page);
    assert.ok(got.equals(headlessFrame(seed, 300, ['--message', message, '--logo', 'MOTH'])),
              `not the run of seed ${seed}`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('?closing= of 25 lines of 80: all of them on the text screen', async () => {
    const lines = Array.from({length: 25}, (_, i) => `line ${i + 1} `.padEnd(80, String(i % 10)));
    const {page} = await openPage(browser, server.url(
      `?frames=2&${new URLSearchParams({closing: lines.join('\n')})}`));
    const result = await closing(page);
    assert.equal(result.status, 0);
    assert.deepEqual(result.rows, lines);
    await page.close();
  });

  for (const {query, line} of [
    {query: '?message=ab%C5%BE',
     line: "kepl: ?message: 'ž' at position 3 has no code in code page 437"},
    {query: '?message=x', line: 'kepl: ?message: 1 character; the scroller takes 2 to 255'},
    {query: '?logo=%3Cb%3EHI%3C/b%3E',
     line: "kepl: ?logo: no letter for '<' at position 1; the word takes A to Z, 0 to 9, space, " +
           "'-', '.' and '!'"},
    {query: `?closing=${'x'.repeat(81)}`,
     line: 'kepl: ?closing: line 1: 81 characters; a line holds at most 80'},
  ]) {
    test(`${query.slice(0, 24)}: the refusal as text on the text screen, status 64`, async () => {
      const {page} = await openPage(browser, server.url(query));
      const result = await closing(page);
      const rows = line.match(/.{1,80}/gu);  // the text screen wraps at its 80 columns
      assert.deepEqual(result.rows, [...rows, ...blankRows(25 - rows.length)]);
      assert.equal(result.status, 64);
      assert.equal(await page.evaluate(() => document.getElementById('text').children.length), 0);
      await page.close();
    });
  }
});

test('opened from disk: how to serve it, in plain words', async () => {
  const {page, errors} = await openPage(browser, `file://${join(PageDir, 'index.html')}`);
  await page.waitForSelector('html[data-state="serve"]');
  const {words, command} = await page.evaluate(() => ({
    words: document.getElementById('serve').innerText,
    command: document.getElementById('serve-command').textContent,
  }));
  assert.match(words, /opened from a file.*Serve its folder over HTTP/s);
  assert.equal(command, `python3 -m http.server --directory ${PageDir} --bind 127.0.0.1 8000`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page is under 100 KB, and its program under 40 KB gzipped; ?crt\'s too', () => {
  const read = (names) => names.map((name) => readFileSync(join(PageDir, name)));
  const page = read(['index.html', 'page.js', 'kepl.js', 'kepl.wasm']);
  const total = page.reduce((sum, file) => sum + file.length, 0);
  assert.ok(total < 100 * 1024, `${total} bytes`);
  for (const program of ['kepl', 'kepl-crt']) {
    const files = read([`${program}.js`, `${program}.wasm`]);
    const gzipped = files.reduce((sum, file) => sum + gzipSync(file, {level: 9}).length, 0);
    assert.ok(gzipped < 40 * 1024, `${program}: ${gzipped} bytes gzipped`);
  }
});
