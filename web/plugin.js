// The browser's stand-in for the native ad and analytics plug-in: the same classes, static
// methods, answers and callbacks as the desktop's Java stand-in (java/src/com/vo/...,
// com/fpsgame/standin/), reached from the game through its Java bridge (WebPluginBridge.cpp).
//
// Every call is logged to the console as one line, "plugin-call " and the JSON of a line of the
// desktop's plugin-calls.jsonl: {"class", "method", "args": [{"type", "value"}], "result" or
// "thrown", "time" (ms since the plug-in started)}. Adverts live as on the desktop: an
// interstitial starts loading when a listener is first registered and after each show, and after
// the delay reports onInterstitialLoaded (or onInterstitialFailed) to the interstitial listener;
// showing a loaded one sends an impression ad event to the objects listening for interstitials.
'use strict';

var fpsPlugin = (function () {
  var started = Date.now();
  var settings = {record: true, interstitialDelay: 2, interstitial: 'loads', refuseListenerArgument: false};
  var STRING = 'java.lang.String', INT = 'int', BOOLEAN = 'boolean';
  var ACTIVITY = 'com.fpsgame.engine.DesktopActivity';
  var IMPRESSION = '{"bannerType":"interstitial","event":"imp"}';

  // Objects handed to the game, by number (the game passes them back by number).
  var objects = [null, {javaType: ACTIVITY, text: 'DesktopActivity'}];

  function JavaThrown(javaClass, message) {
    this.javaClass = javaClass;
    this.message = message;
  }

  function log(className, method, args, extraName, extra) {
    if (!settings.record) return;
    var entry = {'class': className, method: method, args: args.map(function (a) {
      return {type: a.type, value: a.value === undefined ? null : a.value};
    })};
    if (extraName) entry[extraName] = extra;
    entry.time = Date.now() - started;
    console.log('plugin-call ' + JSON.stringify(entry));
  }

  // --- adverts (Ads.java) ---
  var adListeners = {};  // ad type -> object names, in order
  var interstitialListener = null, loading = false, loaded = false;

  function send(objectName, methodName, text) {
    log('com.fpsgame.engine.GamePlayer', 'sendMessage',
        [{type: STRING, value: objectName}, {type: STRING, value: methodName}, {type: STRING, value: text}]);
    try {
      if (typeof Module === 'undefined' || !Module._fps_plugin_send_message) throw new Error('the game is not running');
      Module.ccall('fps_plugin_send_message', 'number', ['string', 'string', 'string'], [objectName, methodName, text]);
    } catch (e) {
      console.error('stand-in plug-in: cannot send ' + objectName + '.' + methodName + ': ' + e);
    }
  }
  function report(message) {
    if (interstitialListener !== null) send(interstitialListener, message, '');
  }
  function startLoading() {
    if (loading || loaded) return;
    loading = true;
    setTimeout(function () {
      loading = false;
      loaded = settings.interstitial === 'loads';
      var message = loaded ? 'onInterstitialLoaded' : settings.interstitial === 'fails' ? 'onInterstitialFailed' : null;
      if (message) report(message);
    }, settings.interstitialDelay * 1000);
  }
  function setListener(name) {
    interstitialListener = name;
    var ready = loaded;
    startLoading();
    if (ready) setTimeout(function () { report('onInterstitialLoaded'); }, 0);
  }
  function showInterstitial() {
    if (!loaded) return;
    loaded = false;
    var viewers = (adListeners.interstitial || []).slice();
    startLoading();
    viewers.forEach(function (viewer) { send(viewer, 'onAdEvent', IMPRESSION); });
  }

  // --- the classes: "method(signature)" -> function(args) giving {result} or nothing ---
  var EVENT = 'com.vo.events.Event', GENERATOR = 'com.vo.analytics.EventGenerator';
  var LIFECYCLE = 'com.vo.analytics.LifecycleListener';
  function text(a) { return a.value; }
  // A method that only records its call.
  function recorded(className, method) {
    return function (args) { log(className, method, args); };
  }
  function answered(className, method, answer) {
    return function (args) {
      var result = answer(args);
      log(className, method, args, 'result', result);
      return {result: result};
    };
  }
  var classes = {};
  classes[EVENT] = {
    'addAdListener(Ljava/lang/String;Ljava/lang/String;)Z': answered(EVENT, 'addAdListener', function (args) {
      var name = text(args[0]), type = text(args[1]);
      if (name === null || !(type === 'banner' || type === 'interstitial')) return false;
      var list = adListeners[type] = adListeners[type] || [];
      if (list.indexOf(name) >= 0) return false;
      list.push(name);
      return true;
    }),
    'removeAdListener(Ljava/lang/String;Ljava/lang/String;)Z': answered(EVENT, 'removeAdListener', function (args) {
      var list = adListeners[text(args[1])] || [], at = list.indexOf(text(args[0]));
      if (at < 0) return false;
      list.splice(at, 1);
      return true;
    }),
    'setInterstitialListener(Ljava/lang/String;)Z': function (args) {
      if (settings.refuseListenerArgument) {
        var message = 'this plug-in takes setInterstitialListener without argument';
        log(EVENT, 'setInterstitialListener', args, 'thrown', 'java.lang.IllegalStateException: ' + message);
        throw new JavaThrown('java.lang.IllegalStateException', message);
      }
      var accepted = text(args[0]) !== null;
      if (accepted) setListener(text(args[0]));
      log(EVENT, 'setInterstitialListener', args, 'result', accepted);
      return {result: accepted};
    },
    'setInterstitialListener()Z': answered(EVENT, 'setInterstitialListener', function () { setListener('VoEvents'); return true; }),
    'oldSetInterstitialListener()Z': answered(EVENT, 'oldSetInterstitialListener', function () { setListener('VoEvents'); return true; }),
    'removeInterstitialListener()V': function (args) { interstitialListener = null; log(EVENT, 'removeInterstitialListener', args); },
    'isInterstitialLoaded()Z': answered(EVENT, 'isInterstitialLoaded', function () { return loaded; }),
    'showInterstitial()V': function (args) { log(EVENT, 'showInterstitial', args); showInterstitial(); },
    'showInterstitialOnExit()V': function (args) { log(EVENT, 'showInterstitialOnExit', args); showInterstitial(); },
    'showMandatoryInterstitial()V': function (args) { log(EVENT, 'showMandatoryInterstitial', args); showInterstitial(); },
    'newSceneEvent()V': recorded(EVENT, 'newSceneEvent'),
    'pauseSceneEvent()V': recorded(EVENT, 'pauseSceneEvent'),
    'resumeSceneEvent()V': recorded(EVENT, 'resumeSceneEvent'),
    'applicationInactiveEvent()V': recorded(EVENT, 'applicationInactiveEvent'),
    'setUserInfo(Ljava/lang/String;)V': recorded(EVENT, 'setUserInfo')
  };
  var S = 'Ljava/lang/String;';
  classes[GENERATOR] = {};
  [['generateStartSceneEvent', '(I' + S + ')V'], ['generateButtonClickEvent', '(' + S + ')V'],
   ['generateLootAppendEvent', '(' + S + 'I)V'], ['generateLootConsumeEvent', '(' + S + S + 'I)V'],
   ['generateStartLevelEvent', '(' + S + S + ')V'], ['generateWinLevelEvent', '(' + S + S + ')V'],
   ['generateLevelLoseEvent', '(' + S + S + ')V'], ['generateGameOverEvent', '(' + S + ')V'],
   ['generateInAppShopButtonClickEvent', '()V'], ['generateInAppItemButtonClickEvent', '(' + S + S + ')V'],
   ['generateInAppPurchaseCompletedEvent', '(' + S + ')V'], ['generateInAppPurchaseFailedEvent', '(' + S + ')V'],
   ['generateInAppPurchaseCanceledEvent', '(' + S + ')V'], ['generateInAppPurchaseRefundedEvent', '(' + S + ')V'],
   ['generateInAppPurchaseRestoredEvent', '(Z)V'], ['generateCustomEvent', '(' + S + ')V']
  ].forEach(function (m) { classes[GENERATOR][m[0] + m[1]] = recorded(GENERATOR, m[0]); });
  classes[LIFECYCLE] = {
    'onApplicationStart(Lcom/fpsgame/engine/DesktopActivity;)V': recorded(LIFECYCLE, 'onApplicationStart'),
    'onApplicationStop()V': recorded(LIFECYCLE, 'onApplicationStop')
  };
  classes['com.fpsgame.engine.GamePlayer'] = {};
  classes[ACTIVITY] = {};
  var fields = {'com.fpsgame.engine.GamePlayer': {currentActivity: {type: ACTIVITY, object: 1}}};

  function request(line) {
    var r = JSON.parse(line);
    if (r.op === 'configure') {
      settings.record = r.record;
      settings.interstitialDelay = r.interstitialDelay >= 0 ? r.interstitialDelay : 2;
      settings.interstitial = r.interstitial;
      settings.refuseListenerArgument = r.refuseListenerArgument;
      return 'ok';
    }
    var cls = classes[r['class']];
    if (!cls) return 'noclass';
    if (r.op === 'class') return 'ok';
    if (r.op === 'field') {
      var field = (fields[r['class']] || {})[r.field];
      if (!field || field.type !== r.type) return 'nomember';
      if (field.object === null) return 'object:null';
      return 'object:' + field.object + ':' + objects[field.object].text;
    }
    var method = cls[r.method + r.signature];
    if (!method) return 'nomember';
    // Objects are recorded as their declared type and their text, as Arg.object does.
    var args = r.args.map(function (a) {
      if ('object' in a) return {type: a.type, value: a.object === null ? null : objects[a.object].text};
      return a;
    });
    try {
      var answer = method(args);
      return answer && 'result' in answer ? 'ok:' + answer.result : 'ok';
    } catch (e) {
      if (e instanceof JavaThrown) return 'thrown:' + e.javaClass + '\n' + e.message;
      return 'thrown:java.lang.RuntimeException\n' + e;
    }
  }

  return {request: request};
})();
