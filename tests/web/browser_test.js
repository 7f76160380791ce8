// browser_test.js SITE_DIR VELMORA DATA_BIN
//
// The site in Debian's chromium (on PATH, or VELMORA_CHROMIUM), driven by
// playwright-core, served by web/serve.py on 127.0.0.1: the title's
// picture against the desktop's headless screenshot of the same frame and
// sharp at 2.25, the game's rules page (the first start, F1 and the "?" button) and
// the rules as text, a
// round played with the mouse (the music heard), the sound suspended and
// the game held while the page is away, the records after a
// reload, the manifest and the service worker (the whole site kept), the
// precompressed files, a match offline, a second tab taking the game over
// with the records, the double Escape, a phone upright (the hint) and
// sideways (a round by touch, the touch menu button), the progress bar on
// a throttled link, cards laid and the menu opened by the keys alone and by
// a gamepad, and a clean console throughout.  The game's own trace
// (?trace) tells what it did.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));
const { serve: serveSite, chromiumPath, chromiumFlags } = require('./local_site');

const [site, velmora, dataBin] = process.argv.slice(2);
const TITLE_FRAME = 90;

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

// The canvas as it stands: how many of its pixels are not black, and a
// digest of them all (to tell two pictures apart).
const canvasLook = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const copy = document.createElement('canvas');
  copy.width = c.width;
  copy.height = c.height;
  const cc = copy.getContext('2d', { willReadFrequently: true });
  cc.drawImage(c, 0, 0);
  const d = cc.getImageData(0, 0, c.width, c.height).data;
  let lit = 0, sum = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] | d[i + 1] | d[i + 2]) lit++;
    sum = (sum * 31 + d[i] * 7 + d[i + 1] * 3 + d[i + 2]) % 1000000007;
  }
  return { lit: lit / (d.length / 4), sum };
});

// One round: five cards once the hands are dealt, then the set button;
// press(x, y) is a click (or a tap) at a point of the game's picture.
async function playRound(page, press) {
  await waitFor(page, 'the deal to end', (l) => l.scene === 3 && l.phase === 1);
  await frames(page, 20);
  for (const x of [120, 184, 248, 312, 376]) {
    await press(x, 400);
    await frames(page, 12);   // each card's countdown
  }
  // The set button takes clicks only once the pause after the fifth card
  // is over (about 25 frames after it was laid), whatever the load.
  const laid = await frame(page);
  await waitFor(page, 'the pause after the fifth card', (l) => l.f > laid && l.phase === 1 && l.timer === 0);
  await press(320, 240);
  const played = await waitFor(page, 'the round to be resolved', (l) => l.scene === 3 && l.phase >= 2, 20);
  console.log(`round set at frame ${played.f}, phase ${played.phase}`);
  const result = await waitFor(page, "the round's result", (l) => l.phase === 5, 30);
  console.log(`round played: match ${JSON.stringify(result.match)}, total ${JSON.stringify(result.total)}`);
  return result;
}

// A page of its own context (its own storage, no worker yet), watched for
// errors like the first.
async function freshPage(browser, problems, options) {
  const context = await browser.newContext(options);
  // Not a first start: the rules were seen.
  await context.addInitScript(() => localStorage.setItem('velmora.page', '{"rulesSeen":true}'));
  const page = await context.newPage();
  watch(page, problems);
  return page;
}
function watch(page, problems) {
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`console ${m.type()}: ${m.text()}`);
  });
}

// A point of the game's picture as a point of the page.
async function onPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x + 0.5) * r.width / 640, y: r.top + (y + 0.5) * r.height / 480 };
}
async function tap(page, x, y) {
  const p = await onPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
  await frames(page, 4);
}

