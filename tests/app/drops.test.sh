#!/usr/bin/env bash
# Addresses dragged from another program onto the windows, as a link on a web
# page is dragged: a javascript: address that calls a command and one that
# answers text, dropped on the player's page, the lyrics window and the
# manual, run nowhere and every page keeps its content; a web address and a
# javascript: address dropped on the playlist add nothing to it, and a song
# file dropped there (the web view hides its file from the page, the program
# hands it over) joins the songs already listed. Each page's content policy
# refuses inline script and eval; the player's page may compile WebAssembly
# (the web view lets the other pages do so too). Files dropped on the main
# window: a skin file shows that skin, a broken one gets the SKIN menu's
# notice and the skin stays, an equalizer preset file moves the sliders,
# another file is named as not taken, and two songs replace the playlist,
# the first playing, each showing its length without tags. A tagged song
# dragged from a source that offers only to copy joins the playlist with its
# artist, title and length. Text dragged into the library's search box
# lands there.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

tone_songs "$DATA_HOME/music" 1 Listed Dropped
song_address="file://$DATA_HOME/music/Dropped%20song.wav"
mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Every page: each point a drag passes over, with whether the page still
# shows its own content. The player's page also:
# a point of its own away from the player's windows and a point on the
# playlist, once shown; and it opens the lyrics and the manual. The playlist's
# file names, whenever they change.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  const path = location.pathname;
  const page = probeOnMainPage ? 'main' : path === '/lyrics.html' ? 'lyrics' : path.startsWith('/manual/') ? 'manual' : '';
  if (!page) return;
  const log = probeLogAs(page);
  const own = {
    main: () => !!document.querySelector('#webamp'),
    lyrics: () => document.body?.childElementCount > 0,
    manual: () => !!document.querySelector('main h2'),
  }[page];
  const seen = new Set();
  addEventListener('dragover', (e) => {
    const at = `${Math.round(e.clientX)},${Math.round(e.clientY)}`;
    if (seen.has(at)) return;
    seen.add(at);
    log(`over ${at} ${own() ? 'own page' : 'other content'}`);
  }, true);
  // The page's content policy: no inline script, no eval, and WebAssembly
  // where the visual presets are compiled.
  addEventListener('load', async () => {
    const inline = document.createElement('script');
    inline.textContent = `window.__vel.invoke('diag_log', { text: '[marker] an inline script ran in ${page}' })`;
    document.head.append(inline);
    let evaluated = 'refused';
    try { eval('0'); evaluated = 'ran'; } catch {}
    let wasm = 'refused';
    try { await WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])); wasm = 'ran'; } catch {}
    log(`policy eval ${evaluated} wasm ${wasm}`);
  });
  if (page !== 'main') return;
  window.__vel_test_reach_page = true;
  const centre = (r) => `${Math.round(r.x + r.width / 2)},${Math.round(r.y + r.height / 2)}`;
  addEventListener('load', async () => {
    const list = await probeWaitFor(() => document.querySelector('#webamp #playlist-window .playlist-middle-center'),
      60000, 'the playlist');
    let bare = null;
    for (let x = 600; !bare && x < innerWidth; x += 40) {
      const at = document.elementFromPoint(x, innerHeight / 2);
      if (at && !at.closest('#webamp')) bare = `${x},${Math.round(innerHeight / 2)}`;
    }
    const { webamp } = await probeWaitFor(() => window.__vel_test_page, 60000, 'the page');
    let shown = null;
    const follow = () => {
      const { playlist, tracks } = webamp.store.getState();
      const names = playlist.trackOrder.map((id) => decodeURIComponent(tracks[id].url).split('/').pop()).join(' ');
      if (names !== shown) log(`playlist ${(shown = names)}`);
    };
    webamp.store.subscribe(follow);
    follow();
    // What the drops of files change: the skin's style (as a hash), the
    // equalizer's sliders, the song playing, the rows as shown and the
    // notices.
    const hash = (text) => [...text].reduce((h, c) => (h * 31 + c.charCodeAt(0)) | 0, 0);
    const said = {};
    const tell = (key, text) => {
      if (said[key] !== text) log(`${key} ${(said[key] = text)}`);
    };
    const cells = (column) => [...document.querySelectorAll(`#webamp #playlist-window .${column} .track-cell`)]
      .map((c) => c.textContent.trim());
    setInterval(() => {
      const skin = document.getElementById('webamp-skin')?.textContent;
      if (skin) tell('skin', String(hash(skin)));
      const { equalizer, media, playlist, tracks } = webamp.store.getState();
      tell('eq', [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000, 'preamp'].map((b) => equalizer.sliders[b]).join(','));
      const current = tracks[playlist.currentTrack];
      if (media.status === 'PLAYING' && current) tell('playing', decodeURIComponent(current.url).split('/').pop());
      const durations = cells('playlist-track-durations');
      tell('rows', cells('playlist-track-titles').map((t, i) => `${t} (${durations[i] ?? ''})`).join(' | '));
      tell('notice', document.getElementById('vel-notice')?.textContent ?? '');
    }, 100);
    const main = document.querySelector('#webamp #main-window').getBoundingClientRect();
    log(`main point ${Math.round(main.x + main.width / 2)},${Math.round(main.y + main.height / 2)}`);
    const search = await probeWaitFor(() => document.querySelector('.lb-search'), 60000, 'the library search');
    const box = search.getBoundingClientRect();
    log(`search point ${Math.round(box.x + box.width / 2)},${Math.round(box.y + box.height / 2)}`);
    setInterval(() => tell('search', search.value), 100);
    await window.__vel.invoke('lyrics_popout');
    await window.__vel.invoke('manual_open');
    log(`points ${bare} ${centre(list.getBoundingClientRect())}`);
  });
})();
JS

