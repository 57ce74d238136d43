// Shared by every probe: whether this is the main page, a line into the
// diagnostic log ("[probe] ...", or "[probe:{page}] ..." where several pages
// log), and a command's outcome as "ok {json}" or "err {sentence}".
const probeOnMainPage = location.pathname === '/' || location.pathname === '/index.html';
const probeLogAs = (page) => (text) => window.__vel.invoke('diag_log', { text: `[probe:${page}] ${text}` });
const probeLog = (text) => window.__vel.invoke('diag_log', { text: `[probe] ${text}` });
const probeOutcome = (p) => p.then((v) => `ok ${JSON.stringify(v)}`, (e) => `err ${e}`);
