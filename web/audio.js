// The AudioOut port's JavaScript half (an Emscripten --js-library), called from web/audio.cpp.
// Implements: one Web Audio context (AudioContext, or the prefixed webkitAudioContext), its
// nodes by integer handle (0: none, 1: the destination), gain, oscillator, band-pass and
// buffer-player nodes, value automation, scheduled start and stop, the audio-session type.
// Not implemented: other node kinds, reading audio back, closing the context.
// Never throws into the game: a call the browser refuses (a bad time, a released handle,
// a context that failed) is skipped; sound is decoration and silence is always acceptable.

var zlAudioLibrary = {
  $zlAudio: {
    ctx: null,
    nodes: [null, null],  // handle -> AudioNode; 1 is the destination once a context exists
    freeHandles: [],
    waves: ['sine', 'square', 'sawtooth', 'triangle'],
    add: function(node) {
      var h = zlAudio.freeHandles.length ? zlAudio.freeHandles.pop() : zlAudio.nodes.length;
      zlAudio.nodes[h] = node;
      return h;
    },
    // A node's automatable value: 0 its gain, 1 its frequency.
    param: function(h, which) {
      var node = zlAudio.nodes[h];
      return which === 0 ? node.gain : node.frequency;
    },
    guard: function(work, fallback) {
      try {
        return zlAudio.ctx ? work(zlAudio.ctx) : fallback;
      } catch (e) {
        return fallback;
      }
    },
  },

  // Where the platform has an audio session (some mobile browsers), the game's sound is
  // playback: it plays with the ring switch on silent, like a music player.
  zl_audio_session_playback: function() {
    try {
      if (navigator.audioSession) navigator.audioSession.type = 'playback';
    } catch (e) {}
  },

  zl_audio_open: function() {
    if (zlAudio.ctx) return 1;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      zlAudio.ctx = new Context();
    } catch (e) {
      return 0;
    }
    zlAudio.nodes[1] = zlAudio.ctx.destination;
    return 1;
  },

  zl_audio_time: function() {
    return zlAudio.guard(function(ctx) { return ctx.currentTime; }, 0);
  },

  zl_audio_rate: function() {
    return zlAudio.guard(function(ctx) { return ctx.sampleRate; }, 0);
  },

  // Not running and not closed: suspended by the page's policy, or interrupted by the system.
  zl_audio_suspended: function() {
    return zlAudio.guard(function(ctx) {
      return ctx.state === 'suspended' || ctx.state === 'interrupted' ? 1 : 0;
    }, 0);
  },

  zl_audio_resume: function() {
    zlAudio.guard(function(ctx) {
      var resumed = ctx.resume();
      if (resumed && resumed.catch) resumed.catch(function() {});
    });
  },

  zl_audio_gain: function(value) {
    return zlAudio.guard(function(ctx) {
      var node = ctx.createGain();
      node.gain.value = value;
      return zlAudio.add(node);
    }, 0);
  },

  zl_audio_oscillator: function(wave) {
    return zlAudio.guard(function(ctx) {
      var node = ctx.createOscillator();
      node.type = zlAudio.waves[wave] || 'sine';
      return zlAudio.add(node);
    }, 0);
  },

  zl_audio_bandpass: function(frequency, q) {
    return zlAudio.guard(function(ctx) {
      var node = ctx.createBiquadFilter();
      node.type = 'bandpass';
      node.frequency.value = frequency;
      node.Q.value = q;
      return zlAudio.add(node);
    }, 0);
  },

  // samples: the address of `length` floats in the module's memory, copied into a new buffer.
  zl_audio_buffer_source: function(samples, length) {
    return zlAudio.guard(function(ctx) {
      var buffer = ctx.createBuffer(1, length, ctx.sampleRate);
      buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + length));
      var node = ctx.createBufferSource();
      node.buffer = buffer;
      return zlAudio.add(node);
    }, 0);
  },

  zl_audio_connect: function(from, to) {
    zlAudio.guard(function() { zlAudio.nodes[from].connect(zlAudio.nodes[to]); });
  },

  // Forgets the handle; the audio graph keeps a scheduled voice alive until it has played.
  zl_audio_release: function(h) {
    if (h > 1 && zlAudio.nodes[h]) {
      zlAudio.nodes[h] = null;
      zlAudio.freeHandles.push(h);
    }
  },

  // A bus's level: set as the gain's value, which holds from now on (no automation on buses).
  zl_audio_set_gain: function(h, value) {
    zlAudio.guard(function() { zlAudio.nodes[h].gain.value = value; });
  },

  zl_audio_set_value: function(h, which, value, time) {
    zlAudio.guard(function() { zlAudio.param(h, which).setValueAtTime(value, time); });
  },

  zl_audio_ramp: function(h, which, value, time) {
    zlAudio.guard(function() { zlAudio.param(h, which).exponentialRampToValueAtTime(value, time); });
  },

  // Start and stop times already past mean at once, as the engine's late music steps expect.
  zl_audio_start: function(h, time) {
    zlAudio.guard(function() { zlAudio.nodes[h].start(Math.max(0, time)); });
  },

  zl_audio_stop: function(h, time) {
    zlAudio.guard(function() { zlAudio.nodes[h].stop(Math.max(0, time)); });
  },
};

Object.keys(zlAudioLibrary).forEach(function(name) {
  if (name.charAt(0) !== '$') zlAudioLibrary[name + '__deps'] = ['$zlAudio'];
});
mergeInto(LibraryManager.library, zlAudioLibrary);
