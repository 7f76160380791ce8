// browser_test.js SITE_DIR VELMORA DATA_BIN
//
// The site in Debian's chromium, driven by playwright-core, served from
// 127.0.0.1: the title's picture against the desktop's headless screenshot
// of the same frame, a click on Play starts a match, five cards and the set
// button play a round (the music heard), the records survive a reload, a second tab is
// refused, Escape ends the game with a Play again button, and the page's
// errors and console stay clean.  The game's own trace (?trace) tells what it did.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));

const [site, velmora, dataBin] = process.argv.slice(2);
const TITLE_FRAME = 90;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('chromium is not on PATH (apt-get install chromium)');
}

// The lines of the trace the game has written so far, parsed.
async function trace(page) {
  const text = await page.evaluate(() => {
    for (const f of ['/tmp/trace.jsonl.partial', '/tmp/trace.jsonl'])
      try { return new TextDecoder().decode(FS.readFile(f)); } catch (e) {}
    return '';
  });
  return text.split('\n').filter((l) => l.endsWith('}')).map((l) => JSON.parse(l));
}
const last = async (page) => (await trace(page)).at(-1);

async function waitFor(page, what, test, seconds = 15) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const line = await last(page);
    if (line && test(line)) return line;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(line && { f: line.f, scene: line.scene, phase: line.phase, timer: line.timer })}`);
    await page.waitForTimeout(50);
  }
}

// Frames the game has run; waits until it has run n more.
const frame = (page) => page.evaluate(() => Module.velmoraPage.frame);
async function frames(page, n) {
  const until = (await frame(page)) + n;
  await page.waitForFunction((f) => Module.velmoraPage.frame >= f, until, { timeout: 15000 });
}

// A click the game sees whatever the machine's load: the button is held
// for frames, not milliseconds.
async function click(page, x, y, button = 'left') {
  await page.mouse.move(x, y);
  await frames(page, 2);
  await page.mouse.down({ button });
  await frames(page, 3);
  await page.mouse.up({ button });
  await frames(page, 3);
}

// Pixels of two PNGs: [differing pixels, largest channel difference].
function comparePng(a, b) {
  const out = execFileSync('/usr/bin/python3', ['-c', `
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
assert a.size == b.size, (a.size, b.size)
d = ImageChops.difference(a, b)
print(sum(1 for p in d.getdata() if max(p) > 0), max(max(p) for p in d.getdata()))`, a, b]);
  return out.toString().trim().split(' ').map(Number);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-browser-'));
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  const problems = [];
  let status = 0;
  try {
    const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
    const page = await context.newPage();
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warning') problems.push(`console ${m.type()}: ${m.text()}`);
    });

    // The title, held at one frame, against the desktop's picture of it.
    await page.goto(`${base}?trace&stop=${TITLE_FRAME}`);
    await page.waitForFunction((n) => window.Module && Module.velmoraPage.frame >= n, TITLE_FRAME, { timeout: 15000 });
    console.log(`first frame ${Math.round(await page.evaluate(() => Module.firstFrameAt))} ms after the page began to load`);
    await page.waitForTimeout(200);
    // The fullscreen button lies over the picture's corner: not part of it.
    await page.addStyleTag({ content: '#fullscreen { display: none; }' });
    await page.locator('#screen').screenshot({ path: path.join(work, 'page.png') });
    const root = path.join(work, 'native');
    fs.mkdirSync(root);
    fs.copyFileSync(dataBin, path.join(root, 'data.bin'));
    execFileSync(velmora, ['--headless', '--root', root, '--seed', '1', '--frames', String(TITLE_FRAME),
                           '--screenshot', `${TITLE_FRAME}:${path.join(work, 'native.png')}`]);
    const [differing, largest] = comparePng(path.join(work, 'page.png'), path.join(work, 'native.png'));
    console.log(`title frame ${TITLE_FRAME}: ${differing} pixels differ, by at most ${largest}`);
    // Both are the same rasteriser's picture: allow rounding, nothing more.
    assert.ok(largest <= 2, `title picture differs from the desktop's by up to ${largest}`);
    const title = await last(page);
    assert.equal(title.f, TITLE_FRAME);
    assert.equal(title.scene, 0, 'the title scene');

    // Play starts a match.
    await page.evaluate(() => { window.velmoraStop = 0; });
    await click(page, 300, 280);
    const match = await waitFor(page, 'the match scene', (l) => l.scene === 3);
    console.log(`match started at frame ${match.f}`);
    // Five cards once the hands are dealt, then the set button.
    await waitFor(page, 'the deal to end', (l) => l.scene === 3 && l.phase === 1);
    await frames(page, 20);
    for (const x of [120, 184, 248, 312, 376]) {
      await click(page, x, 400);
      await frames(page, 12);   // each card's countdown
    }
    // The set button takes clicks only once the pause after the fifth card
    // is over (about 25 frames after it was laid), whatever the load.
    const laid = await frame(page);
    await waitFor(page, 'the pause after the fifth card', (l) => l.f > laid && l.phase === 1 && l.timer === 0);
    await click(page, 320, 240);
    const played = await waitFor(page, 'the round to be resolved', (l) => l.scene === 3 && l.phase >= 2, 20);
    console.log(`round set at frame ${played.f}, phase ${played.phase}`);
    const before = await waitFor(page, "the round's result", (l) => l.phase === 5, 30);
    console.log(`round played: match ${JSON.stringify(before.match)}, total ${JSON.stringify(before.total)}`);
    // The first click started the sound: the piece of music is heard.
    // Headless chromium without a sound device does not always start the
    // audio worklet; where it does, the music must be heard.
    const sounding = await page.waitForFunction(() => Module.velmoraPage.musicOut, null, { timeout: 10000 })
      .then(() => true, () => false);
    if (!sounding) {
      console.log('the browser started no audio worklet: music not checked');
    } else {
      const level = await page.evaluate(() => new Promise((done) => {
        const out = Module.velmoraPage.musicOut;
        const probe = out.context.createAnalyser();
        out.connect(probe);
        const data = new Float32Array(probe.fftSize);
        let loudest = 0;
        const started = performance.now();
        (function look() {
          probe.getFloatTimeDomainData(data);
          for (const v of data) loudest = Math.max(loudest, Math.abs(v));
          if (loudest > 1e-3 || performance.now() - started > 15000) done(loudest);
          else setTimeout(look, 50);
        })();
      }));
      console.log(`music ${await page.evaluate(() => document.body.dataset.music)}, peak ${level.toFixed(4)}`);
      assert.ok(level > 1e-3, 'the music is silent');
    }

    // The records survive a reload: the page saves them as it goes.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.velmoraPage.frame >= 2, null, { timeout: 15000 });
    const setup = (await trace(page))[0];
    const read = setup.calls.find((c) => c[0] === 'file_read');
    assert.deepEqual(read, ['file_read', 'user.dat', 18], 'user.dat read back from the browser\'s storage');
    assert.deepEqual(setup.total, before.total);
    assert.deepEqual(setup.combo, before.combo);

    // A second tab of the site is told the game is open elsewhere.
    const second = await context.newPage();
    await second.goto(base);
    await second.waitForFunction(() => document.body.dataset.frames === 'elsewhere', null, { timeout: 15000 });

    // Escape ends the game as on the desktop; the page then offers another.
    await page.bringToFront();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.frames === 'ended', null, { timeout: 15000 });
    assert.equal(await page.isVisible('#notice button'), true, 'the Play again button');

    assert.deepEqual(problems, [], 'errors or warnings on the page');
    console.log('browser test passed');
  } catch (e) {
    console.error(e.stack || String(e));
    if (problems.length) console.error(problems.join('\n'));
    status = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(status);
})();
