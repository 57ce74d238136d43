#!/usr/bin/env bash
# The library listing through the program. A DJ library.db made by SQL lists
# one song and names an otf folder holding one untagged song it does not list;
# an own music folder is added to library.db after a first start and scanned
# at the next. A page then asks `library` with "own", "Both", "dv" and "both",
# and `dv_library`, and gets each answer's text byte for byte as expected.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
own_db="$DATA_HOME/com.velmo.player/library.db"
dj_db="$DATA_HOME/com.dravik.dj/library.db"
music="$DATA_HOME/dj music"
own="$DATA_HOME/own music"
mkdir -p "$DATA_HOME/com.dravik.dj" "$music/otf" "$own"
: >"$music/Known.mp3"
: >"$music/otf/Artist A - Song B.mp3"
touch -d '2020-01-02 03:04:05 UTC' "$music/otf/Artist A - Song B.mp3"
"$make_audio" "$own/Own Song.mp3" 1 "title=Own Title" "artist=Own Band"
make_dj_library "$dj_db" "$music" "$music/otf" <<SQL
INSERT INTO tracks VALUES ('$music/Known.mp3', 'Known "Song"', ' DJ Artist ', 'Album', 'House', 128, '8A', 215.25,
  1700000000, 1, 'Crate', 'Known.mp3', 2001);
INSERT INTO tracks VALUES ('$music/Gone.mp3', 'Gone', '', '', '', 0, '', 0, 0, 0, '', 'Gone.mp3', NULL);
SQL

# A probe that waits for the own scan to end, then runs `$probe_body`.
probe() {
  use_probe "$@" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLogAs('main');
  // The answer's own text, unparsed: the envelope is {"ok":ANSWER}.
  const raw = async (cmd, args) => {
    const reply = await window.webkit.messageHandlers.vel.postMessage([cmd, JSON.stringify(args), false]);
    return reply.startsWith('{"ok":') ? reply.slice(6, -1) : `rejected ${reply}`;
  };
  const run = async () => {
    for (;;) {
      const state = await vel.invoke('own_state', {});
      if (!state.running && state.last) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await log('scan ended');
    if (typeof probeExpected === 'undefined') return;
    let mismatched = 0;
    for (const [cmd, args, want] of probeExpected) {
      const got = await raw(cmd, args);
      if (got !== want) {
        mismatched++;
        await log(`${cmd} ${JSON.stringify(args)} answered ${got}\n expected ${want}`);
      }
    }
    await log(`library checked ${probeExpected.length}, ${mismatched} mismatched`);
  };
  document.readyState === 'loading' ? addEventListener('DOMContentLoaded', run) : run();
})();
JS
}

# First start: library.db is made. Then the own folder goes in by SQL and the
# next start scans it.
start_velmo "$velmo"
# The file appears before its tables are made: wait for the schema's version,
# written last.
wait_until '[[ "$(sqlite3 "$own_db" "PRAGMA user_version;" 2>/dev/null)" == 2 ]]' 30 "library.db not made"
kill_velmo
sqlite3 "$own_db" "INSERT INTO roots (path) VALUES ('$own');"
probe
start_velmo "$velmo"
wait_for_log '\[probe:main\] scan ended' 40
kill_velmo

own_row="$(sqlite3 -separator $'\x1f' "$own_db" \
  "SELECT path, title, artist, printf('%!.17g', dur), added, folder FROM tracks;")"
expected="$(OWN_ROW="$own_row" MUSIC="$music" DJ_DB="$dj_db" node <<'JS'
const [path, title, artist, dur, added, folder] = process.env.OWN_ROW.split('\x1f');
const music = process.env.MUSIC;
const d = Number(dur);
const number = Number.isInteger(d) ? d.toFixed(1) : String(d);
const own = `{"p":${JSON.stringify(path)},"t":${JSON.stringify(title)},"a":${JSON.stringify(artist)},"al":"","g":"",` +
  `"b":0.0,"k":"","d":${number},"ad":${added},"h":false,"f":${JSON.stringify(folder)},"y":0}`;
const known = `{"p":${JSON.stringify(`${music}/Known.mp3`)},"t":"Known \\"Song\\"","a":"DJ Artist","al":"Album",` +
  `"g":"House","b":128.0,"k":"8A","d":215.25,"ad":1700000000,"h":true,"f":"Crate","y":2001}`;
const unlisted = `{"p":${JSON.stringify(`${music}/otf/Artist A - Song B.mp3`)},"t":"Song B","a":"Artist A",` +
  `"al":"","g":"","b":0.0,"k":"","d":0.0,"ad":1577934245,"h":false,"f":"otf","y":0}`;
const listing = (head, tracks, tail) => `{${head},"tracks":[${tracks.join(',')}],${tail}}`;
const ownListing = listing('"found":true,"db":"VELMO\'s music folders","root":"","otf":"","error":""', [own],
  '"server":"","offline":"","schema":0,"dead":0');
const djHead = `"found":true,"db":${JSON.stringify(process.env.DJ_DB)},"root":${JSON.stringify(music)},` +
  `"otf":${JSON.stringify(`${music}/otf`)},"error":""`;
const djTail = '"server":"","offline":"","schema":5,"dead":1';
const dv = listing(djHead, [known, unlisted], djTail);
const both = listing(djHead, [known, unlisted, own], djTail);
console.log(JSON.stringify([
  ['library', { source: 'own' }, ownListing],
  ['library', { source: 'Both' }, ownListing],
  ['library', { source: 'dv' }, dv],
  ['library', { source: 'both' }, both],
  ['dv_library', {}, dv],
]));
JS
)"
probe "const probeExpected = ${expected};"
start_velmo "$velmo"
wait_for_log '\[probe:main\] library checked 5, 0 mismatched' 40
echo "PASS"
