// web_figures.js [--runs N] [SITE_DIR]
//
// The browser build's figures, for docs/web.md: what the site weighs on the
// wire, how soon the first frame comes on an emulated slow link, and what
// the music costs the tab in memory.  Debian's chromium (on PATH, or
// VELMORA_CHROMIUM) through playwright-core (web/node_modules: cd web &&
// npm ci), the site served by web/serve.py on 127.0.0.1.
//
//   bytes        each file as it is, as gzip and as Brotli (the copies the
//                build wrote), and what one load moves over the wire with
//                everything (CDP's encodedDataLength, Brotli taken)
//   first frame  N loads in fresh contexts (no cache, no worker) on
//                Chromium's network emulation at 1.6 Mbit/s down, 750 kbit/s
//                up and 150 ms round trips: page load to the first frame,
//                each run and the median, and the bytes finished by then
//   memory       the renderer's proportional set size (Pss, /proc/PID/
//                smaps_rollup, over the browser's renderer processes), each
//                after a garbage collection, at the title with the music held
//                back, then 20 s after the title piece came in and 20 s into
//                a match (the battle piece)
//
// A benchmark, not a test: it asserts nothing and its figures depend on
// the machine's load; interleave with other runs and take medians.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));

const args = process.argv.slice(2);
let runs = 5;
if (args[0] === '--runs') { runs = Number(args[1]); args.splice(0, 2); }
const site = path.resolve(args[0] || path.join(__dirname, '../../build-web/site'));
if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`web_figures: ${site} holds no site (./web.sh build)`);
  process.exit(2);
}

function serve() {
  const server = spawn('/usr/bin/python3', [path.join(__dirname, '../../web/serve.py'), site, '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) ok({ port: Number(m[1]), close: () => server.kill() });
    });
    server.on('exit', (code) => fail(new Error(`serve.py ended (${code})`)));
  });
}

function chromiumPath() {
  if (process.env.VELMORA_CHROMIUM) return process.env.VELMORA_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':'))
    if (fs.existsSync(path.join(dir, 'chromium'))) return path.join(dir, 'chromium');
  throw new Error('chromium is not on PATH');
}

const kB = (n) => (n / 1000).toFixed(1) + ' kB';
const MB = (n) => (n / 1e6).toFixed(2) + ' MB';
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// The site's files as they are and as their copies.
function sizes() {
  const rows = [];
  (function walk(dir) {
    for (const n of fs.readdirSync(dir)) {
      const p = path.join(dir, n);
      if (fs.statSync(p).isDirectory()) walk(p);
      else if (!/\.(gz|br)$/.test(n)) {
        const size = (s) => (fs.existsSync(p + s) ? fs.statSync(p + s).size : fs.statSync(p).size);
        rows.push({ file: path.relative(site, p), raw: fs.statSync(p).size, gz: size('.gz'), br: size('.br') });
      }
    }
  })(site);
  return rows;
}

// Pss of the browser's renderers, in bytes.
function rendererPss(browserPid) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(pid));
    } catch (e) { /* gone */ }
  }
  let total = 0;
  const todo = [browserPid];
  while (todo.length) {
    const pid = todo.pop();
    for (const c of children.get(pid) || []) todo.push(c);
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (m) total += Number(m[1]) * 1024;
    } catch (e) { /* gone */ }
  }
  return total;
}

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
           `--velmora-figures=${process.pid}`,   // finds the browser's process
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  const fresh = async () => {
    const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
    await context.addInitScript(() => localStorage.setItem('velmora.page', '{"rulesSeen":true}'));
    return context.newPage();
  };
  try {
    // ---- bytes ----
    const rows = sizes();
    const sum = (k) => rows.reduce((n, r) => n + r[k], 0);
    console.log('| file | as it is | gzip -9 | Brotli 11 |\n|---|---|---|---|');
    for (const r of rows.sort((a, b) => b.raw - a.raw).slice(0, 8))
      console.log(`| ${r.file} | ${kB(r.raw)} | ${kB(r.gz)} | ${kB(r.br)} |`);
    console.log(`| all ${rows.length} files | ${MB(sum('raw'))} | ${MB(sum('gz'))} | ${MB(sum('br'))} |`);

    const page = await fresh();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    let wire = 0;
    cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
    await page.goto(`${base}?noworker`);
    await page.waitForFunction(() => document.body.dataset.data === 'all', null, { timeout: 60000 });
    await page.waitForTimeout(500);
    console.log(`\nover the wire (Brotli), one load with everything: ${MB(wire)}`);
    await page.context().close();

    // ---- first frame on a slow link ----
    const times = [], firstBytes = [];
    for (let i = 0; i < runs; i++) {
      const p = await fresh();
      const c = await p.context().newCDPSession(p);
      await c.send('Network.enable');
      let moved = 0;
      c.on('Network.loadingFinished', (e) => { moved += e.encodedDataLength; });
      await c.send('Network.setCacheDisabled', { cacheDisabled: true });
      await c.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
      await p.goto(`${base}?noworker`, { waitUntil: 'commit' });
      await p.waitForFunction(() => document.body.dataset.frames === 'started', null, { timeout: 120000 });
      times.push(await p.evaluate(() => Module.firstFrameAt));
      firstBytes.push(moved);
      await p.context().close();
    }
    console.log(`first frame at 1.6 Mbit/s, 150 ms: ${times.map((t) => Math.round(t)).join(', ')} ms; ` +
                `median ${Math.round(median(times))} ms; ${MB(median(firstBytes))} over the wire by then`);

    // ---- memory ----
    const pid = Number(fs.readdirSync('/proc').find((p) => {
      try {
        const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
        return cmd.includes(`--velmora-figures=${process.pid}`) && !cmd.includes('--type=');
      } catch (e) { return false; }
    }));
    const m = await fresh();
    let letMusic;
    const musicHeld = new Promise((ok) => { letMusic = ok; });
    await m.route('**/music/*.ogg', async (route) => { await musicHeld; await route.continue(); });
    const heap = await m.context().newCDPSession(m);
    // What the tab keeps, not what a collection would give back.
    const settled = async () => { await heap.send('HeapProfiler.collectGarbage'); await m.waitForTimeout(1000); return rendererPss(pid); };
    await m.goto(`${base}?noworker`);
    await m.waitForFunction(() => window.Module && Module.velmoraPage.frame >= 120, null, { timeout: 60000 });
    await m.mouse.click(5, 5);   // the sound starts
    await m.waitForTimeout(3000);
    const before = await settled();
    letMusic();
    await m.waitForFunction(() => Module.velmoraPage.musicPeak > 0, null, { timeout: 60000 });
    await m.waitForTimeout(20000);
    const title = await settled();
    await m.mouse.move(300, 280);
    await m.mouse.down();
    await m.waitForTimeout(100);
    await m.mouse.up();
    await m.waitForFunction(() => document.body.dataset.music === 'battle', null, { timeout: 30000 });
    await m.waitForTimeout(20000);
    const battle = await settled();
    console.log(`renderer Pss: ${MB(before)} at the title before the music, ` +
                `${MB(title)} 20 s into the title piece (+${MB(title - before)}), ` +
                `${MB(battle)} 20 s into the battle piece (+${MB(battle - before)})`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e.stack || String(e)); process.exit(1); });
