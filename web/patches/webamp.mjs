// Our changes to webamp 2.3.1, made on its bundle without the visuals code
// (that loads later, visuals-code.js) as it is bundled (build.mjs). The bundle
// is one minified line, so each change is an exact text and its replacement:
// a text found other than exactly once stops the build instead of shipping a
// player without the change. The playlist rules themselves live in
// src/playlist.js and the kept skin parse in src/skin-cache.js, which the
// patched code reaches through one import (src/webamp-hook.js), so that the
// player, the audio engine's can-advance test and the automatic selection
// share the rules.

export const BUNDLE = 'webamp.bundle.min.mjs';
export const HOOK = '__velHook';

export const CHANGES = [
  {
    why: 'the playlist reducer runs through our rules: the playing song stays current when it is taken out, '
      + 'its place is kept (afterGone, gonePos), highlighted songs that stay keep their highlight, '
      + 'and clearing keeps the playing song unless the action says `clear`',
    find: 'playlist:(e=kE,t)=>{switch(t.type){case"CLICKED_TRACK":',
    put: `playlist:(e=kE,t)=>${HOOK}.playlist(e,t,(e,t)=>{switch(t.type){case"CLICKED_TRACK":`,
  },
  {
    why: 'closes the wrapped playlist reducer',
    find: 'default:return e}},media:(e=SE,t)=>',
    put: 'default:return e}}),media:(e=SE,t)=>',
  },
  {
    why: 'next and previous continue from the place of a song that left the list',
    find: 'const a=((e,t=1)=>{const{playlist:{trackOrder:n},media:{repeat:a,shuffle:r}}=e;if(r)return(e=>{const{'
      + 'playlist:{trackOrder:t,currentTrack:n}}=e;if(0===t.length)return null;let a;do{a=t[Math.floor(t.length*'
      + 'Math.random())]}while(a===n&&t.length>1);return a})(e);const i=ay(e);if(0===i)return null;const A=fy(e);'
      + 'let s=A+t;return a?(s%=i,s<0&&(s+=i),n[s]):A===i-1&&t>0||0===A&&t<0?null:(s=eE(s,0,i-1),n[s])})(n(),e);',
    put: `const a=${HOOK}.next_track_id(n(),e);`,
  },
  {
    why: '"Remove all" and "New list" keep the playing song playing',
    find: 'function _v(){return e=>{e({type:"STOP"}),e({type:"REMOVE_ALL_TRACKS"})}}',
    put: 'function _v(){return e=>{e({type:"REMOVE_ALL_TRACKS"})}}',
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
    why: 'a skin file parsed before is not parsed again: the kept parse of the same file comes first',
    find: 'try{const n=await async function(e,t){const n=await t.loadAsync(e),',
    put: `try{const n=await ${HOOK}.parse_skin(e,(e)=>async function(e,t){const n=await t.loadAsync(e),`,
  },
  {
    why: 'closes the wrapped skin parse',
    find: 'genExColors:l}}(e,r);t({type:"SET_SKIN_DATA"',
    put: 'genExColors:l}}(e,r));t({type:"SET_SKIN_DATA"',
  },
  {
    why: 'each row cell carries its song\'s id, so page code can find a row\'s song',
    find: 'return ga.jsx("div",{className:BI("track-cell",{selected:s,current:o}),style:h,',
    put: 'return ga.jsx("div",{className:BI("track-cell",{selected:s,current:o}),"data-tid":a,style:h,',
  },
  {
    why: 'the page keeps the windows inside the stage at the player\'s zoom (keep_in_stage); the player\'s own '
      + 'check after a resize measures them unzoomed and, finding them larger than the page, resets every size and place',
    find: 'function cv(e,t){return n=>{n({type:"BROWSER_WINDOW_SIZE_CHANGED",...e}),n(function(e){',
    put: 'function cv(e,t){return n=>{n({type:"BROWSER_WINDOW_SIZE_CHANGED",...e}),false&&n(function(e){',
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
