// What the game's C++ calls on the page (engine/platform/WebPage.cpp). The
// page's object lives in Module.furrowPage (pre.js and page.js fill it).
mergeInto(LibraryManager.library, {
  furrow_page_open_tab: function (url) {
    Module['furrowPage'].openTab(UTF8ToString(url));
  },
  furrow_page_data_changed: function () {
    Module['furrowPage'].dataChanged();
  },
  furrow_page_flush: function () {
    Module['furrowPage'].flush();
  },
  // SDL2's audio, built outside emscripten's ports, calls these two.
  furrow_page_ready__deps: ['$autoResumeAudioContext', '$dynCall'],
  furrow_page_ready: function () {
    Module['furrowPage'].ready();
  },
  furrow_page_uncapped: function () {
    return Module['furrowPage'].uncapped ? 1 : 0;
  },
  furrow_page_closed: function () {
    Module['furrowPage'].closed();
  },
  furrow_page_saving_problem__deps: ['malloc'],
  furrow_page_saving_problem: function () {
    var why = Module['furrowPage'].savingProblem();
    if (!why) return 0;
    var n = lengthBytesUTF8(why) + 1;
    var p = _malloc(n);
    stringToUTF8(why, p, n);
    return p;
  },
  // The viewport as the game last set it. WebGL answers a query of the
  // viewport only after a round trip to the browser's GPU process, which
  // waits there for every command sent before it: the renderer asks once a
  // frame (to put it back after the shadow pass), and the wait would keep
  // the game's next frame from being prepared while this one is drawn.
  glViewport__sig: 'viiii',
  glViewport: function (x, y, w, h) {
    GLctx.viewport(x, y, w, h);
    GL.furrowViewport = { ctx: GLctx, v: [x, y, w, h] };
  },
  glGetIntegerv__sig: 'vii',
  glGetIntegerv__deps: ['$emscriptenWebGLGet'],
  glGetIntegerv: function (name, p) {
    var kept = GL.furrowViewport;
    if (name == 0x0BA2 /* GL_VIEWPORT */ && p && kept && kept.ctx === GLctx) {
      for (var i = 0; i < 4; i++) HEAP32[(p >> 2) + i] = kept.v[i];
      return;
    }
    emscriptenWebGLGet(name, p, 0 /* EM_FUNC_SIG_PARAM_I: integers */);
  },
  // The canvas's pixels per CSS pixel: the screen's ratio, capped so a dense
  // phone screen does not cost three times the pixels (page.js decides).
  emscripten_get_device_pixel_ratio: function () {
    var page = Module['furrowPage'];
    if (page && page.renderScale) return page.renderScale();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});
