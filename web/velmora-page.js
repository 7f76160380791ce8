// velmora-page.js -- the page around the game: the data fetched with a
// progress bar, the canvas scaled to the window, mouse, wheel, touch and
// keys, the sound output, the records in IndexedDB, one tab at a time (and
// taking the game over from another), the site kept for play without a
// network, and the screen after the game has ended.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', {alpha: false});
  // The game's picture as it was last presented, 640 x 480; the canvas
  // holds it enlarged by a whole factor (see layout).
  const picture = document.createElement('canvas');
  picture.width = 640;
  picture.height = 480;
  const pictureCtx = picture.getContext('2d', {alpha: false});
  const image = pictureCtx.createImageData(640, 480);
  const notice = document.getElementById('notice');
  const settingsKey = 'velmora.page';
  let settings = {};
  try { settings = JSON.parse(localStorage.getItem(settingsKey) || '{}'); } catch (e) { settings = {}; }
  let ceded = false;   // another tab took the game over: this one never plays or saves again
  const keepSettings = () => { try { localStorage.setItem(settingsKey, JSON.stringify(settings)); } catch (e) {} };

  // ---- the picture: letterboxed, sharp at every scale, HiDPI aware -----
  let exposed = true;
  const turnHint = document.getElementById('turn');
  const menuButton = document.getElementById('menu');
  const touch = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
  let prescale = 1;
  // Picture rows y0..y1 into the canvas, each game pixel a prescale x
  // prescale block.
  function blit(y0, y1) {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(picture, 0, y0, 640, y1 - y0, 0, y0 * prescale, 640 * prescale, (y1 - y0) * prescale);
  }
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const w = window.innerWidth * dpr, h = window.innerHeight * dpr;
    let s = Math.min(w / 640, h / 480);
    if (s > 1 && Math.abs(s - Math.round(s)) < 0.01) s = Math.round(s);
    canvas.style.width = (640 * s / dpr) + 'px';
    canvas.style.height = (480 * s / dpr) + 'px';
    // A whole number of device pixels a game pixel: nearest.  Between whole
    // scales the canvas holds the picture at the largest whole factor
    // below, as blocks, and the page's smooth scale takes it the rest of
    // the way (less than twice): only where two game pixels meet does it
    // mix them.
    const k = Number.isInteger(s) ? 1 : Math.max(1, Math.floor(s));
    if (k !== prescale) {
      prescale = k;
      canvas.width = 640 * k;   // cleared: drawn again from the picture
      canvas.height = 480 * k;
      blit(0, 480);
    }
    canvas.style.imageRendering = Number.isInteger(s) ? 'pixelated' : 'auto';
    exposed = true;
    // A phone held upright shows the game as a thin strip: the hint says
    // to turn it (the only help where there is no fullscreen or lock).
    turnHint.hidden = !(touch && window.innerHeight > window.innerWidth);
    menuButton.hidden = !touch;
  }
  window.addEventListener('resize', layout);
  layout();

  // ---- input --------------------------------------------------------------
  // downs: the buttons pressed since the game last looked, once a frame (a
  // click shorter than a frame still counts, on the rules page too).
  const mouse = {x: 0, y: 0, buttons: 0, wheel: 0, downs: 0};
  const keys = [];
  function place(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    mouse.x = Math.floor((clientX - r.left) * 640 / r.width);
    mouse.y = Math.floor((clientY - r.top) * 480 / r.height);
  }
  canvas.addEventListener('mousemove', (e) => place(e.clientX, e.clientY));
  canvas.addEventListener('mousedown', (e) => { place(e.clientX, e.clientY); mouse.buttons = e.buttons & 7; mouse.downs |= mouse.buttons; startSound(); });
  window.addEventListener('mouseup', (e) => { mouse.buttons = e.buttons & 7; });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (e.deltaY) mouse.wheel += e.deltaY < 0 ? 120 : -120;
  }, {passive: false});
  window.addEventListener('keydown', (e) => {
    startSound();
    if (e.keyCode === 122) {   // F11: fullscreen, as on the desktop
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (rulesShown()) {
      // The rules as text: F1 or Escape close them; nothing reaches the
      // game meanwhile (the text may be read and scrolled with the other keys).
      if (e.keyCode === 112 || e.keyCode === 27) { e.preventDefault(); closeRules(); }
      return;
    }
    // F1 is the game's: its rules page, as on the desktop.  While that page
    // is up, Escape closes it at once (the game's own key there).
    if (e.keyCode === 112 || (e.keyCode === 27 && page.gameRules)) {
      e.preventDefault();
      if (!e.repeat) keys.push(e.keyCode);
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.keyCode === 27 && !escapeGoesToGame()) { e.preventDefault(); return; }
    if (e.keyCode) keys.push(e.keyCode | (e.keyCode === 9 && e.shiftKey ? 0x100 : 0));   // Shift+Tab
    if (e.keyCode === 32 || (e.keyCode >= 33 && e.keyCode <= 40) || e.keyCode === 9) e.preventDefault();
  });

  // The rules as text ("Rules as text" beside the "?"): the rules as HTML,
  // from the text the game's picture of them is drawn from.  While they are
  // up the game waits and goes on from the same frame; the page may then be
  // zoomed.  F1, the "?" button and the very first start show the game's
  // own rules page in the canvas instead (the "?" is an F1 for the game).
  const rules = document.getElementById('rules');
  const viewport = document.querySelector('meta[name=viewport]');
  const fixedView = viewport.content;
  const rulesShown = () => rules && !rules.hidden;
  function openRules() {
    if (!rules || rulesShown() || ceded) return;
    rules.hidden = false;
    viewport.content = 'width=device-width, initial-scale=1';
    rules.querySelector('.panel').focus();
    document.body.dataset.rules = 'shown';
    quietWhenAway();
  }
  function closeRules() {
    if (!rulesShown()) return;
    rules.hidden = true;
    viewport.content = fixedView;
    document.body.dataset.rules = 'closed';
    quietWhenAway();
  }
  if (rules) {
    document.getElementById('rules-close').addEventListener('click', closeRules);
    // A click beside the panel closes it; inside, the text can be selected.
    rules.addEventListener('click', (e) => { if (e.target === rules) closeRules(); });
  }
  document.getElementById('help').addEventListener('click', (e) => {
    e.currentTarget.blur();
    startSound();
    if (!rulesShown()) keys.push(112);
  });
  document.getElementById('rules-text').addEventListener('click', (e) => { e.currentTarget.blur(); openRules(); });

  // Escape, in a page: where web users press it to leave things, it ends
  // the game only when pressed twice.  Fullscreen, it only leaves
  // fullscreen (the browser does that); otherwise the first press says
  // what a second would do, for 3 s, and the second goes to the game,
  // which ends as on the desktop.
  const escapeBanner = document.getElementById('escape');
  let escapeUntil = 0, escapeTimer = 0;
  function escapeGoesToGame() {
    if (document.fullscreenElement) return false;
    const now = performance.now();
    if (now < escapeUntil) {
      escapeUntil = 0;
      escapeBanner.hidden = true;
      clearTimeout(escapeTimer);
      return true;
    }
    escapeUntil = now + 3000;
    escapeBanner.hidden = false;
    clearTimeout(escapeTimer);
    escapeTimer = setTimeout(() => { escapeBanner.hidden = true; escapeUntil = 0; }, 3000);
    return false;
  }

  // The right button for touch: held while the finger is on the button,
  // and for two frames at least.
  let menuHeld = false;
  menuButton.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    startSound();
    mouse.buttons |= 2;
    mouse.downs |= 2;
    releaseBits &= ~2;
    menuHeld = true;
    menuButton.setPointerCapture(e.pointerId);
  });
  const menuUp = () => {
    if (!menuHeld) return;
    menuHeld = false;
    releaseLater(2);
  };
  menuButton.addEventListener('pointerup', menuUp);
  menuButton.addEventListener('pointercancel', menuUp);
  menuButton.addEventListener('contextmenu', (e) => e.preventDefault());

  // Touch: a tap is a left click, a long press a right click, a
  // two-finger swipe a notch of the wheel for every 40 pixels.
  let pressTimer = 0, touchStart = null, swipeY = null, longPressed = false;
  // Held for two of the game's frames, however slowly they come.
  let releaseBits = 0, releaseAt = 0;
  function click(bits) {
    mouse.buttons = bits;
    mouse.downs |= bits;
    releaseLater(bits);
  }
  function releaseLater(bits) {
    releaseBits |= bits;
    releaseAt = page.frame + 2;
  }
  // The tapped buttons let go once frame `due` is reached.
  function letGoTaps(due) {
    if (releaseAt && due >= releaseAt) {
      mouse.buttons &= ~releaseBits;
      releaseBits = releaseAt = 0;
    }
  }
  canvas.addEventListener('touchstart', (e) => {
    e.preventDefault();
    startSound();
    if (e.touches.length === 1) {
      const t = e.touches[0];
      place(t.clientX, t.clientY);
      touchStart = {x: t.clientX, y: t.clientY};
      longPressed = false;
      pressTimer = setTimeout(() => { longPressed = true; click(2); }, 500);
    } else if (e.touches.length === 2) {
      clearTimeout(pressTimer);
      touchStart = null;
      swipeY = (e.touches[0].clientY + e.touches[1].clientY) / 2;
    }
  }, {passive: false});
  canvas.addEventListener('touchmove', (e) => {
    e.preventDefault();
    if (e.touches.length === 2 && swipeY !== null) {
      const y = (e.touches[0].clientY + e.touches[1].clientY) / 2;
      while (y - swipeY <= -40) { mouse.wheel += 120; swipeY -= 40; }
      while (y - swipeY >= 40) { mouse.wheel -= 120; swipeY += 40; }
    } else if (e.touches.length === 1 && touchStart) {
      const t = e.touches[0];
      place(t.clientX, t.clientY);
      if (Math.hypot(t.clientX - touchStart.x, t.clientY - touchStart.y) > 10) clearTimeout(pressTimer);
    }
  }, {passive: false});
  canvas.addEventListener('touchend', (e) => {
    e.preventDefault();
    clearTimeout(pressTimer);
    if (touchStart && !longPressed && e.touches.length === 0) click(1);
    touchStart = null;
    if (e.touches.length < 2) swipeY = null;
  }, {passive: false});

  // ---- fullscreen ---------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().then(() => {
      // A phone turns to landscape and stays so while fullscreen.
      if (touch && screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => {
    settings.fullscreen = !!document.fullscreenElement;
    keepSettings();
    layout();
  });

  // ---- sound: the game's mix into an AudioWorklet, after a gesture ------
  let audio = null, worklet = null;
  function startSound() {
    if (audio || !window.AudioContext || !window.AudioWorkletNode) return;
    audio = new AudioContext({sampleRate: 44100});
    audio.audioWorklet.addModule('sound-worklet.js').then(() => {
      worklet = new AudioWorkletNode(audio, 'velmora-sound', {outputChannelCount: [2]});
      worklet.connect(audio.destination);
      page.soundOut = worklet;
    }).catch(() => { audio = null; });
    quietWhenAway();
  }
  // Hidden, unfocused (the game then runs no frame), handed over to
  // another tab or ended: the sound is suspended, and it goes on where it
  // was once the page is back.
  function quietWhenAway() {
    if (!audio) return;
    const away = document.visibilityState !== 'visible' || !document.hasFocus() || ceded || rulesShown() || page.gameRules ||
      (window.Module && Module.ended);
    if (away && audio.state === 'running') audio.suspend().catch(() => {});
    else if (!away && audio.state === 'suspended') audio.resume().catch(() => {});
  }
  document.addEventListener('visibilitychange', quietWhenAway);
  window.addEventListener('blur', quietWhenAway);
  window.addEventListener('focus', quietWhenAway);

  // ---- music --------------------------------------------------------------
  // The game decodes the pieces itself (music/*.ogg, rendered at build time)
  // and mixes them with the effects; the page only fetches the files and
  // notes what plays (for the tests; audio() keeps how loud it was decoded).
  function music(what, handle, name) {
    if (what === 'play') document.body.dataset.music = name;
  }

  // ---- the frame clock ----------------------------------------------------
  let nextFrame = 0;
  // ?stop=N holds the game after frame N until window.velmoraStop is
  // cleared (the browser test compares that frame with the desktop's).
  const query = new URLSearchParams(location.search);
  window.velmoraStop = Number(query.get('stop')) || 0;
  const active = () => !ceded && !rulesShown() && document.visibilityState === 'visible' && document.hasFocus() &&
    !(window.velmoraStop && page.frame >= window.velmoraStop);

  // ---- records ------------------------------------------------------------
  // The game writes user.dat into /save (memory); the page keeps a copy in
  // IndexedDB (/idb, Emscripten's IDBFS) and, since IndexedDB finishes its
  // writes after a closing page may be gone, one in localStorage, written
  // at once.  At the next start the localStorage copy wins (it is never
  // older), else IndexedDB's.
  const recordsKey = 'velmora.user.dat';
  function keepRecords(done) {
    let bytes;
    if (ceded) { if (done) done(); return; }   // another tab plays now: its records are the ones
    try { bytes = FS.readFile('/save/user.dat'); } catch (e) { if (done) done(); return; }
    try { localStorage.setItem(recordsKey, Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')); } catch (e) {}
    FS.writeFile('/idb/user.dat', bytes);
    syncRecords(done);
  }
  // One copy to IndexedDB at a time; one asked for meanwhile follows it.
  let syncing = false, syncWaiting = null;
  function syncRecords(done) {
    if (syncing) {
      const before = syncWaiting || [];
      syncWaiting = [...before, done];
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (!err) Module.savedAt = performance.now();
      if (done) done();
      const waiting = syncWaiting;
      syncWaiting = null;
      if (waiting) syncRecords(() => waiting.forEach((f) => f && f()));
    });
  }
  function restoreRecords() {
    const hex = localStorage.getItem(recordsKey);
    let bytes = null;
    if (hex && /^([0-9a-f]{2})+$/.test(hex)) {
      bytes = new Uint8Array(hex.length / 2);
      for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
    } else {
      try { bytes = FS.readFile('/idb/user.dat'); } catch (e) {}
    }
    if (bytes) FS.writeFile('/save/user.dat', bytes);
  }
  function pageHidden() {
    if (window.Module && Module.calledRun && !Module.ended && !ceded && Module._velmora_page_hidden) {
      Module._velmora_page_hidden();
      keepRecords();
    }
  }
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') pageHidden(); });
  window.addEventListener('pagehide', pageHidden);

  // The first gamepad with the standard layout, as the game's pad bits:
  // up, down, left, right (the d-pad or the left stick), A, B, Y, Start,
  // Back; the bits pressed since the last look in the upper half.
  let padHeld = 0;
  function padButtons() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    let held = 0;
    for (const p of pads) {
      if (!p || !p.connected || p.mapping !== 'standard') continue;
      const b = (i) => p.buttons[i] && p.buttons[i].pressed;
      const [ax, ay] = [p.axes[0] || 0, p.axes[1] || 0];
      held = (b(12) || ay < -0.5 ? 1 : 0) | (b(13) || ay > 0.5 ? 2 : 0) | (b(14) || ax < -0.5 ? 4 : 0) |
             (b(15) || ax > 0.5 ? 8 : 0) | (b(0) ? 16 : 0) | (b(1) ? 32 : 0) | (b(3) ? 64 : 0) |
             (b(9) ? 128 : 0) | (b(8) ? 256 : 0);
      break;
    }
    const pressed = held & ~padHeld;
    padHeld = held;
    return held | (pressed << 16);
  }

  const page = {
    frame: 0,
    mouse,
    active: () => active(),
    nextKey: () => (keys.length ? keys.shift() : -1),
    // The game's rules page: up or not (it holds the game and its sound).
    gameRules: false,
    setGameRules(shown) {
      page.gameRules = !!shown;
      document.body.dataset.gameRules = shown ? 'shown' : 'closed';
      quietWhenAway();
    },
    firstStart: !settings.rulesSeen,
    takeDowns: () => { const d = mouse.downs; mouse.downs = 0; return d; },
    // While the game is held no frame counts a tap's two frames: a tap
    // held that long already lets go.
    settleTaps() { letGoTaps(Infinity); },
    pad: () => padButtons(),
    takeExposed: () => { const e = exposed; exposed = false; return e; },
    untilNextFrame(fps) {
      letGoTaps(page.frame);
      const now = performance.now();
      if (!nextFrame || now - nextFrame > 250) nextFrame = now;   // after a pause: no catching up
      nextFrame += 1000 / fps;
      return Math.max(0, Math.floor(nextFrame - now));
    },
    // Rows y0..y1 of the picture (RGBA at ptr) changed since the last one.
    present(ptr, y0, y1) {
      if (y1 > y0) {
        const row = 640 * 4;
        image.data.set(HEAPU8.subarray(ptr + y0 * row, ptr + y1 * row), y0 * row);
        pictureCtx.putImageData(image, 0, 0, 0, y0, 640, y1 - y0);
        blit(y0, y1);
      }
      if (!Module.firstFrameAt) {
        Module.firstFrameAt = performance.now();
        loading.hidden = true;
        document.body.dataset.frames = 'started';
      }
    },
    musicPeak: 0,
    audio(ptr, frames, peak) {
      page.musicPeak = Math.max(page.musicPeak, peak);
      if (!worklet || audio.state !== 'running') return;
      const s = HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * 2);
      const f = new Float32Array(frames * 2);
      for (let i = 0; i < f.length; i++) f[i] = s[i] / 32768;
      worklet.port.postMessage(f, [f.buffer]);
    },
    music,
    // Whether a data file (a game path) or a piece's file is still on its way.
    pending: (path) => pending.has('data/' + path),
    arriving: (name) => pending.has(name),
    error(text) { show(text); },
  };

  let noticeAction = null;
  function show(text, button, action) {
    notice.querySelector('p').textContent = text;
    const b = notice.querySelector('button');
    b.hidden = !button;
    if (button) b.textContent = button;
    noticeAction = action || (() => location.reload());
    notice.hidden = false;
  }
  notice.querySelector('button').addEventListener('click', () => noticeAction && noticeAction());

  // ---- the data: the title's files first, the rest behind them ----------
  // The build lists every file with its size (window.velmoraFiles).  The
  // game starts once the code and what the title draws and plays are in;
  // the rest comes while the title shows, and the game is told which files
  // are still on their way (it holds handles for them, or waits).
  const files = window.velmoraFiles || {};
  const gameRoot = '/game/share/velmora/';
  const FIRST = ['data/cgrp/title.png', 'data/csnd/title.mid', 'data/csnd/battle.mid',
                 'data/csnd/cursor.wav', 'data/csnd/decide.wav', 'data/csnd/select.wav'];
  const pending = new Set(Object.keys(files).filter((f) => f.startsWith('data/') || f.startsWith('music/')));
  let fsReady = false, early = [];
  const loading = document.getElementById('loading');
  const bar = loading.querySelector('span');
  const firstBytes = ['velmora.js', 'velmora.wasm', ...FIRST].reduce((n, f) => n + (files[f] || 0), 0);
  let received = 0;
  function progress(n) {
    received += n;
    if (firstBytes) bar.style.width = Math.min(100, 100 * received / firstBytes).toFixed(1) + '%';
  }
  const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
  // A file's bytes, counted into the progress bar when counted; three tries.
  async function fetchBytes(name, counted) {
    for (let attempt = 1; ; attempt++) {
      let got = 0;
      try {
        const r = await fetch(name);
        if (!r.ok) throw new Error(`${name}: ${r.status} ${r.statusText}`);
        if (!counted) return new Uint8Array(await r.arrayBuffer());   // one buffer, no pieces to join
        const parts = [];
        const reader = r.body.getReader();
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          parts.push(value);
          got += value.length;
          progress(value.length);
        }
        const out = new Uint8Array(got);
        let at = 0;
        for (const p of parts) { out.set(p, at); at += p.length; }
        return out;
      } catch (e) {
        if (counted) progress(-got);
        if (attempt === 3) throw e;
        await pause(500 * attempt);
      }
    }
  }
  // Into the game's data folder; a file that could not be fetched counts
  // as missing (the game goes on without it, as with broken data).
  function putData(name, bytes) {
    if (!fsReady) { early.push([name, bytes]); return; }
    if (bytes) {
      const path = gameRoot + name;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes, {canOwn: true});   // the fetched bytes themselves, not a copy
    }
    pending.delete(name);
  }
  function fetchData(name) {
    return fetchBytes(name, FIRST.includes(name)).then((b) => putData(name, b), (e) => {
      console.log(`Velmora: ${e.message}`);
      putData(name, null);
    });
  }
  // The pictures first (the match needs them), then the smallest first (the
  // deal's and the cards' sounds before the long win and lose), two at a time.
  function fetchTheRest() {
    const rest = [...pending].filter((f) => !FIRST.includes(f))
      .sort((a, b) => (b.endsWith('.png') - a.endsWith('.png')) || (files[a] - files[b]));
    const next = () => rest.length ? fetchData(rest.shift()).then(next) : null;
    return Promise.all([next(), next()]).then(() => { document.body.dataset.data = 'all'; });
  }

  // ---- the service worker: the site kept for play without a network ----
  const workers = 'serviceWorker' in navigator && !query.has('noworker') ? navigator.serviceWorker : null;
  // A new version found while the last game ran is taken up at this start,
  // before anything of the game is loaded: all of it, or none.
  function newVersionFirst() {
    if (!workers) return Promise.resolve(false);
    return workers.getRegistration().then((reg) => {
      if (!reg || !reg.waiting || !workers.controller) return false;
      return new Promise((done) => {
        workers.addEventListener('controllerchange', () => { location.reload(); done(true); });
        reg.waiting.postMessage('take over');
        setTimeout(() => done(false), 3000);
      });
    }).catch(() => false);
  }
  // Registered (or checked for a new version) once the page's own fetches
  // are done, so that on a slow link the worker's copy waits for them.
  function keepSite() {
    if (workers) workers.register('sw.js').catch((e) => console.log(`Velmora: no service worker (${e.message})`));
  }

  // ---- start --------------------------------------------------------------
  let started = false;
  function start(release) {
    started = true;
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    loading.hidden = false;
    let gotFirst;
    const first = new Promise((ok) => { gotFirst = ok; });
    window.Module = {
      velmoraPage: page,
      canvas,
      // ?trace: the game's trace, as --trace writes it, in /tmp (for tests).
      arguments: query.has('trace') ? ['--trace', '/tmp/trace.jsonl'] : [],
      preRun: [() => {
        FS.mkdir('/save');
        FS.mkdir('/idb');
        FS.mkdirTree('/game/bin');
        FS.mkdirTree(gameRoot + 'data');
        FS.mount(IDBFS, {}, '/idb');
        fsReady = true;
        for (const [name, bytes] of early) putData(name, bytes);
        early = [];
        Module.addRunDependency('records');
        FS.syncfs(true, () => {
          restoreRecords();
          Module.removeRunDependency('records');
        });
        Module.addRunDependency('title');
        first.then(() => Module.removeRunDependency('title'));
      }],
      onExit() {
        Module.ended = true;
        quietWhenAway();
        releaseLock = null;
        keepRecords(release);
        show('The game has ended.', 'Play again');
        document.body.dataset.frames = 'ended';
      },
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
    };
    const failed = (e) => {
      loading.hidden = true;
      show(`Velmora could not be loaded (${e.message}).`, 'Try again');
    };
    Promise.all(FIRST.filter((f) => f in files).map(fetchData)).then(() => {
      gotFirst();
      return fetchTheRest();
    }).then(keepSite);
    Promise.all([fetchBytes('velmora.wasm', true), fetchBytes('velmora.js', true)]).then(([wasm, code]) => {
      Module.wasmBinary = wasm.buffer;
      const s = document.createElement('script');
      s.text = new TextDecoder().decode(code);
      document.body.appendChild(s);
    }).catch(failed);
  }

  // ---- one tab at a time, and "Play here" ----------------------------------
  // The tab that holds the lock "velmora" plays.  Another offers "Play here":
  // it queues a request for the lock and tells the tabs so; the playing tab
  // then saves the records, stops for good ("playing in another tab") and
  // lets the lock go, and the queued request starts the game here, with
  // those records.  A tab closed meanwhile lets the lock go by itself.  Of
  // two tabs asking, the later one wins: the earlier one withdraws.
  const channel = window.BroadcastChannel ? new BroadcastChannel('velmora') : null;
  let releaseLock = null, asking = null;
  function offerPlayHere() {
    show('Velmora is open in another tab.', 'Play here', takeOver);
    document.body.dataset.frames = 'elsewhere';
  }
  function takeOver() {
    show('Taking the game over from the other tab\u2026');
    document.body.dataset.frames = 'taking over';
    asking = new AbortController();
    navigator.locks.request('velmora', {signal: asking.signal}, (lock) => {
      asking = null;
      notice.hidden = true;
      return new Promise((release) => begin(release));
    }).catch(() => {});
    if (channel) channel.postMessage('take over');
  }
  function cede() {
    // The records as the game holds them, once, and never again.
    if (window.Module && Module.calledRun && !Module.ended && Module._velmora_page_hidden) Module._velmora_page_hidden();
    const release = releaseLock;
    releaseLock = null;
    const done = () => { if (release) release(); };
    if (started) keepRecords(done); else done();
    ceded = true;
    quietWhenAway();
    show('Velmora is playing in another tab now.', 'Play here', () => {
      sessionStorage.setItem('velmora.takeOver', '1');
      location.reload();
    });
    document.body.dataset.frames = 'ceded';
  }
  if (channel) channel.onmessage = (e) => {
    if (e.data !== 'take over') return;
    if (asking) { asking.abort(); asking = null; offerPlayHere(); } else if (releaseLock && !ceded) cede();
  };
  function begin(release) {
    releaseLock = release;
    // Handed over before it began (another tab asked meanwhile): it never starts.
    newVersionFirst().then((reloading) => { if (!reloading && !ceded) start(release); });
  }

  // The very first start shows the game's rules page once, before the
  // title (the game asks page.firstStart).
  if (!settings.rulesSeen) {
    settings.rulesSeen = true;
    keepSettings();
  }

  if (navigator.locks) {
    const again = sessionStorage.getItem('velmora.takeOver');
    sessionStorage.removeItem('velmora.takeOver');
    navigator.locks.request('velmora', {ifAvailable: true}, (lock) => {
      if (!lock) {
        if (again) takeOver(); else offerPlayHere();
        return null;
      }
      return new Promise((release) => begin(release));
    });
  } else {
    begin(() => {});
  }
})();