// What the server sends for a file taken as brotli: the header and the bytes.
function fetchRaw(url, encoding) {
  return new Promise((ok, fail) => {
    require('node:http').get(url, { headers: { 'Accept-Encoding': encoding } }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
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

// A page's picture scaled sharp from the game's: [window pixels whose
// footprint lies inside one game pixel, those of them more than 2 off it,
// the largest channel difference among them].
function compareSharp(shot, game) {
  const out = execFileSync('/usr/bin/python3', ['-c', `
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
W, H = a.size
pa, pb = a.load(), b.load()
flat = off = worst = 0
for y in range(H):
    y0, y1 = y * 480 // H, ((y + 1) * 480 - 1) // H
    if y0 != y1:
        continue
    for x in range(W):
        x0, x1 = x * 640 // W, ((x + 1) * 640 - 1) // W
        if x0 != x1:
            continue
        flat += 1
        d = max(abs(u - v) for u, v in zip(pa[x, y], pb[x0, y0]))
        worst = max(worst, d)
        off += d > 2
print(flat, off, worst)`, shot, game]);
  return out.toString().trim().split(' ').map(Number);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-browser-'));
  const server = await serveSite(site);
  const base = `http://127.0.0.1:${server.port}/`;
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumFlags() });
  const problems = [];
  let status = 0;
  try {
    const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
    const page = await context.newPage();
    watch(page, problems);

    // The very first start shows the game's own rules page once, in the
    // canvas, before the first frame (a traced run never shows it by
    // itself, so this start runs without the trace): a click turns it, a
    // second closes it, and the game begins.
    await page.goto(`${base}?stop=${TITLE_FRAME}`);
    await page.waitForFunction(() => document.body.dataset.gameRules === 'shown', null, { timeout: 15000 });
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => Module.velmoraPage.frame), 0, 'the game waits under its rules page');
    const firstLook = await canvasLook(page);
    console.log(`the rules page at the first start: ${(firstLook.lit * 100).toFixed(1)} % of the canvas drawn`);
    assert.ok(firstLook.lit > 0.5, 'the rules page is drawn into the canvas');
    await page.mouse.click(320, 240);
    await page.waitForTimeout(300);
    const turned = await canvasLook(page);
    assert.notEqual(turned.sum, firstLook.sum, 'a click turns to the second screen of rules');
    assert.equal(await page.evaluate(() => document.body.dataset.gameRules), 'shown', 'and leaves the page up');
    assert.equal(await page.evaluate(() => Module.velmoraPage.frame), 0, 'the game still waits');
    await page.mouse.click(320, 240);
    await page.waitForFunction(() => document.body.dataset.gameRules === 'closed', null, { timeout: 5000 });
    await page.waitForFunction(() => Module.velmoraPage.frame > 0, null, { timeout: 15000 });

    // The rules as text, beside the "?": selectable HTML from the same text
    // as the page's picture; the game waits under it too, F1 closes it.
    await page.click('#rules-text');
    await page.waitForFunction(() => document.body.dataset.rules === 'shown', null, { timeout: 5000 });
    const rulesText = await page.textContent('#rules');
    for (const words of ['Straight flush, four of a kind', 'The side with more cards left wins the round.'])
      assert.ok(rulesText.includes(words), `the rules say "${words}"`);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#rules .panel')).userSelect), 'text',
                 'the rules text can be selected');
    await page.keyboard.press('F1');
    assert.equal(await page.isVisible('#rules'), false, 'F1 closes the rules text');

    // Not a first start any more: the traced title comes up by itself.
    await page.goto(`${base}?trace&stop=${TITLE_FRAME}`);

    // The title, held at one frame, against the desktop's picture of it.
    await page.waitForFunction((n) => window.Module && Module.velmoraPage.frame >= n, TITLE_FRAME, { timeout: 15000 });
    console.log(`first frame ${Math.round(await page.evaluate(() => Module.firstFrameAt))} ms after the page began to load`);
    await page.waitForTimeout(200);
    // The page's buttons lie over the picture's corner: not part of it.
    const noButtons = await page.addStyleTag({ content: '#buttons { display: none; }' });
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

    // Between whole scales the picture is sharp: at 2.25 (1440 x 1080) the
    // window pixels whose footprint lies inside one game pixel show it, but
    // for the browser's smooth scale next to where two meet.
    await page.setViewportSize({ width: 1440, height: 1080 });
    await page.waitForTimeout(300);
    await page.locator('#screen').screenshot({ path: path.join(work, 'sharp.png') });
    const [flat, off, worst] = compareSharp(path.join(work, 'sharp.png'), path.join(work, 'native.png'));
    console.log(`title at 2.25: ${off} of ${flat} flat-block pixels more than 2 off, by at most ${worst}`);
    // Only the pixels beside a seam take a little of the next game pixel
    // (4.6 % of them here, by at most 21; the canvas's smooth scale alone
    // leaves 25 % off, by up to 94).
    assert.ok(flat > 0 && off <= flat / 10 && worst <= 32,
              `the picture at 2.25 is not sharp: ${off} of ${flat} flat-block pixels off, by up to ${worst}`);
    await page.setViewportSize({ width: 640, height: 480 });
    await noButtons.evaluate((tag) => tag.remove());
    await page.waitForTimeout(300);

    // Play starts a match.
    await page.evaluate(() => { window.velmoraStop = 0; });
    await frames(page, 10);

    // F1 and the "?" button open the game's rules page, "Rules as text"
    // the text; the game waits from the very frame it was at, and Escape
    // (once) closes either and ends nothing.
    const openers = [[() => page.keyboard.press('F1'), 'gameRules'], [() => page.click('#help'), 'gameRules'],
                     [() => page.click('#rules-text'), 'rules']];
    for (const [open, which] of openers) {
      const before = await canvasLook(page);
      await open();
      await page.waitForFunction((w) => document.body.dataset[w] === 'shown', which, { timeout: 5000 });
      await page.waitForTimeout(200);   // the frame under way when they opened ends
      const held = await frame(page);
      await page.waitForTimeout(500);
      assert.equal(await frame(page), held, `no frame runs under the ${which}`);
      if (which === 'gameRules')
        assert.notEqual((await canvasLook(page)).sum, before.sum, 'the rules page is drawn over the game');
      await page.keyboard.press('Escape');
      await page.waitForFunction((w) => document.body.dataset[w] === 'closed', which, { timeout: 5000 });
      assert.equal(await page.isVisible('#rules'), false, 'Escape closes the rules');
      assert.equal(await page.isVisible('#escape'), false, 'that Escape counts for nothing else');
      await frames(page, 5);
      if (which === 'gameRules')
        assert.equal((await canvasLook(page)).sum, before.sum, "the game's picture is back as it was");
    }
    await click(page, 300, 280);
    const match = await waitFor(page, 'the match scene', (l) => l.scene === 3);
    console.log(`match started at frame ${match.f}`);
    const before = await playRound(page, (x, y) => click(page, x, y));
    // The first click started the sound: the piece of music is decoded as
    // it plays and mixed with the effects into what is heard.  Headless
    // chromium without a sound device does not always start the audio
    // worklet; where it does, the mix must be heard.
    await page.waitForFunction(() => Module.velmoraPage.musicPeak > 1e-3, null, { timeout: 20000 });
    console.log(`music ${await page.evaluate(() => document.body.dataset.music)} decoded, ` +
                `peak ${(await page.evaluate(() => Module.velmoraPage.musicPeak)).toFixed(4)}`);
    const sounding = await page.waitForFunction(() => Module.velmoraPage.soundOut, null, { timeout: 10000 })
      .then(() => true, () => false);
    if (!sounding) {
      console.log('the browser started no audio worklet: the output not checked');
    } else {
      const level = await page.evaluate(() => new Promise((done) => {
        const out = Module.velmoraPage.soundOut;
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
      console.log(`the output's peak ${level.toFixed(4)}`);
      assert.ok(level > 1e-3, 'the sound is silent');
    }

    // Away (another tab in front: the page loses the focus), no frame runs
    // and the sound is suspended; back, both go on from where they were.
    if (sounding) {
      const focus = await context.newCDPSession(page);
      await focus.send('Emulation.setFocusEmulationEnabled', { enabled: false });
      const state = () => page.evaluate(() => [Module.velmoraPage.soundOut.context.state, Module.velmoraPage.frame]);
      const away = await context.newPage();
      await away.bringToFront();
      await page.waitForFunction(() => Module.velmoraPage.soundOut.context.state === 'suspended', null, { timeout: 5000 });
      const [, left] = await state();
      await page.waitForTimeout(500);
      assert.equal((await state())[1], left, 'no frame runs while the page is away');
      await away.close();
      await page.bringToFront();
      await page.waitForFunction(() => Module.velmoraPage.soundOut.context.state === 'running', null, { timeout: 5000 });
      await frames(page, 5);
      await focus.send('Emulation.setFocusEmulationEnabled', { enabled: true });
      await focus.detach();
      console.log(`away: the sound suspended and the game held at frame ${left}, both resumed`);
    }

    // The records survive a reload: the page saves them as it goes.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.velmoraPage.frame >= 2, null, { timeout: 15000 });
    const setup = (await trace(page))[0];
    const read = setup.calls.find((c) => c[0] === 'file_read');
    assert.deepEqual(read, ['file_read', 'user.dat', 18], 'user.dat read back from the browser\'s storage');
    assert.deepEqual(setup.total, before.total);
    assert.deepEqual(setup.combo, before.combo);

    // Installable: the manifest, and the service worker in charge of the
    // page once the site is kept.
    const manifest = await page.evaluate(() =>
      fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
    assert.equal(manifest.name, 'Velmora');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'landscape');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512'), 'a 512 x 512 icon');
    for (const icon of manifest.icons)
      assert.equal(await page.evaluate((src) => fetch(src).then((r) => r.ok), icon.src), true, icon.src);
    await page.waitForFunction(() => navigator.serviceWorker.controller &&
      navigator.serviceWorker.controller.state === 'activated', null, { timeout: 30000 });
    const kept = await page.evaluate(() => caches.keys().then((names) => caches.open(names[0]))
      .then((c) => c.keys()).then((k) => k.map((r) => new URL(r.url).pathname)));
    for (const f of ['/velmora.wasm', '/data/cgrp/card.png', '/music/title.ogg', '/music/battle.ogg'])
      assert.ok(kept.includes(f), `${f} kept for play without a network`);
    // Kept is what the build laid out, and nothing else: every file of the
    // site but the compressed copies and the worker itself.
    const laid = [];
    (function walk(dir, rel) {
      for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
        if (e.isDirectory()) walk(path.join(dir, e.name), `${rel}/${e.name}`);
        else laid.push(`${rel}/${e.name}`);
      }
    })(site, '');
    assert.deepEqual(kept.filter((f) => f !== '/').sort(),
                     laid.filter((f) => !/\.(gz|br)$/.test(f) && f !== '/sw.js').sort(),
                     'the worker keeps the files of the site, and only those');

    // The server sends the precompressed copies, and they are the files.
    const wasm = fs.readFileSync(path.join(site, 'velmora.wasm'));
    for (const [asked, coding, unpack] of [['br', 'br', zlib.brotliDecompressSync],
                                           ['gzip', 'gzip', zlib.gunzipSync],
                                           ['identity', undefined, (b) => b]]) {
      const got = await fetchRaw(`${base}velmora.wasm`, asked);
      assert.equal(got.headers['content-encoding'], coding, `Content-Encoding for ${asked}`);
      assert.equal(got.headers['content-type'], 'application/wasm');
      assert.match(got.headers.vary || '', /Accept-Encoding/);
      assert.ok(unpack(got.body).equals(wasm), `velmora.wasm sent as ${asked}`);
    }

    // Offline, a reload plays: the title, then a match with its pictures.
    await context.setOffline(true);
    await page.goto(`${base}?trace`);
    await page.waitForFunction(() => window.Module && Module.velmoraPage.frame >= 60, null, { timeout: 20000 });
    await click(page, 300, 280);
    await waitFor(page, 'the match scene offline', (l) => l.scene === 3 && l.phase === 1, 20);
    await context.setOffline(false);
    console.log('offline: the site reloaded and a match began');

    // Without a mouse: the keys move the focus over the hand and click,
    // Backspace takes the row back, M opens the command menu and Backspace
    // closes it; the game sees the focus's place as its pointer.
    const idle = (l) => l.scene === 3 && l.phase === 1 && l.mode === 0 && l.timer <= 0 &&
                        l.hands[0].every((c) => c > 0);
    await waitFor(page, 'the turn idle for the keys', idle, 20);
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    const byKey = await waitFor(page, 'the seventh card laid by the keys', (l) => l.rows[0][0] === 7);
    assert.deepEqual(byKey.mouse.slice(0, 2), [512, 416], 'the pointer at the seventh card');
    // The focus's outline is on the canvas: its light ring four pixels above the card.
    const ring = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const k = c.width / 640;
      return Array.from(c.getContext('2d').getImageData(512 * k, 380 * k, 1, 1).data.slice(0, 3));
    });
    assert.deepEqual(ring, [255, 216, 0], 'the outline around the focused card');
    // A key while the card moves is dropped, as a click would be: wait.
    await waitFor(page, 'the turn idle with one card', (l) => idle(l) && l.rows[0][0] === 7);
    await page.keyboard.press('2');
    await waitFor(page, 'the second card laid by its number', (l) => l.rows[0][1] === 2);
    await waitFor(page, 'the turn idle with two cards', (l) => idle(l) && l.rows[0][1] === 2);
    await page.keyboard.press('Backspace');
    await waitFor(page, 'the row taken back by Backspace', (l) => idle(l) && l.rows[0][0] === 0);
    await page.keyboard.press('m');
    await waitFor(page, 'the command menu opened by M', (l) => l.mode === 1 && l.timer <= 0);
    await page.keyboard.press('Backspace');
    await waitFor(page, 'the menu closed by Backspace', idle);
    console.log('keys: a card by End and Enter, one by its number, the row back, the menu opened and closed');

    // A gamepad of the standard layout, as the Gamepad API shows one: A lays
    // the focused card, Y opens the command menu, B closes it.
    await page.evaluate(() => {
      window.testPad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                         buttons: Array.from({ length: 17 }, () => ({ pressed: false })) };
      Object.defineProperty(navigator, 'getGamepads', { value: () => [window.testPad], configurable: true });
    });
    const padPress = async (i) => {
      await page.evaluate((b) => { window.testPad.buttons[b].pressed = true; }, i);
      await frames(page, 3);
      await page.evaluate((b) => { window.testPad.buttons[b].pressed = false; }, i);
      await frames(page, 3);
    };
    await padPress(0);
    await waitFor(page, 'the first card laid by the pad\'s A', (l) => l.rows[0][0] === 1);
    await waitFor(page, 'the turn idle with the pad\'s card', (l) => idle(l) && l.rows[0][0] === 1);
    await padPress(1);
    await waitFor(page, 'the row taken back by B', (l) => idle(l) && l.rows[0][0] === 0);
    await padPress(3);
    await waitFor(page, 'the command menu opened by Y', (l) => l.mode === 1 && l.timer <= 0);
    await padPress(1);
    await waitFor(page, 'the menu closed by B', idle);
    console.log('pad: a card by A, the row back by B, the menu opened by Y and closed by B');

    // A second tab is told the game is open elsewhere; its "Play here"
    // takes the game over: the first saves and stops, the second goes on
    // with the same records.
    const second = await context.newPage();
    watch(second, problems);
    await second.goto(`${base}?trace`);
    await second.waitForFunction(() => document.body.dataset.frames === 'elsewhere', null, { timeout: 15000 });
    assert.equal(await second.textContent('#notice button'), 'Play here');
    await second.click('#notice button');
    await page.waitForFunction(() => document.body.dataset.frames === 'ceded', null, { timeout: 15000 });
    await second.waitForFunction(() => window.Module && Module.velmoraPage && Module.velmoraPage.frame >= 2,
                                 null, { timeout: 15000 });
    const taken = (await trace(second))[0];
    assert.deepEqual(taken.calls.find((c) => c[0] === 'file_read'), ['file_read', 'user.dat', 18]);
    assert.deepEqual(taken.total, before.total, 'the records carried over to the tab that took over');
    const stopped = await frame(page);
    await frames(second, 30);
    assert.equal(await frame(page), stopped, 'the first tab runs no frame once it has handed over');

    // Escape twice: the first only says what a second would do (for 3 s),
    // the second ends the game as on the desktop.
    await second.bringToFront();
    await second.keyboard.press('Escape');
    assert.equal(await second.isVisible('#escape'), true, 'the Escape notice');
    await frames(second, 30);
    assert.notEqual(await second.evaluate(() => document.body.dataset.frames), 'ended', 'one Escape ends nothing');
    await second.waitForFunction(() => document.getElementById('escape').hidden, null, { timeout: 5000 });
    await second.keyboard.press('Escape');
    await frames(second, 10);
    assert.notEqual(await second.evaluate(() => document.body.dataset.frames), 'ended', 'the notice had gone: a first Escape again');
    await second.keyboard.press('Escape');
    await second.waitForFunction(() => document.body.dataset.frames === 'ended', null, { timeout: 15000 });
    assert.equal(await second.isVisible('#notice button'), true, 'the Play again button');

    // A phone upright: the hint to turn it, and the touch menu button.
    const phone = { hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
    const upright = await freshPage(browser, problems, { ...phone, viewport: { width: 390, height: 844 } });
    await upright.goto(base);
    await upright.waitForFunction(() => document.body.dataset.frames === 'started', null, { timeout: 15000 });
    assert.equal(await upright.isVisible('#turn'), true, 'the "turn your phone" hint');
    assert.equal(await upright.isVisible('#menu'), true, 'the touch menu button');
    await upright.context().close();

    // Sideways: no hint; a round played by touch, the menu button taking
    // a card back and opening the command menu.
    const sideways = await freshPage(browser, problems, { ...phone, viewport: { width: 844, height: 390 } });
    await sideways.goto(`${base}?trace`);
    await sideways.waitForFunction(() => window.Module && Module.velmoraPage.frame >= 60, null, { timeout: 15000 });
    assert.equal(await sideways.isVisible('#turn'), false, 'no hint held sideways');
    await tap(sideways, 300, 280);
    await waitFor(sideways, 'the deal to end', (l) => l.scene === 3 && l.phase === 1);
    await frames(sideways, 20);
    await tap(sideways, 120, 400);
    await waitFor(sideways, 'a card laid by a tap', (l) => l.rows[0][0] > 0);
    await frames(sideways, 30);
    await sideways.tap('#menu');
    await waitFor(sideways, 'the row taken back by the menu button', (l) => l.rows[0][0] === 0 && l.timer === 0);
    await frames(sideways, 10);
    await playRound(sideways, (x, y) => tap(sideways, x, y));
    await waitFor(sideways, 'the next turn', (l) => l.phase === 1 && l.timer === 0 && l.rows[0][0] === 0, 40);
    await sideways.tap('#menu');
    await waitFor(sideways, 'the command menu', (l) => l.mode === 1);
    await sideways.context().close();

    // A throttled link (the usual mobile throttling of page audits): the
    // progress bar is up from the first paint, the first frame follows.
    const slow = await freshPage(browser, problems, { viewport: { width: 640, height: 480 } });
    const cdp = await slow.context().newCDPSession(slow);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await slow.goto(base, { waitUntil: 'commit' });
    await slow.waitForFunction(() => {
      const l = document.getElementById('loading');
      return l && !l.hidden && parseFloat(l.querySelector('span').style.width) > 0;
    }, null, { timeout: 20000, polling: 50 });
    const seen = await slow.evaluate(() => document.getElementById('loading').querySelector('span').style.width);
    await slow.waitForFunction(() => document.body.dataset.frames === 'started', null, { timeout: 60000 });
    console.log(`throttled link: progress bar seen at ${seen}, first frame ` +
                `${Math.round(await slow.evaluate(() => Module.firstFrameAt))} ms after the page began to load`);
    assert.equal(await slow.isVisible('#loading'), false, 'the progress bar gone with the first frame');
    await slow.context().close();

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
