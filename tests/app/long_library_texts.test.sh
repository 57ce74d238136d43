#!/usr/bin/env bash
# A DJ library whose names run to 10 KB is listed with each text cut to 300
# bytes, its paths whole, while other commands go on answering meanwhile.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

dj_db="$DATA_HOME/com.dravik.dj/library.db"
music="$DATA_HOME/dj music"
mkdir -p "$DATA_HOME/com.dravik.dj" "$music"
(cd "$music" && seq 1 3000 | sed 's/$/.mp3/' | xargs touch)
sqlite3 "$dj_db" <<SQL
CREATE TABLE settings (k TEXT, v TEXT);
CREATE TABLE tracks (path TEXT, title TEXT, artist TEXT, album TEXT, genre TEXT, bpm REAL, mkey TEXT,
  duration REAL, added INTEGER, hidden INTEGER, folder TEXT, filename TEXT, year INTEGER);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO tracks SELECT '$music/' || i || '.mp3', printf('%.10240c', 't'),
  replace(printf('%.5120c', 'x'), 'x', 'é') || i, 'Album', '', 120, '', 200, 0, 0, '', i || '.mp3', 0 FROM n;
SQL

use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const vel = window.__vel;
  addEventListener('load', async () => {
    let listed = false;
    let meanwhile = 0;
    const listing = vel.invoke('library', { source: 'dv' }).finally(() => { listed = true; });
    for (; !listed; await new Promise((r) => setTimeout(r, 20))) {
      await vel.invoke('lyrics_scan_state');
      if (!listed) meanwhile++;
    }
    const dump = await listing;
    const bytes = (t) => new TextEncoder().encode(t).length;
    const longest = Math.max(...dump.tracks.flatMap((r) => [bytes(r.t), bytes(r.a)]));
    const paths = dump.tracks.every((r, i) => r.p.endsWith(`/${i + 1}.mp3`));
    await probeLog(`rows ${dump.tracks.length} longest ${longest} paths ${paths} error "${dump.error}"`);
    await probeLog(`answers meanwhile ${meanwhile > 0 ? 'some' : 'none'}`);
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] rows 3000 longest 300 paths true error ""' 60
wait_for_log '\[probe\] answers meanwhile some' 10
kill_velmo
echo "PASS"
