// local_site.js -- what the browser test and tools/perf/web_figures.js both
// need: the site served by the project's own static server (web/serve.py:
// the precompressed copies, the types and the caching a host should give),
// and the chromium to drive (VELMORA_CHROMIUM, else the first on PATH) with
// the flags it is started with.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');

function serve(site) {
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
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('chromium is not on PATH (apt-get install chromium)');
}

// No GPU, nothing of its own on the network, no first-run pages.
function chromiumFlags() {
  return ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
          '--disable-sync', '--no-first-run', '--disable-quic',
          // Chromium refuses to start its sandbox as root.
          ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];
}

module.exports = { serve, chromiumPath, chromiumFlags };
