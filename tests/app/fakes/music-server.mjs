// A music server for program tests, on loopback only: discovery requests on
// 127.0.0.1 (a UDP port the system chooses) are answered from 127.0.0.2, so
// the player does not take the reply for its own; HTTP/1.0 on 127.0.0.2.
// Prints {"udp": port, "http": port} as one line once both listen.
//
// Arguments: --name NAME (announced and answered at the join), --token T
// (granted by "allowed", required by /child/rev), --rev R, --join S1,S2,...
// (the join answers in turn, the last one repeating).
import dgram from 'node:dgram';
import net from 'node:net';
import { parseArgs } from 'node:util';

const { values: opts } = parseArgs({
  options: {
    name: { type: 'string', default: 'Den' },
    token: { type: 'string', default: 'token' },
    rev: { type: 'string', default: 'r1' },
    join: { type: 'string', default: 'allowed' },
  },
});
const joins = opts.join.split(',');

const answer = (socket, status, body) => {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  socket.end(`HTTP/1.0 ${status}\r\nContent-Type: application/json\r\n\r\n${text}`);
};

const route = (target) => {
  const url = new URL(target, 'http://127.0.0.2');
  if (url.pathname === '/child/join') {
    const status = joins.length > 1 ? joins.shift() : joins[0];
    return ['200 OK', status === 'allowed' ? { status, token: opts.token, name: opts.name } : { status }];
  }
  if (url.searchParams.get('t') !== opts.token) return ['401 Unauthorized', ''];
  if (url.pathname === '/child/rev') return ['200 OK', { rev: opts.rev }];
  return ['404 Not Found', ''];
};

const http = net.createServer((socket) => {
  let request = '';
  socket.on('data', (chunk) => {
    request += chunk.toString('latin1');
    if (!request.includes('\r\n\r\n')) return;
    const [, target] = request.split('\r\n')[0].split(' ');
    const [status, body] = route(target);
    answer(socket, status, body);
  });
  socket.on('error', () => {});
});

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
process.stdout.write(`${JSON.stringify({ udp: requests.address().port, http: http.address().port })}\n`);
