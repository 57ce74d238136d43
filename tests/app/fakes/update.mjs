// The update server for program tests, on loopback only. Arguments: the
// offered version, its notes, the package file, its signature file and a gate
// file. The manifest offers the version with the package for linux-x86_64;
// the package answers with one byte changed until the gate file exists, then
// with the file as it is, after which the offer is withdrawn (204), so the
// program it started finds nothing more to install. Files are read at each
// request. Prints the port as one line once it listens.
import { existsSync, readFileSync } from 'node:fs';
import http from 'node:http';

const [version, notes, packageFile, signatureFile, gateFile] = process.argv.slice(2);
let withdrawn = false;

const server = http.createServer((req, res) => {
  const { port } = server.address();
  if (req.url === '/updates/velmo.json') {
    if (withdrawn) return res.writeHead(204).end();
    const signature = readFileSync(signatureFile).toString('base64');
    const platforms = { 'linux-x86_64': { url: `http://127.0.0.1:${port}/velmo`, signature } };
    res.writeHead(200, { 'Content-Type': 'application/json' });
    return res.end(JSON.stringify({ version, notes, pub_date: '2026-12-13T00:00:00Z', platforms }));
  }
  if (req.url === '/velmo') {
    const bytes = readFileSync(packageFile);
    if (existsSync(gateFile)) withdrawn = true;
    else bytes[bytes.length >> 1] ^= 1;
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length });
    return res.end(bytes);
  }
  res.writeHead(404).end();
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