start_velmo "$velmo" "$DATA_HOME/music/Listed song.wav"
wait_for_log 'main window shown' 60
wait_for_log '\[probe:main\] playlist Listed song.wav$' 60
wait_for_log '\[probe:main\] points [0-9]+,[0-9]+ [0-9]+,[0-9]+' 60
wait_for_window 'Lyrics' 30
wait_for_window 'VELMO - User Manual' 30
read -r bare_x bare_y list_x list_y < <(grep -Eo '\[probe:main\] points [0-9,]+ [0-9,]+' "$(log_file)" | tail -1 |
  sed -E 's/.*points ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)/\1 \2 \3 \4/')

# The three windows side by side (the manual partly off the screen), and the
# drag source below the player's window.
window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
place_window() {
  local id
  id="$(window_id "$1")" || true
  [[ -n "$id" ]] || fail "no window $1"
  wait_until "xdotool windowmove $id $2 $3 && xdotool getwindowgeometry $id | grep -q 'Position: $2,$3 '" 10 \
    "the window $1 did not move to $2,$3"
}
place_window '^VELMO Media Player$' 0 0
place_window '^Lyrics$' 1160 0
place_window '^VELMO - User Manual$' 1160 690
((bare_x < 1160)) || fail "no point of the player's page left of the lyrics window: $bare_x"

marker_address="javascript:void(window.__vel.invoke('diag_log',{text:'[marker] a dropped address ran in '+location.pathname}))"
text_address="javascript:'<h1>replaced</h1>'"
marker_ran() { log_has '\[marker\]'; }

