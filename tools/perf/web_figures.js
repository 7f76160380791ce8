// web_figures.js [--runs N] [SITE_DIR [OTHER_SITE_DIR ...]]
//
// Several sites (another tree's build-web/site, for one) are measured side
// by side, their runs interleaved; the bytes are the first site's.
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
//   memory       the renderers' proportional set size (Pss, /proc/PID/
//                smaps_rollup, over the renderer processes of a browser
//                started for the one page), each
//                after a garbage collection, at the title with the music held
//                back, then 20 s after the title piece came in and 20 s into
//                a match (the battle piece)
//
// A benchmark, not a test: it asserts nothing and its figures depend on
// the machine's load; interleave with other runs and take medians.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));
const { serve, chromiumPath, chromiumFlags } = require(path.join(__dirname, '../../tests/web/local_site'));

const args = process.argv.slice(2);
let runs = 5;
if (args[0] === '--runs') { runs = Number(args[1]); args.splice(0, 2); }
const sites = (args.length ? args : [path.join(__dirname, '../../build-web/site')]).map((d) => path.resolve(d));
for (const d of sites) {
  if (!fs.existsSync(path.join(d, 'index.html'))) {
    console.error(`web_figures: ${d} holds no site (./web.sh build)`);
    process.exit(2);
  }
}
const site = sites[0];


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
  const servers = [];
  for (const d of sites) servers.push(await serve(d));
  const bases = servers.map((sv) => `http://127.0.0.1:${sv.port}/`);
  const base = bases[0];
  const flags = chromiumFlags();
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: flags });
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
    const times = sites.map(() => []), firstBytes = sites.map(() => []);
    for (let i = 0; i < runs; i++) {
      for (let k = 0; k < sites.length; k++) {
        const p = await fresh();
        const c = await p.context().newCDPSession(p);
        await c.send('Network.enable');
        let moved = 0;
        c.on('Network.loadingFinished', (e) => { moved += e.encodedDataLength; });
        await c.send('Network.setCacheDisabled', { cacheDisabled: true });
        await c.send('Network.emulateNetworkConditions',
                     { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
        await p.goto(`${bases[k]}?noworker`, { waitUntil: 'commit' });
        await p.waitForFunction(() => document.body.dataset.frames === 'started', null, { timeout: 120000 });
        times[k].push(await p.evaluate(() => Module.firstFrameAt));
        firstBytes[k].push(moved);
        await p.context().close();
      }
    }
    for (let k = 0; k < sites.length; k++)
      console.log(`${sites[k]}: first frame at 1.6 Mbit/s, 150 ms: ${times[k].map((t) => Math.round(t)).join(', ')} ms; ` +
                  `median ${Math.round(median(times[k]))} ms; ${MB(median(firstBytes[k]))} over the wire by then`);

    // ---- memory ----
    // Each in a browser of its own, whose renderers are then this page's.
    let browsers = 0;
    const memory = async (base) => {
      const mark = `--velmora-figures=${process.pid}-${++browsers}`;
      const own = await chromium.launch({ executablePath: chromiumPath(), args: [...flags, mark] });
      const pid = Number(fs.readdirSync('/proc').find((p) => {
        try {
          const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
          return cmd.includes(mark + '\0') && !cmd.includes('--type=');
        } catch (e) { return false; }
      }));
      const context = await own.newContext({ viewport: { width: 640, height: 480 } });
      await context.addInitScript(() => localStorage.setItem('velmora.page', '{"rulesSeen":true}'));
      const m = await context.newPage();
      let letMusic;
      const musicHeld = new Promise((ok) => { letMusic = ok; });
      await m.route('**/music/*.ogg', async (route) => { await musicHeld; await route.continue(); });
      const heap = await m.context().newCDPSession(m);
      // What the tab keeps, not what a collection would give back.
      const settled = async () => {
        await heap.send('HeapProfiler.collectGarbage');
        await m.waitForTimeout(1000);
        return rendererPss(pid);
      };
      // The music is in: decoded by the game, or (a build that decodes
      // it whole) playing.
      const heard = (name) => m.waitForFunction((n) => ('musicPeak' in Module.velmoraPage)
        ? Module.velmoraPage.musicPeak > 0 && document.body.dataset.music === n
        : document.body.dataset.music === n, name, { timeout: 60000 });
      await m.goto(`${base}?noworker`);
      await m.waitForFunction(() => window.Module && Module.velmoraPage.frame >= 120, null, { timeout: 60000 });
      await m.mouse.click(5, 5);   // the sound starts
      await m.waitForTimeout(3000);
      const before = await settled();
      letMusic();
      await heard('title');
      await m.waitForTimeout(20000);
      const title = await settled();
      await m.mouse.move(300, 280);
      await m.mouse.down();
      await m.waitForTimeout(100);
      await m.mouse.up();
      await heard('battle');
      await m.waitForTimeout(20000);
      const battle = await settled();
      await own.close();
      return [before, title - before, battle - before];
    };
    const grown = sites.map(() => []);
    for (let i = 0; i < Math.max(1, Math.min(runs, 3)); i++)
      for (let k = 0; k < sites.length; k++) grown[k].push(await memory(bases[k]));
    for (let k = 0; k < sites.length; k++)
      console.log(`${sites[k]}: renderer Pss at the title before the music ` +
                  `${grown[k].map((g) => MB(g[0])).join(', ')}; more 20 s into the title piece ` +
                  `${grown[k].map((g) => MB(g[1])).join(', ')} (median ${MB(median(grown[k].map((g) => g[1])))}), ` +
                  `20 s into the battle piece ${grown[k].map((g) => MB(g[2])).join(', ')} ` +
                  `(median ${MB(median(grown[k].map((g) => g[2])))})`);
  } finally {
    await browser.close();
    for (const sv of servers) sv.close();
  }
})().catch((e) => { console.error(e.stack || String(e)); process.exit(1); });
