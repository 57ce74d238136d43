// The one-tile stand-in preset's code, shared by the probes that draw it:
// minutes of work for the software renderer in the 32 x 32 pixels at the
// corner of its picture, nothing elsewhere. The renderer cuts any one loop at
// 65535 turns, so the cost is a single loop of 60000 turns, each of 1000
// texture reads that depend on the one before (compiling them alone takes the
// renderer seconds). It lies in the warp pass, the frame's first: the blur
// passes the picture pass asks for queue behind it, as in a real heavy
// preset. Its shader text holds `probeTileMark`.
const probeTileMark = 'tile_stand_in';
const probeTileRead = (k) => `      ${probeTileMark} += texture(sampler_main, fract(uv + ${probeTileMark}.xy * 0.001 + float(i) * ${(k * 0.00037).toFixed(5)})).xyz;`;
const probeTileStandIn = {
  warp: ` shader_body {
  ret = texture(sampler_main, uv).xyz;
  if (gl_FragCoord.x < 32.0 && gl_FragCoord.y < 32.0) {
    vec3 ${probeTileMark} = vec3(0.0);
    for (int i = 0; i < 60000; i++) {
${Array.from({ length: 1000 }, (_, k) => probeTileRead(k + 1)).join('\n')}
    }
    ret = fract(${probeTileMark});
  }
 }`,
  comp: ' shader_body { ret = texture(sampler_main, uv).xyz * 0.7 + GetBlur3(uv) * 0.3; }',
};
