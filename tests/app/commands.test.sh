#!/usr/bin/env bash
# A page of the running program calls commands through the bridge: it gets an
# answer, the exact rejection sentences (as plain strings, not Error objects),
# and an event another page emits reaches every page.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

use_probe <<'JS'
(() => {
  const page = location.pathname === '/splash.html' ? 'splash' : location.pathname === '/' || location.pathname === '/index.html' ? 'main' : '';
  if (!page) return;
  const vel = window.__vel;
  const log = (text) => vel.invoke('diag_log', { text: `[probe:${page}] ${text}` });
  const outcome = (p) => p.then((v) => `ok ${JSON.stringify(v)}`, (e) => `err(${typeof e}) ${e}`);
  const run = async () => {
    if (page === 'main') {
      await vel.listen('probe-ping', (payload) => log(`event ${JSON.stringify(payload)}`));
      await log(`listening`);
      await log(`answer ${await outcome(vel.invoke('diag_log', { text: 'hello' }))}`);
      await log(`unknown ${await outcome(vel.invoke('no_such_command', {}))}`);
      await log(`badargs ${await outcome(vel.invoke('set_mini', { on: true, width: 'x', height: 1 }))}`);
      await log(`acl ${await outcome(vel.invoke('plugin:window|set_size', {}))}`);
      await log(`version ${await outcome(vel.invoke('plugin:app|version', {}))}`);
      // Pages never leave our scheme and open no windows (a refused loopback port: nothing leaves the machine).
      const opened = window.open('http://127.0.0.1:9/', '_blank');
      location.href = 'http://127.0.0.1:9/';
      setTimeout(() => log(`still ${location.protocol}//${location.host} opened=${opened === null ? 'none' : 'window'}`), 1000);
    } else {
      // Wait until the main page listens, then emit from the splash page.
      const wait = () => new Promise((r) => setTimeout(r, 200));
      for (let i = 0; i < 100; i++) {
        await wait();
        await vel.emit('probe-ping', { from: 'splash', n: i });
      }
    }
  };
  document.readyState === 'loading' ? addEventListener('DOMContentLoaded', run) : run();
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe:main\] answer ok null' 20
wait_for_log '\[probe:main\] unknown err\(string\) Command no_such_command not found' 5
wait_for_log '\[probe:main\] badargs err\(string\) invalid args `width` for command `set_mini`: invalid type: string "x", expected f64' 5
wait_for_log '\[probe:main\] acl err\(string\) Command plugin:window\|set_size not allowed by ACL' 5
wait_for_log '\[probe:main\] version ok "0.1.20"' 5
wait_for_log '\[probe:main\] still vel://localhost opened=none' 10
wait_for_log '\[probe:main\] event \{"from":"splash","n":[0-9]+\}' 10
echo "PASS"
