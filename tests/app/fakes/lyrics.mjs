// The public lyrics service for program tests, on loopback only: "/api/get"
// knows no song, "/api/search" answers every title with one record of
// synced lyrics. Prints the port as one line once it listens.
import http from 'node:http';

const record = (title) => ({ trackName: title, syncedLyrics: `[00:01.00] ${title} one\n[00:02.00] two\n` });

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const answer = (status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(body));
  };
  if (url.pathname === '/api/search') answer(200, [record(url.searchParams.get('track_name'))]);
  else answer(404, { message: 'not found' });
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
