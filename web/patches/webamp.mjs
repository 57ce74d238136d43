// Our changes to webamp 2.3.1, made on its butterchurn bundle as it is
// bundled (build.mjs). The bundle is one minified line of 2 MB, so each change
// is an exact text and its replacement: a text found other than exactly once
// stops the build instead of shipping a player without the change. The
// playlist rules themselves live in src/playlist.js (`webamp_hook`), which the
// patched code reaches through one import, so that the player, the audio
// engine's can-advance test and the automatic selection share them.

export const BUNDLE = 'webamp.butterchurn-bundle.min.mjs';
export const HOOK = '__velHook';

export const CHANGES = [
  {
    why: 'the playlist reducer runs through our rules: the playing song stays current when it is taken out, '
      + 'its place is kept (afterGone, gonePos), highlighted songs that stay keep their highlight, '
      + 'and clearing keeps the playing song unless the action says `clear`',
    find: 'playlist:(e=yf,t)=>{switch(t.type){case"CLICKED_TRACK":',
    put: `playlist:(e=yf,t)=>${HOOK}.playlist(e,t,(e,t)=>{switch(t.type){case"CLICKED_TRACK":`,
  },
  {
    why: 'closes the wrapped playlist reducer',
    find: 'default:return e}},media:(e=zf,t)=>',
    put: 'default:return e}}),media:(e=zf,t)=>',
  },
  {
    why: 'next and previous continue from the place of a song that left the list',
    find: 'const a=((e,t=1)=>{const{playlist:{trackOrder:n},media:{repeat:a,shuffle:r}}=e;if(r)return(e=>{const{'
      + 'playlist:{trackOrder:t,currentTrack:n}}=e;if(0===t.length)return null;let a;do{a=t[Math.floor(t.length*'
      + 'Math.random())]}while(a===n&&t.length>1);return a})(e);const s=ax(e);if(0===s)return null;const i=dx(e);'
      + 'let o=i+t;return a?(o%=s,o<0&&(o+=s),n[o]):i===s-1&&t>0||0===i&&t<0?null:(o=$b(o,0,s-1),n[o])})(n(),e);',
    put: `const a=${HOOK}.next_track_id(n(),e);`,
  },
  {
    why: '"Remove all" and "New list" keep the playing song playing',
    find: 'function Lw(){return e=>{e({type:"STOP"}),e({type:"REMOVE_ALL_TRACKS"})}}',
    put: 'function Lw(){return e=>{e({type:"REMOVE_ALL_TRACKS"})}}',
  },
  {
    why: 'the marquee names the product when it has nothing else to show',
    find: 'const t="Winamp 2.91";',
    put: 'const t="VELMO";',
  },
  {
    why: 'the heading of the playlist\'s HTML export',
    find: 'children:"WINAMP"',
    put: 'children:"VELMO"',
  },
  {
    why: 'the page title of the playlist\'s HTML export',
    find: '<title>Winamp Generated PlayList</title>',
    put: '<title>VELMO Playlist</title>',
  },
  {
    why: 'the file name of the playlist\'s HTML export',
    find: '"Winamp Playlist.html"',
    put: '"VELMO Playlist.html"',
  },
  {
    why: 'each row cell carries its song\'s id, so page code can find a row\'s song',
    find: 'return va.jsx("div",{className:Iq("track-cell",{selected:o,current:l}),style:p,',
    put: 'return va.jsx("div",{className:Iq("track-cell",{selected:o,current:l}),"data-tid":a,style:p,',
  },
];

function count(text, part) {
  let n = 0;
  for (let at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) n++;
  return n;
}

// The patched bundle, importing the hook object from `hook_module` (an
// absolute path). Throws when a change's text is not found exactly once.
export function patch_webamp(text, hook_module, changes = CHANGES) {
  let out = text;
  for (const change of changes) {
    const n = count(out, change.find);
    if (n !== 1) {
      throw new Error(`webamp patch (${change.why}): its text is found ${n} times in ${BUNDLE}, not once`);
    }
    out = out.replace(change.find, () => change.put);
  }
  return `import { webamp_hook as ${HOOK} } from ${JSON.stringify(hook_module)};\n${out}`;
}
