// The maker's idea endpoint for program tests, on loopback only. Argument:
// the file each received message is written to (whole, then renamed). It
// answers as the site does, with the header the page's origin needs. Prints
// the port as one line once it listens.
import { renameSync, writeFileSync } from 'node:fs';
import http from 'node:http';

const [received] = process.argv.slice(2);

const server = http.createServer((req, res) => {
  const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' };
  if (req.method !== 'POST' || req.url !== '/api/idea.php') return res.writeHead(404, headers).end('{}');
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    writeFileSync(`${received}.part`, `${req.headers['content-type']}\n${body}`);
    renameSync(`${received}.part`, received);
    res.writeHead(200, headers).end('{"ok":true}');
  });
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