# Shows the drag source with the addresses of $1 (one a line), offering the
# actions DRAG_ACTIONS gives (its options), and starts a drag from it. Sets
# $source to its process.
DRAG_ACTIONS=()
begin_drag() {
  # Emptied here: the new source's own redirection may come after the wait
  # below has read the last source's lines.
  : >"$DATA_HOME/source.txt"
  local addresses
  mapfile -t addresses <<<"$1"
  /usr/bin/python3 "$(dirname "$0")/fakes/drag_source.py" "${DRAG_ACTIONS[@]}" 20 880 "${addresses[@]}" \
    >>"$DATA_HOME/source.txt" 2>&1 &
  source=$!
  wait_until 'grep -qs "^ready" "$DATA_HOME/source.txt"' 10 "the drag source did not show"
  xdotool mousemove 70 930 mousedown 1
  holds_within 'xdotool mousemove_relative -- 2 2; grep -qs "^begin" "$DATA_HOME/source.txt"' 10 ||
    { xdotool mouseup 1; fail "no drag began from the drag source"; }
}

# Drags address $2 from the drag source onto page point ($3, $4) of page $1,
# whose window has its corner at screen point ($5, $6), and drops it there
# once the page has seen the drag over that point.
creep=1  # which way the pointer creeps next
drag_onto() {
  local page="$1" address="$2" x="$3" y="$4"
  begin_drag "$address"
  xdotool mousemove $(($5 + x)) $(($6 + y))
  # GTK tells the page of the drag at the pointer's next moves: one pixel
  # left and back.
  holds_within "xdotool mousemove_relative -- \$((creep = -creep)) 0; log_has '\\[probe:$page\\] over ($x|$((x - 1))),$y '" 10 ||
    { xdotool mouseup 1; fail "the drag of $address did not reach the $page page at $x,$y"; }
  xdotool mouseup 1
  wait_until "! kill -0 $source 2>/dev/null" 10 "the drag of $address onto the $page page did not end"
  ! marker_ran || fail "a dropped javascript: address ran in the $page page"
}

# After the javascript: addresses, a drag over page $1 at page point ($2, $3)
# finds the page's own content.
expect_own_page() {
  log_has "\\[probe:$1\\] over ($2|$(($2 - 1))),$3 own page" ||
    fail "the $1 page lost its content to a dropped javascript: address"
}

echo "-- the player's page"
drag_onto main "$marker_address" "$bare_x" "$bare_y" 0 0
drag_onto main "$text_address" $((bare_x + 8)) "$bare_y" 0 0
drag_onto main "http://$REFUSED_LOOPBACK/a%20song.wav" "$list_x" "$list_y" 0 0
drag_onto main "$marker_address" $((list_x + 8)) "$list_y" 0 0
drag_onto main "$song_address" $((list_x + 16)) "$list_y" 0 0
expect_own_page main $((list_x + 16)) "$list_y"
wait_for_log '\[probe:main\] playlist Listed song.wav Dropped song.wav$' 20
changes="$(grep -Eo '\[probe:main\] playlist .*' "$(log_file)" | grep -Ev 'playlist (Listed song.wav)?$')"
[[ "$changes" == '[probe:main] playlist Listed song.wav Dropped song.wav' ]] ||
  fail "the drops changed the playlist otherwise: $changes"

echo "-- a tagged song from a source that only copies joins the playlist with its tags and length"
drops="$DATA_HOME/drops"
mkdir -p "$drops"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=3" -ac 2 \
  -metadata artist="Drag Test" -metadata title="Tagged Tune" "$drops/Tagged.wav"
DRAG_ACTIONS=(--actions copy)
drag_onto main "file://$drops/Tagged.wav" $((list_x + 24)) "$list_y" 0 0
DRAG_ACTIONS=()
# It goes in at the pointer: before the row there, else at the end.
wait_for_log '\[probe:main\] playlist Listed song.wav (Tagged.wav Dropped song.wav|Dropped song.wav Tagged.wav)$' 20
wait_for_log '\[probe:main\] rows .*[23]\. Drag Test - Tagged Tune \(0:03\)' 20

echo "-- text dropped into the library's search box lands there"
read -r search_x search_y < <(grep -Eo '\[probe:main\] search point [0-9]+,[0-9]+' "$(log_file)" | tail -1 |
  sed -E 's/.*point ([0-9]+),([0-9]+)/\1 \2/')
