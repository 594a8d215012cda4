// The page around the game: the command line from the address's query, the loading bar, the
// persistent data folder, sound after the first touch, and the game's log in the console.
//
//   index.html?scene=level1&autoplay=1&seed=3&language=German
//
// gives the game `--scene level1 --autoplay --seed 3 --language German`: each parameter is the
// option of the same name; for an option that is a switch (FLAGS), a value of 1, true or none is
// the switch alone; any other value follows its option (`seed=1` is `--seed 1`, and
// `autoplay=lose` is `--autoplay=lose`, as that option takes its value joined). The page
// adds `--data /data` (kept in IndexedDB) and the screen's size and orientation in its own
// pixels, unless the query gives them.
'use strict';

var fpsShell = (function () {
  var DATA = '/data';
  var JOINED = {autoplay: true};  // options whose value is written --name=value
  // The game's options that take no value (game --help).
  var FLAGS = {autoplay: true, headless: true, offline: true, 'no-java': true, quiet: true, 'fixed-step': true,
               'interstitial-fails': true, 'refuse-listener-argument': true, watch: true};

  function commandLine(search) {
    var args = [], given = {};
    new URLSearchParams(search).forEach(function (value, name) {
      if (!/^[a-z][a-z0-9-]*$/.test(name)) {
        console.warn('page: ignoring the query parameter "' + name + '" (not an option name)');
        return;
      }
      given[name] = true;
      if (value === '' || (FLAGS[name] && (value === '1' || value === 'true'))) args.push('--' + name);
      else if (JOINED[name]) args.push('--' + name + '=' + value);
      else args.push('--' + name, value);
    });
    if (!given.data) args.push('--data', DATA);
    if (!given.screen) {
      var ratio = window.devicePixelRatio || 1;
      var w = Math.round(window.innerWidth * ratio), h = Math.round(window.innerHeight * ratio);
      args.push('--screen', w + 'x' + h);
      if (!given.orientation) args.push('--orientation', w >= h ? 'LandscapeLeft' : 'Portrait');
    }
    return args;
  }

  var statusText = document.getElementById('status');
  var fill = document.getElementById('fill');
  var loading = document.getElementById('loading');
  function setStatus(text) {
    if (!text) {
      loading.style.display = 'none';
      return;
    }
    // emscripten reports downloads as "Downloading data... (got/total)".
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
    if (m) fill.style.width = Math.min(100, 100 * Number(m[1]) / Number(m[2])) + '%';
    statusText.textContent = text.replace(/\(\d.*\)/, '').trim() || 'Loading...';
  }
  function fail(text) {
    loading.style.display = 'block';
    loading.className = 'failed';
    statusText.textContent = text;
    console.error('page: ' + text);
  }

  // The data folder lives in IndexedDB: read back before the game starts, written after each
  // flush of the preferences (the game asks) and when the page is hidden. Writes do not overlap.
  var syncing = false, again = false;
  function syncStorage() {
    if (typeof FS === 'undefined' || !Module.dataMounted) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error('page: cannot save the data folder: ' + error);
      if (again) {
        again = false;
        syncStorage();
      }
    });
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') syncStorage();
  });
  window.addEventListener('pagehide', syncStorage);

  // Browsers start sound only after the page is touched: the first touch, click or key resumes it.
  function resumeAudio() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, {capture: true, passive: true});
  });

  var canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    fail('The graphics context was lost; reload the page.');
  });

  var args = commandLine(window.location.search);
  console.log('page: game ' + args.join(' '));
  var started = performance.now();
  window.Module = {
    arguments: args,
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    setStatus: setStatus,
    preRun: [function () {
      FS.mkdir(DATA);
      FS.mount(IDBFS, {}, DATA);
      addRunDependency('data folder');
      FS.syncfs(true, function (error) {
        if (error) console.error('page: cannot read the data folder back: ' + error);
        Module.dataMounted = true;
        removeRunDependency('data folder');
      });
    }],
    onRuntimeInitialized: function () {
      setStatus('');
      console.log('page: started in ' + Math.round(performance.now() - started) + ' ms');
    },
    onAbort: function (what) { fail('The game stopped: ' + what); },
    // The game logs its own end ("game: exit status N"); what reaches here unasked is a failure.
    quit: function (status, thrown) {
      if (thrown && thrown !== 'unwind' && thrown.name !== 'ExitStatus') {
        console.error('page: the game failed: ' + (thrown.stack ? thrown.stack : thrown));
        fail('The game stopped: ' + thrown);
      }
    }
  };
  return {syncStorage: syncStorage, commandLine: commandLine};
})();
