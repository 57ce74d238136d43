// Runs in the program's main page for the long playback benchmark (injected
// through VELMO_TEST_USER_SCRIPT): counts what the page makes and lets go
// (WebGL programs and textures, object URLs, pictures), plays the saved
// playlist once the page has started, then writes the counts as a
// "[bench] counts ..." line to the diagnostic log every 30 s.
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  window.__vel_test_reach_page = true;
  const log = (text) => window.__vel.invoke('diag_log', { text: `[bench] ${text}` });
  const live = { programs: 0, textures: 0, buffers: 0, framebuffers: 0, object_urls: 0, pictures: 0, contexts: 0 };
  const counted = (proto, make, free, key) => {
    if (!proto) return;
    const made = proto[make];
    const freed = proto[free];
    proto[make] = function (...args) {
      const thing = made.apply(this, args);
      if (thing) live[key]++;
      return thing;
    };
    proto[free] = function (thing, ...rest) {
      if (thing) live[key]--;
      return freed.call(this, thing, ...rest);
    };
  };
  for (const proto of [globalThis.WebGLRenderingContext?.prototype, globalThis.WebGL2RenderingContext?.prototype]) {
    counted(proto, 'createProgram', 'deleteProgram', 'programs');
    counted(proto, 'createTexture', 'deleteTexture', 'textures');
    counted(proto, 'createBuffer', 'deleteBuffer', 'buffers');
    counted(proto, 'createFramebuffer', 'deleteFramebuffer', 'framebuffers');
  }
  counted(URL, 'createObjectURL', 'revokeObjectURL', 'object_urls');
  const get_context = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    if (/webgl/.test(kind) && !this.__counted) {
      this.__counted = true;
      live.contexts++;
    }
    return get_context.call(this, kind, ...rest);
  };
  const NativeImage = globalThis.Image;
  globalThis.Image = function (...args) {
    live.pictures++;
    return new NativeImage(...args);
  };
  globalThis.Image.prototype = NativeImage.prototype;

  addEventListener('load', async () => {
    try {
      const { webamp } = await window.__vel_test_page;
      webamp.play();
      const start = performance.now();
      while (webamp.store.getState().media.status !== 'PLAYING') {
        if (performance.now() - start > 60000) throw new Error('the song did not play within 60 s');
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      log('playing');
      const report = () => log(`counts ${Object.entries(live).map(([k, v]) => `${k}=${v}`).join(' ')} nodes=${document.getElementsByTagName('*').length}`);
      report();
      setInterval(report, 30000);
    } catch (e) {
      log(`failed: ${e}`);
    }
  });
})();