DRAG_ACTIONS=(--text)
drag_onto main "Folder Song" "$search_x" "$search_y" 0 0
DRAG_ACTIONS=()
wait_for_log '\[probe:main\] search Folder Song$' 20

echo "-- a skin file dropped on the main window shows that skin"
read -r main_x main_y < <(grep -Eo '\[probe:main\] main point [0-9]+,[0-9]+' "$(log_file)" | tail -1 |
  sed -E 's/.*point ([0-9]+),([0-9]+)/\1 \2/')
cp "$(dirname "$0")/../../web/skins/ember.wsz" "$drops/Ember.wsz"
printf 'not a skin at all' >"$drops/Broken.wsz"
printf 'a note' >"$drops/notes.txt"
# A preset file whose bands stand at the top and whose preamp at the bottom.
node -e 'const b = Buffer.alloc(31 + 257 + 11); b.write("Winamp EQ library file v1.1\x1a!--", "latin1");
  b.write("Top", 31); b[31 + 257 + 10] = 63; process.stdout.write(b);' >"$drops/Top.eqf"
last_line() { grep -Eo "\\[probe:main\\] $1 .*" "$(log_file)" | tail -1; }
wait_until '[[ -n "$(last_line skin)" ]]' 20 "the probe did not see the skin"
skin_before="$(last_line skin)"
drag_onto main "file://$drops/Ember.wsz" "$main_x" "$main_y" 0 0
wait_until '[[ "$(last_line skin)" != "$skin_before" ]]' 20 "the dropped skin did not show"
wait_stable 'last_line skin' 20
skin_ember="$STABLE"

echo "-- a broken skin file gets the SKIN menu's notice and the skin stays"
drag_onto main "file://$drops/Broken.wsz" $((main_x + 8)) "$main_y" 0 0
wait_for_log "\\[probe:main\\] notice Couldn't load the skin Broken - .*\\. The skin stays as it was\\.$" 20
[[ "$(last_line skin)" == "$skin_ember" ]] || fail "the skin changed after a broken skin file was dropped"

echo "-- an equalizer preset file moves the sliders; another file is named as not taken"
drag_onto main "file://$drops/Top.eqf"$'\n'"file://$drops/notes.txt" $((main_x + 16)) "$main_y" 0 0
wait_for_log '\[probe:main\] eq 100,100,100,100,100,100,100,100,100,100,0$' 20
wait_for_log '\[probe:main\] notice Not taken: notes.txt - ' 20

echo "-- two songs dropped on the main window replace the playlist and the first plays"
# Longer than the crossfade, which would move on from a shorter first song
# before the probe sees it play.
tone_songs "$drops" 8 First Second
drag_onto main "file://$drops/First%20song.wav"$'\n'"file://$drops/Second%20song.wav" $((main_x + 24)) "$main_y" 0 0
wait_for_log '\[probe:main\] playlist First song.wav Second song.wav$' 20
wait_for_log '\[probe:main\] playing First song.wav$' 20
# Songs without tags still show their length.
wait_for_log '\[probe:main\] rows 1\. First song \(0:08\) \| 2\. Second song \(0:08\)$' 20

for page in lyrics manual; do
  echo "-- the $page window"
  if [[ "$page" == lyrics ]]; then corner=(1160 0); else corner=(1160 690); fi
  drag_onto "$page" "$marker_address" 200 150 "${corner[@]}"
  drag_onto "$page" "$text_address" 208 150 "${corner[@]}"
  drag_onto "$page" "$marker_address" 216 150 "${corner[@]}"
  expect_own_page "$page" 216 150
done

wait_for_log '\[probe:main\] policy eval refused wasm ran' 10
wait_for_log '\[probe:lyrics\] policy eval refused wasm' 10
wait_for_log '\[probe:manual\] policy eval refused wasm' 10
! marker_ran || fail "script ran that the pages' content policy forbids: $(grep -F '[marker]' "$(log_file)")"
kill_velmo
echo "PASS"
