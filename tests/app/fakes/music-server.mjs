// A music server for program tests, on loopback only: discovery requests on
// 127.0.0.1 (a UDP port the system chooses) are answered from 127.0.0.2, so
// the player does not take the reply for its own; HTTP/1.0 on 127.0.0.2.
// Prints {"udp": port, "http": port, "pages": port} as one line once all listen.
//
// Arguments: --name NAME (announced and answered at the join), --token T
// (granted by "allowed", required by /child/rev), --rev R, --join S1,S2,...
// (the join answers in turn, the last one repeating), --songs DIR (the
// server's songs: a song path's last component, "/" or "\\" separated, names
// a file there, answered by /child/stat and /child/file), --cover FILE (the
// picture /child/cover answers for every song whose name begins with
// "covered"; others have none), --lib FILE (the bytes /child/lib answers),
// --plays FILE (a JSON array of [path, count, last] the play counts start
// from), --status ROUTE=S1,S2,... (repeatable: the statuses that route
// answers in turn, the last one repeating; a status but 200 answers an empty
// body and changes nothing), --log FILE (each request's target appended as a
// line), --trickle ROUTE[=BYTES_PER_SECOND] (repeatable: that route's answer
// comes at that rate, one byte a second when none is given). /child/play counts the
// play of p at ts; /child/plays answers the counts. GET /count (no token)
// answers how often each path was asked for, GET /open how many trickled
// answers of each route are still open.
import dgram from 'node:dgram';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values: opts } = parseArgs({
  options: {
    name: { type: 'string', default: 'Den' },
    token: { type: 'string', default: 'token' },
    rev: { type: 'string', default: 'r1' },
    join: { type: 'string', default: 'allowed' },
    songs: { type: 'string' },
    cover: { type: 'string' },
    lib: { type: 'string' },
    plays: { type: 'string' },
    status: { type: 'string', multiple: true, default: [] },
    log: { type: 'string' },
    trickle: { type: 'string', multiple: true, default: [] },
  },
});
const joins = opts.join.split(',');
const counts = {};
const statuses = Object.fromEntries(opts.status.map((s) => {
  const [route, list] = s.split('=');
  return [route, list.split(',')];
}));
const next_status = (route) => {
  const list = statuses[route];
  if (!list) return '200';
  return list.length > 1 ? list.shift() : list[0];
};
const plays = new Map((opts.plays ? JSON.parse(fs.readFileSync(opts.plays, 'utf8')) : []).map(([p, c, l]) => [p, [c, l]]));

const open = {};
const trickles = Object.fromEntries(opts.trickle.map((t) => {
  const [route, rate] = t.split('=');
  return [route, Number(rate ?? 1)];
}));
const trickle = (socket, pathname, body) => {
  open[pathname] = (open[pathname] ?? 0) + 1;
  socket.write(`HTTP/1.0 200 OK\r\nContent-Length: ${body.length}\r\n\r\n`);
  const rate = trickles[pathname];
  const [every, step] = rate >= 10 ? [100, Math.floor(rate / 10)] : [1000 / rate, 1];
  let sent = 0;
  const timer = setInterval(() => socket.write(body.subarray(sent, (sent += step))), every);
  socket.on('close', () => {
    clearInterval(timer);
    open[pathname] -= 1;
  });
};

const answer = (socket, status, body) => {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
  // Pages may read the counts while they drive the player.
  socket.write(`HTTP/1.0 ${status}\r\nContent-Length: ${bytes.length}\r\nAccess-Control-Allow-Origin: *\r\n\r\n`);
  socket.end(bytes);
};

const song_file = (url) => {
  const name = (url.searchParams.get('p') ?? '').split(/[\\/]/).pop();
  const file = opts.songs && name ? path.join(opts.songs, name) : '';
  return file && fs.existsSync(file) ? { name, file } : null;
};

// Read once: many requests may trickle one large song at a time.
const songs_read = new Map();
const song_bytes = (file) => {
  if (!songs_read.has(file)) songs_read.set(file, fs.readFileSync(file));
  return songs_read.get(file);
};

const route = (target) => {
  const url = new URL(target, 'http://127.0.0.2');
  counts[url.pathname] = (counts[url.pathname] ?? 0) + 1;
  if (url.pathname === '/count') return ['200 OK', counts];
  if (url.pathname === '/open') return ['200 OK', open];
  if (url.pathname === '/child/join') {
    const status = joins.length > 1 ? joins.shift() : joins[0];
    return ['200 OK', status === 'allowed' ? { status, token: opts.token, name: opts.name } : { status }];
  }
  if (url.searchParams.get('t') !== opts.token) return ['401 Unauthorized', ''];
  if (url.pathname === '/child/rev') return ['200 OK', { rev: opts.rev }];
  if (['/child/lib', '/child/play', '/child/plays'].includes(url.pathname)) {
    const status = next_status(url.pathname);
    if (status !== '200') return [`${status} Scripted`, ''];
  }
  if (url.pathname === '/child/lib' && opts.lib) return ['200 OK', fs.readFileSync(opts.lib)];
  if (url.pathname === '/child/play') {
    const p = url.searchParams.get('p') ?? '';
    const [count] = plays.get(p) ?? [0];
    plays.set(p, [count + 1, Number(url.searchParams.get('ts'))]);
    return ['200 OK', ''];
  }
  if (url.pathname === '/child/plays') return ['200 OK', [...plays].map(([p, [c, l]]) => [p, c, l])];
  const song = song_file(url);
  if (url.pathname === '/child/stat' && song) {
    const st = fs.statSync(song.file);
    return ['200 OK', { mtime: Math.floor(st.mtimeMs / 1000), size: st.size }];
  }
  if (url.pathname === '/child/file' && song) return ['200 OK', song_bytes(song.file)];
  if (url.pathname === '/child/cover' && song && opts.cover && song.name.startsWith('covered'))
    return ['200 OK', fs.readFileSync(opts.cover)];
  return ['404 Not Found', ''];
};

const serve = (socket) => {
  let request = '';
  socket.on('data', (chunk) => {
    request += chunk.toString('latin1');
    if (!request.includes('\r\n\r\n')) return;
    const [, target] = request.split('\r\n')[0].split(' ');
    if (opts.log) fs.appendFileSync(opts.log, `${target}\n`);
    const [status, body] = route(target);
    const { pathname } = new URL(target, 'http://127.0.0.2');
    if (status.startsWith('200') && pathname in trickles && Buffer.isBuffer(body)) {
      trickle(socket, pathname, body);
    } else {
      answer(socket, status, body);
    }
  });
  socket.on('error', () => {});
};
const http = net.createServer(serve);
// The same answers on 127.0.0.1, for a test's page: its content security
// policy lets it reach the loopback address 127.0.0.1 only.
const pages = net.createServer(serve);

const replies = dgram.createSocket('udp4');
const requests = dgram.createSocket('udp4');
requests.on('message', (message, from) => {
  if (message.toString('latin1') !== 'VELMO?') return;
  replies.send(`VELMOORBA|${http.address().port}|${opts.name}`, from.port, from.address);
});

const listening = (server, ...args) => new Promise((resolve) => server.listen ? server.listen(...args, resolve) : server.bind(...args, resolve));
await listening(http, 0, '127.0.0.2');
await listening(replies, { address: '127.0.0.2', port: 0 });
await listening(requests, { address: '127.0.0.1', port: 0 });
await listening(pages, 0, '127.0.0.1');
process.stdout.write(`${JSON.stringify({ udp: requests.address().port, http: http.address().port, pages: pages.address().port })}\n`);
