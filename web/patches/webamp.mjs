// Our changes to webamp 2.3.1, made on its lazy bundle (the visuals code, the
// zip reader and the tag reader load when first needed: player.js) as it is
// bundled (build.mjs). The bundle
// is one minified line, so each change is an exact text and its replacement:
// a text found other than exactly once stops the build instead of shipping a
// player without the change. The playlist rules themselves live in
// src/playlist/playlist.js and the kept skin parse in src/skins/skin-cache.js, which the
// patched code reaches through one import (src/player/webamp-hook.js), so that the
// player, the audio engine's can-advance test and the automatic selection
// share the rules.

export const BUNDLE = 'webamp.lazy-bundle.min.mjs';
export const HOOK = '__velHook';

export const CHANGES = [
  {
    why: 'the playlist reducer runs through our rules: the playing song stays current when it is taken out, '
      + 'its place is kept (afterGone, gonePos), highlighted songs that stay keep their highlight, '
      + 'and clearing keeps the playing song unless the action says `clear`',
    find: 'playlist:(A=gm,e)=>{switch(e.type){case"CLICKED_TRACK":',
    put: `playlist:(A=gm,e)=>${HOOK}.playlist(A,e,(A,e)=>{switch(e.type){case"CLICKED_TRACK":`,
  },
  {
    why: 'closes the wrapped playlist reducer',
    find: 'default:return A}},media:(A=hm,e)=>',
    put: 'default:return A}}),media:(A=hm,e)=>',
  },
  {
    why: 'the songs reducer changes one song at a time without copying the whole map by spread syntax, '
      + 'which the web view copies slowly for number keys (a playlist of thousands froze the start for seconds)',
    find: 'tracks:(A=Qm,e)=>{switch(e.type){case"ADD_TRACK_FROM_URL":',
    put: `tracks:(A=Qm,e)=>${HOOK}.one_song_change(A,e,(A,e)=>{switch(e.type){case"ADD_TRACK_FROM_URL":`,
  },
  {
    why: 'closes the wrapped songs reducer',
    find: 'channels:null!=i?i:d}};default:return A}},milkdrop:',
    put: 'channels:null!=i?i:d}};default:return A}}),milkdrop:',
  },
  {
    why: 'next and previous continue from the place of a song that left the list',
    find: 'const n=((A,e=1)=>{const{playlist:{trackOrder:t},media:{repeat:n,shuffle:a}}=A;if(a)return(A=>{const{'
      + 'playlist:{trackOrder:e,currentTrack:t}}=A;if(0===e.length)return null;let n;do{n=e[Math.floor(e.length*'
      + 'Math.random())]}while(n===t&&e.length>1);return n})(A);const i=Jm(A);if(0===i)return null;const r=lf(A);'
      + 'let l=r+e;return n?(l%=i,l<0&&(l+=i),t[l]):r===i-1&&e>0||0===r&&e<0?null:(l=Hh(l,0,i-1),t[l])})(t(),A);',
    put: `const n=${HOOK}.next_track_id(t(),A);`,
  },
  {
    why: '"Remove all" and "New list" keep the playing song playing',
    find: 'function Bw(){return A=>{A({type:"STOP"}),A({type:"REMOVE_ALL_TRACKS"})}}',
    put: 'function Bw(){return A=>{A({type:"REMOVE_ALL_TRACKS"})}}',
  },
  {
    why: 'the marquee names the product when it has nothing else to show',
    find: 'const e="Winamp 2.91";',
    put: 'const e="VELMO";',
  },
  {
    why: 'the title of a song taken out of the playlist while it plays has no number: it has no place in the list',
    find: 'Qf=mm(of,Cf,(A,e)=>null==e?null:`${A}. ${e}`)',
    put: 'Qf=mm(of,Cf,(A,e)=>null==e?null:A>0?`${A}. ${e}`:e)',
  },
  {
    why: 'titles in scripts the skin\'s playlist font lacks draw with the page\'s fonts for them (main.css --scripts)',
    find: 'fontFamily:`${o.font}, Arial, sans-serif`',
    put: 'fontFamily:`${o.font}, Arial, var(--scripts), sans-serif`',
  },
  {
    why: 'a letter the skin\'s pixel font has no picture for is marked "vel-glyph", which the page draws in a real '
      + 'font (main.css) instead of leaving the place empty',
    find: 'const Uy=A=>`character-${Iy(A.toString()).toLowerCase().charCodeAt(0)}`',
    put: 'const Uy=A=>{const e=Iy(A.toString()).toLowerCase();return`character-${e.charCodeAt(0)}${e.charAt(0)in rw?"":" vel-glyph"}`}',
  },
  {
    why: 'a song added with its title has no made-up format (44 kHz, 192 kbps, stereo): '
      + 'the page reads every song\'s format from its file (src/player/song-format.js)',
    find: 'sampleRate:44e3,bitrate:192e3,numberOfChannels:2,id:a})',
    put: 'sampleRate:null,bitrate:null,numberOfChannels:null,id:a})',
  },
  {
    why: 'the player\'s own tag reading leaves the format to the page\'s reading, which knows the file\'s size '
      + '(a lossless file\'s rate is its bits over its length)',
    find: 'albumArtUrl:d,numberOfChannels:s,bitrate:u,sampleRate:c,id:e})',
    put: 'albumArtUrl:d,numberOfChannels:null,bitrate:null,sampleRate:null,id:e})',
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
    why: 'a drag from another program is taken with an action its source offers (src/player/drop-effect.js): '
      + 'asking for "link" alone refused the drop of a source that offers only "copy"',
    find: 'function Ok(A){A.stopPropagation(),A.preventDefault(),A.dataTransfer.dropEffect="link",A.dataTransfer.effectAllowed="link"}',
    put: `function Ok(A){A.stopPropagation(),A.preventDefault(),A.dataTransfer.dropEffect=${HOOK}.drop_effect(A.dataTransfer)}`,
  },
  {
    why: 'the playlist\'s HTML export is its text, not a data: address (whose base64 form also failed on any '
      + 'title outside Latin-1)',
    find: '(i),`data:text/html;base64,${window.btoa(r)}`;var i,r})',
    put: '(i),r;var i,r})',
  },
  {
    why: 'the playlist\'s HTML export is saved by the back end as "VELMO Playlist.html" '
      + '(src/playlist/html-export.js): the window refuses the download\'s data: address',
    find: 'function db(){return(A,e)=>{_h(Vf(e()),"Winamp Playlist.html")}}',
    put: `function db(){return(A,e)=>{${HOOK}.save_html_playlist(Vf(e()))}}`,
  },
  {
    why: 'a skin file parsed before is not parsed again: the kept parse of the same file comes first',
    find: 'try{const t=await async function(A,e){const t=await e.loadAsync(A),',
    put: `try{const t=await ${HOOK}.parse_skin(A,(A)=>async function(A,e){const t=await e.loadAsync(A),`,
  },
  {
    why: 'a skin downloaded by its address goes through the kept parse first: the page\'s own skin files need '
      + 'neither the download nor the parse once kept',
    find: 'function tb(A){return async e=>{e({type:"LOADING"});try{const t=await fetch(A);',
    put: `function tb(A){return async e=>{e({type:"LOADING"});try{const t=await ${HOOK}.fetch_skin(A);`,
  },
  {
    why: 'a skin that fails to load is reported to the page (src/skins/skin-failures.js), which shows a notice; '
      + 'the library\'s script dialog stopped every script of the page until it was closed',
    find: 'catch(Yp){e({type:"LOADED"}),alert("Failed to parse skin")}',
    put: `catch(Yp){e({type:"LOADED"}),${HOOK}.skin_failed(Yp)}`,
  },
  {
    why: 'a skin that cannot be downloaded is reported to the page in the same way',
    find: 'catch(Yp){e({type:"LOADED"}),alert(`Failed to download skin from ${A}`)}',
    put: `catch(Yp){e({type:"LOADED"}),${HOOK}.skin_failed(Yp,true)}`,
  },
  {
    why: 'and so is a skin parser that does not load',
    find: 'catch(Yp){return e({type:"LOADED"}),void alert("Failed to load the skin parser.")}',
    put: `catch(Yp){return e({type:"LOADED"}),void ${HOOK}.skin_failed(Yp)}`,
  },
  {
    why: 'closes the wrapped skin parse',
    find: 'genExColors:s}}(A,a);e({type:"SET_SKIN_DATA"',
    put: 'genExColors:s}}(A,a));e({type:"SET_SKIN_DATA"',
  },
  {
    why: 'each row cell carries its song\'s id, so page code can find a row\'s song',
    find: 'return l.jsx("div",{className:kk("track-cell",{selected:o,current:s}),style:p,',
    put: 'return l.jsx("div",{className:kk("track-cell",{selected:o,current:s}),"data-tid":n,style:p,',
  },
  {
    why: 'the page keeps the windows inside the stage at the player\'s zoom (keep_in_stage); the player\'s own '
      + 'check after a resize measures them unzoomed and, finding them larger than the page, resets every size and place',
    find: 'function tw(A,e){return t=>{t({type:"BROWSER_WINDOW_SIZE_CHANGED",...A}),t(function(A){',
    put: 'function tw(A,e){return t=>{t({type:"BROWSER_WINDOW_SIZE_CHANGED",...A}),false&&t(function(A){',
  },
  {
    why: 'the marquee steps only when it moves where it shows: its text is longer than the marquee and clear text '
      + 'does not cover it (marquee_covered); otherwise its timer stops, and with it a store change every 220 ms',
    find: '}({step:n,dragging:r}),l.jsx("div",{id:"marquee"',
    put: `}({step:n,dragging:r||!AS(A)||${HOOK}.marquee_covered()}),l.jsx("div",{id:"marquee"`,
  },
  {
    why: 'the windows stay in one order in the page and are stacked by z-index: the player brought the pressed '
      + 'window to the front by moving it in the page between the pointer-down and the mouse-down, so the '
      + 'browser sent that mouse-down elsewhere and the first click on an unfocused window (ADD, LIST...) was lost',
    find: 'children:i.map(e=>l.jsx("div",{onBlur:r,onMouseDown:A=>{a(e.key,A)},onTouchStart:A=>{a(e.key,A)},'
      + 'style:{position:"absolute",top:0,left:0,transform:',
    put: 'children:i.map((e,z)=>[e,z]).sort(([A],[e])=>A.key<e.key?-1:A.key>e.key?1:0).map(([e,z])=>l.jsx("div",'
      + '{onBlur:r,onMouseDown:A=>{a(e.key,A)},onTouchStart:A=>{a(e.key,A)},'
      + 'style:{position:"absolute",top:0,left:0,zIndex:z,transform:',
  },
  {
    why: 'a skin\'s window shapes (REGION.TXT) are drawn in fractions of the window\'s box (clip_path_units): '
      + 'in the window\'s pixels the web view took clicks by the unzoomed shape, and a zoomed window\'s lower buttons took none',
    find: 'l.jsx("clipPath",{id:e,children:A[e].map((A,e)=>l.jsx("polygon",{points:A},e))},e)',
    put: `l.jsx("clipPath",{id:e,...${HOOK}.clip_path_units(e),children:A[e].map((A,e)=>l.jsx("polygon",{points:A},e))},e)`,
  },
  {
    why: 'the main window\'s analyser draws in its own style (bars, scope or none) while the visuals window is open: '
      + 'the player took the open visuals window for a style of its own, which paints nothing there',
    find: 'const e=mk(qf),t=mk(Zf),n=mk(Bf)',
    put: 'const e=mk(qf),t=mk(A=>km(A.display)),n=mk(Bf)',
  },
  {
    why: 'the main window\'s analyser draws on the page\'s frame clock (analyser_loop): with the other loops\' '
      + 'frames, at the rate the page draws at, and none while the sound is silent',
    find: 'const a=()=>{A.drawImage(m,0,0),w.paintFrame(),e=window.requestAnimationFrame(a)};return n===Dh&&'
      + '(t===Mh?A.clearRect(0,0,g,h):a()),()=>{null!==e&&window.cancelAnimationFrame(e)}',
    put: `const a=()=>{A.drawImage(m,0,0),w.paintFrame()};return n===Dh&&(t===Mh?A.clearRect(0,0,g,h):`
      + `e=${HOOK}.analyser_loop(a)),()=>{null!==e&&e()}`,
  },
  {
    why: 'the visuals window\'s visualizer draws on the page\'s frame clock (visuals_loop), while a song plays '
      + 'and, whatever plays, while the visualizer still owes its canvas a picture: the player drew nothing at all '
      + 'while no song played, so a window shown then stayed black',
    find: 'const f=a&&c;return _.useEffect(()=>{if(!f||null==g)return;let A=null;'
      + 'const e=()=>{g.render(),A=window.requestAnimationFrame(e)};return e(),()=>{null!=A&&window.cancelAnimationFrame(A)}},[g,f])',
    put: `return _.useEffect(()=>{if(!c||null==g)return;const A=${HOOK}.visuals_loop(()=>g.render(),g);return()=>A()},[g,c])`,
  },
  {
    why: 'the player\'s random preset (its cycle, its start, the Space key) is one the visuals take by themselves '
      + '(src/visuals/preset-choice.js): on software drawing one measured quick, never one that drew too slowly here',
    find: 'e(Hb(Math.floor(Math.random()*n.milkdrop.presets.length),A,!0))',
    put: `e(Hb(${HOOK}.random_preset_index(n),A,!0))`,
  },
  {
    why: 'and so is its next preset when it does not choose at random',
    find: 'null!=a&&e(Hb(a+1,A,!0))',
    put: `null!=a&&e(Hb(${HOOK}.next_preset_index(n,a),A,!0))`,
  },
  {
    why: 'the visuals window measures the page once, when it first draws: the measuring, which makes the web view '
      + 'lay the whole page out at once, ran again at every drawing of the window, though only the first answer is used',
    find: 'const[A,e]=_.useState(sm()),t=_.useCallback(()=>{},[]);',
    put: 'const[A,e]=_.useState(sm),t=_.useCallback(()=>{},[]);',
  },
  {
    why: 'the player\'s right-click menus tell the page as they open and close, with the function that closes them '
      + '(src/player/player-context-menus.js): the page closes them on Escape and when a menu of its own opens, '
      + 'as the page keeps some clicks from the player',
    find: 'document.addEventListener("click",r),document.body.addEventListener("contextmenu",i),()=>{'
      + 'document.removeEventListener("click",r),document.body.removeEventListener("contextmenu",i)}',
    put: `document.addEventListener("click",r),document.body.addEventListener("contextmenu",i),${HOOK}.player_menu_opened(i),`
      + `()=>{document.removeEventListener("click",r),document.body.removeEventListener("contextmenu",i),${HOOK}.player_menu_closed(i)}`,
  },
  {
    why: 'and so does the options menu of the main window\'s O button',
    find: 'if(t)return document.addEventListener("click",A),()=>{document.removeEventListener("click",A)};',
    put: `if(t){const c=()=>n(!1);return document.addEventListener("click",A),${HOOK}.player_menu_opened(c),`
      + `()=>{document.removeEventListener("click",A),${HOOK}.player_menu_closed(c)}}`,
  },
  {
    why: 'songs are added in batches, a piece per turn of the page (src/player/song-changes.js): the player added '
      + 'them one by one, each copying the whole playlist, and held the page for minutes over a big music folder',
    find: 'A.forEach((A,a)=>{n(function(A,e=Ih,t=0){return n=>{const a=im++',
    put: `${HOOK}.add_songs(n,A,(A,a)=>function(A,e=Ih,t=0){return n=>{const a=im++`,
  },
  {
    why: 'closes the batched add, which starts at the index the player asked for',
    find: '(A,0===a?e:Ih,t+a))})}}function sb(',
    put: '(A,0===a?e:Ih,t+a),t)}}function sb(',
  },
  {
    why: 'a song\'s length read from its file joins the next batch of such changes',
    find: 't({type:"SET_MEDIA_DURATION",duration:n,id:e})}catch(n){}',
    put: `${HOOK}.song_detail(t,{type:"SET_MEDIA_DURATION",duration:n,id:e})}catch(n){}`,
  },
  {
    why: 'and so do the start of a tag read',
    find: 't({type:"MEDIA_TAG_REQUEST_INITIALIZED",id:e})',
    put: `${HOOK}.song_detail(t,{type:"MEDIA_TAG_REQUEST_INITIALIZED",id:e})`,
  },
  {
    why: 'the tags it read',
    find: 't({type:"SET_MEDIA_TAGS",artist:i||"",title:r||""',
    put: `${HOOK}.song_detail(t,{type:"SET_MEDIA_TAGS",artist:i||"",title:r||""`,
  },
  {
    why: 'and its failure',
    find: 't({type:"MEDIA_TAG_REQUEST_FAILED",id:e})',
    put: `${HOOK}.song_detail(t,{type:"MEDIA_TAG_REQUEST_FAILED",id:e})`,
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
