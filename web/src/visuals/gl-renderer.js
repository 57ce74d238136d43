// The name of the GL renderer behind a WebGL context; empty when the context
// does not tell (WebKit answers a stand-in name).
export function gl_renderer_name(gl) {
  try {
    if (typeof gl?.getParameter !== 'function') return '';
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return String((info && gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) || gl.getParameter(gl.RENDERER) || '');
  } catch {
    return '';
  }
}
