#!/usr/bin/env bash
# A page asks tag_read for songs of every playable type, three of them with a
# cover, and gets each song's whole TagInfo: its tags, the cover as a data URL
# and the cover's size. A folder answers "file not found" and a WebM file the
# format sentence.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
songs="$DATA_HOME/songs with space & ü"
mkdir -p "$songs/folder.mp3"
picture() { ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=$1:s=$2" -frames:v 1 "$3"; }
picture red 8x6 "$songs/cover.jpg"
picture blue 6x4 "$songs/cover.png"

tags=(title=Song "artist=Band & Co" album=Record album_artist=Various genre=Rock date=2004-05-01 track=3/12)
for ext in mp3 aac wav flac ogg opus m4a webm; do
  cover=()
  case "$ext" in
    mp3 | m4a) cover=("--cover=$songs/cover.jpg") ;;
    flac) cover=("--cover=$songs/cover.png") ;;
  esac
  "$make_audio" "$songs/song.$ext" 1 "${tags[@]}" "${cover[@]}"
done

# The expected answers, whole: a TagInfo object, or the rejection's sentence.
cases_json="$(SONGS="$songs" node <<'JS'
const fs = require('fs');
const dir = process.env.SONGS;
const url = (file, mime) => `data:${mime};base64,${fs.readFileSync(`${dir}/${file}`).toString('base64')}`;
const info = (ext, more = {}) => ({
  path: `${dir}/song.${ext}`, title: 'Song', artist: 'Band & Co', album: 'Record', album_artist: 'Various',
  genre: 'Rock', year: '2004', track: '3', art: '', art_info: '', ...more,
});
const jpeg = { art: url('cover.jpg', 'image/jpeg'), art_info: '8 x 6' };
console.log(JSON.stringify([
  { path: `${dir}/song.mp3`, want: info('mp3', jpeg) },
  { path: `${dir}/song.aac`, want: info('aac') },
  // ffmpeg writes WAV tags as RIFF INFO, which has no album artist.
  { path: `${dir}/song.wav`, want: info('wav', { album_artist: '' }) },
  { path: `${dir}/song.flac`, want: info('flac', { art: url('cover.png', 'image/png'), art_info: '6 x 4' }) },
  { path: `${dir}/song.ogg`, want: info('ogg') },
  { path: `${dir}/song.opus`, want: info('opus') },
  { path: `${dir}/song.m4a`, want: info('m4a', jpeg) },
  { path: `${dir}/folder.mp3`, want: 'file not found' },
  { path: `${dir}/song.webm`, want: 'No format could be determined from the provided file' },
]));
JS
)"

use_probe "const probeCases = ${cases_json};" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLogAs('main');
  const run = async () => {
    let mismatched = 0;
    for (const { path, want } of probeCases) {
      const got = await vel.invoke('tag_read', { path }).then((v) => JSON.stringify(v), (e) => `rejected ${e}`);
      const expected = typeof want === 'string' ? `rejected ${want}` : JSON.stringify(want);
      if (got !== expected) {
        mismatched++;
        await log(`tag_read ${path} answered ${got.slice(0, 400)}`);
      }
    }
    await log(`tag_read checked ${probeCases.length}, ${mismatched} mismatched`);
  };
  document.readyState === 'loading' ? addEventListener('DOMContentLoaded', run) : run();
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe:main\] tag_read checked 9, 0 mismatched' 40
echo "PASS"
