// Shared by the probes of a start on a skin: on the main page, once the
// player and a notice show, logs "[probe] colour <the playlist's text
// colour> | <the notice>".
const probeLogStartNotice = () => {
  const check = () => {
    const notice = document.getElementById('vel-notice')?.textContent ?? '';
    const list = document.querySelector('#webamp #playlist-window');
    if (!list || !notice) return setTimeout(check, 100);
    probeLog(`colour ${getComputedStyle(list).color} | ${notice}`);
  };
  if (probeOnMainPage) addEventListener('load', check);
};
