#!/usr/bin/env bash
# A 1 GiB skin file in the Skins folder (a downloaded skins archive, a link
# to a big file), chosen from SKIN, is refused by its size with a notice
# while the skin stays, and none of it is read: the web view's processes stay
# far under 500 MB and the page never stops answering for a second.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_skins_folder
# Sparse: it takes no disk, yet reads as a gigabyte of zeros.
truncate -s 1G "$skins/Huge.wsz"
node -e 'process.stdout.write(JSON.stringify({
  v: 4, libOpen: false, skin: "vel:ember", layout: JSON.parse(process.env.QUIET_LAYOUT),
}))' >"$data/settings.json"

LIMIT_MB=500

# The largest resident memory each of the program's processes (the web
# view's web and network processes among them) reached, in MB, as
# "name MB" lines; sampled until the file $1 exists, or a process passes
# the limit.
sample_memory() {
  declare -A most=()
  local pid kb name
  echo "resident memory before (MB):"
  for pid in $(pgrep -P "$VELMO_PID" || true); do
    echo "$(cat "/proc/$pid/comm") $(($(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status") / 1024))"
  done
  until [[ -e "$1" ]]; do
    for pid in $(pgrep -P "$VELMO_PID" || true); do
      kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
      name="$(cat "/proc/$pid/comm" 2>/dev/null || echo "$pid")"
      ((${kb:-0} / 1024 > ${most[$name]:-0})) && most[$name]=$((kb / 1024))
    done
    for name in "${!most[@]}"; do echo "$name ${most[$name]}"; done >"$DATA_HOME/memory.txt"
    for name in "${!most[@]}"; do ((most[$name] < LIMIT_MB)) || return 0; done
    sleep 0.1
  done
}

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const SKIN = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$skins/Huge.wsz");" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  const select = () => document.querySelector('#bar select.skin');
  const run = async () => {
    await probeWaitFor(() => window.__vel_test_page, 60000, 'the page');
    await window.__vel_test_page;
    await probeWaitFor(() => [...(select()?.options ?? [])].some((o) => o.value === SKIN), 30000, 'the skin menu');
    // The longest the page's script thread went without a turn of its
    // timer, from the choice on, once the start-up has settled (two seconds
    // without a wait of a fifth of one).
    let longest = 0;
    let last = performance.now();
    const ticking = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }, 20);
    let quiet_since = performance.now();
    await probeWaitFor(() => {
      if (longest > 200) [longest, quiet_since] = [0, performance.now()];
      return performance.now() - quiet_since > 2000;
    }, 60000, 'a settled page');
    longest = 0;
    await log('choosing');
    select().value = SKIN;
    select().dispatchEvent(new Event('change'));
    const notice = await probeWaitFor(() => {
      const text = document.getElementById('vel-notice')?.textContent ?? '';
      return text.startsWith("Couldn't load the skin Huge") && text;
    }, 60000, 'the notice');
    // A download left running goes on reading the file after the notice,
    // and the page stalls while it does: watch the page for a while after.
    await new Promise((resolve) => setTimeout(resolve, 20000));
    clearInterval(ticking);
    const list = getComputedStyle(document.querySelector('#webamp #playlist-window')).color;
    await log(`refused: ${notice} | select ${select().value} | colour ${list} | longest wait ${Math.round(longest)} ms`);
  };
  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] choosing' 60
sample_memory "$DATA_HOME/done" &
sampler=$!
notice="$(regex_quote "Couldn't load the skin Huge - the file is larger than 16 MB. The skin stays as it was.")"
holds_within "log_has '\[probe\] (refused|failed)' || ! kill -0 $sampler 2>/dev/null" 60 || true
touch "$DATA_HOME/done"
wait "$sampler" || true
echo "largest resident memory (MB):"; cat "$DATA_HOME/memory.txt"
while read -r name mb; do
  ((mb < LIMIT_MB)) || fail "$name took $mb MB"
done <"$DATA_HOME/memory.txt"
wait_for_log "\[probe\] refused: $notice \| select vel:ember \| colour rgb\(224, 97, 0\) \| longest wait [0-9]+ ms" 10
longest="$(grep -Eo 'longest wait [0-9]+' "$(log_file)" | grep -Eo '[0-9]+$')"
echo "longest wait of the page: $longest ms"
((longest < 1000)) || fail "the page did not answer for $longest ms"
grep -q '"skin":"vel:ember"' "$data/settings.json" || fail "the stored skin changed: $(cat "$data/settings.json")"
kill_velmo
echo "PASS"
