// velmora-page.js -- the page around the game: the canvas scaled to the
// window, mouse, wheel, touch and keys, the sound output, the records in
// IndexedDB, one tab at a time, and the screen after the game has ended.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', {alpha: false});
  const image = ctx.createImageData(640, 480);
  const notice = document.getElementById('notice');
  const settingsKey = 'velmora.page';
  let settings = {};
  try { settings = JSON.parse(localStorage.getItem(settingsKey) || '{}'); } catch (e) { settings = {}; }
  const keepSettings = () => { try { localStorage.setItem(settingsKey, JSON.stringify(settings)); } catch (e) {} };

  // ---- the picture: letterboxed, whole scales crisp, HiDPI aware --------
  let exposed = true;
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const w = window.innerWidth * dpr, h = window.innerHeight * dpr;
    let s = Math.min(w / 640, h / 480);
    if (s > 1 && Math.abs(s - Math.round(s)) < 0.01) s = Math.round(s);
    canvas.style.width = (640 * s / dpr) + 'px';
    canvas.style.height = (480 * s / dpr) + 'px';
    // A whole number of device pixels a game pixel: nearest, else smooth.
    canvas.style.imageRendering = Number.isInteger(s) ? 'pixelated' : 'auto';
    exposed = true;
  }
  window.addEventListener('resize', layout);
  layout();

  // ---- input --------------------------------------------------------------
  const mouse = {x: 0, y: 0, buttons: 0, wheel: 0};
  const keys = [];
  function place(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    mouse.x = Math.floor((clientX - r.left) * 640 / r.width);
    mouse.y = Math.floor((clientY - r.top) * 480 / r.height);
  }
  canvas.addEventListener('mousemove', (e) => place(e.clientX, e.clientY));
  canvas.addEventListener('mousedown', (e) => { place(e.clientX, e.clientY); mouse.buttons = e.buttons & 7; startSound(); });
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
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.keyCode) keys.push(e.keyCode | (e.keyCode === 9 && e.shiftKey ? 0x100 : 0));   // Shift+Tab
    if (e.keyCode === 32 || (e.keyCode >= 33 && e.keyCode <= 40) || e.keyCode === 9) e.preventDefault();
  });

  // Touch: a tap is a left click, a long press a right click, a
  // two-finger swipe a notch of the wheel for every 40 pixels.
  let pressTimer = 0, touchStart = null, swipeY = null, longPressed = false;
  function click(bits) {
    mouse.buttons = bits;
    setTimeout(() => { mouse.buttons = 0; }, 50);   // held for at least a frame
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
    else document.documentElement.requestFullscreen().catch(() => {});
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
      for (const p of pieces.values()) if (p.playing) startPiece(p);
    }).catch(() => { audio = null; });
  }

  // ---- music: each piece rendered at build time as two passes ------------
  // The first pass is the intro, the second (which begins with the first's
  // reverb still ringing, as on the desktop) loops for ever.  The game says
  // which piece plays and how loud; a piece heard before the first gesture
  // begins from its start once sound starts.
  const pieces = new Map();   // handle -> {name, gain, playing, node, source, token}
  const decoded = {};         // name -> Promise of its AudioBuffer (or null)
  let passes = null;          // name -> frames of one pass
  let musicBus = null;        // every piece's gain into this, this into the speakers
  function piece(name) {
    if (!passes) passes = fetch('music/passes.json').then((r) => r.ok ? r.json() : {}).catch(() => ({}));
    if (!decoded[name])
      decoded[name] = Promise.all([fetch('music/' + name + '.ogg').then((r) => {
        if (!r.ok) throw new Error(r.status);
        return r.arrayBuffer();
      }).then((b) => audio.decodeAudioData(b)), passes]).catch(() => [null, {}]);
    return decoded[name];
  }
  function stopPiece(p) {
    p.token = null;
    if (p.source) { try { p.source.stop(); } catch (e) {} p.source.disconnect(); p.source = null; }
  }
  function startPiece(p) {
    stopPiece(p);
    if (!audio || !worklet) return;
    if (!musicBus) {
      musicBus = Module.velmoraPage.musicOut = audio.createGain();
      musicBus.connect(audio.destination);
    }
    if (!p.node) {
      p.node = audio.createGain();
      p.node.gain.value = p.gain;
      p.node.connect(musicBus);
    }
    const token = p.token = {};
    piece(p.name).then(([buffer, pass]) => {
      if (p.token !== token || !buffer) return;
      const frames = pass[p.name] | 0;
      const src = audio.createBufferSource();
      src.buffer = buffer;
      if (frames > 0 && buffer.length >= 2 * frames) {
        src.loop = true;
        src.loopStart = frames / buffer.sampleRate;
        src.loopEnd = 2 * frames / buffer.sampleRate;
      }
      src.connect(p.node);
      src.start();
      p.source = src;
      document.body.dataset.music = p.name;
    });
  }
  function music(what, handle, name, value) {
    let p = pieces.get(handle);
    if (what === 'load') {
      if (p) release(p);
      pieces.set(handle, {name, gain: 1, playing: false, node: null, source: null, token: null});
    } else if (!p) {
      return;
    } else if (what === 'release') {
      release(p);
      pieces.delete(handle);
    } else if (what === 'play') {
      p.playing = true;
      startPiece(p);
    } else if (what === 'volume') {
      p.gain = value;
      if (p.node) {
        // Glides over 256 frames, as the desktop's volume changes.
        const g = p.node.gain, now = audio.currentTime;
        g.cancelScheduledValues(now);
        g.setValueAtTime(g.value, now);
        g.linearRampToValueAtTime(value, now + 256 / 44100);
      }
    }
  }
  function release(p) {
    stopPiece(p);
    if (p.node) p.node.disconnect();
  }

  // ---- the frame clock ----------------------------------------------------
  let nextFrame = 0;
  // ?stop=N holds the game after frame N until window.velmoraStop is
  // cleared (the browser test compares that frame with the desktop's).
  const query = new URLSearchParams(location.search);
  window.velmoraStop = Number(query.get('stop')) || 0;
  const active = () => document.visibilityState === 'visible' && document.hasFocus() &&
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
    try { bytes = FS.readFile('/save/user.dat'); } catch (e) { if (done) done(); return; }
    try { localStorage.setItem(recordsKey, Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')); } catch (e) {}
    FS.writeFile('/idb/user.dat', bytes);
    FS.syncfs(false, (err) => {
      if (!err) Module.savedAt = performance.now();
      if (done) done();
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
    if (Module.calledRun && !Module.ended && Module._velmora_page_hidden) {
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
    pad: () => padButtons(),
    takeExposed: () => { const e = exposed; exposed = false; return e; },
    untilNextFrame(fps) {
      const now = performance.now();
      if (!nextFrame || now - nextFrame > 250) nextFrame = now;   // after a pause: no catching up
      nextFrame += 1000 / fps;
      return Math.max(0, Math.floor(nextFrame - now));
    },
    present(ptr) {
      image.data.set(HEAPU8.subarray(ptr, ptr + 640 * 480 * 4));
      ctx.putImageData(image, 0, 0);
      if (!Module.firstFrameAt) {
        Module.firstFrameAt = performance.now();
        document.body.dataset.frames = 'started';
      }
    },
    audio(ptr, frames) {
      if (!worklet || audio.state !== 'running') return;
      const s = HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * 2);
      const f = new Float32Array(frames * 2);
      for (let i = 0; i < f.length; i++) f[i] = s[i] / 32768;
      worklet.port.postMessage(f, [f.buffer]);
    },
    music,
    error(text) { show(text); },
  };

  function show(text, button) {
    notice.querySelector('p').textContent = text;
    const b = notice.querySelector('button');
    b.hidden = !button;
    if (button) b.textContent = button;
    notice.hidden = false;
  }
  notice.querySelector('button').addEventListener('click', () => location.reload());

  // ---- start: one tab at a time ------------------------------------------
  function start(release) {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    window.Module = {
      velmoraPage: page,
      canvas,
      // ?trace: the game's trace, as --trace writes it, in /tmp (for tests).
      arguments: query.has('trace') ? ['--trace', '/tmp/trace.jsonl'] : [],
      preRun: [() => {
        FS.mkdir('/save');
        FS.mkdir('/idb');
        FS.mount(IDBFS, {}, '/idb');
        Module.addRunDependency('records');
        FS.syncfs(true, () => {
          restoreRecords();
          Module.removeRunDependency('records');
        });
      }],
      onExit() {
        Module.ended = true;
        keepRecords(release);
        show('The game has ended.', 'Play again');
        document.body.dataset.frames = 'ended';
      },
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
    };
    const s = document.createElement('script');
    s.src = 'velmora.js';
    document.body.appendChild(s);
  }

  if (navigator.locks) {
    navigator.locks.request('velmora', {ifAvailable: true}, (lock) => {
      if (!lock) {
        show('Velmora is already open in another tab or window.');
        document.body.dataset.frames = 'elsewhere';
        return null;
      }
      return new Promise((release) => start(release));
    });
  } else {
    start(() => {});
  }
})();
