// Visual presets on software drawing. There the processor draws the
// presets' pictures, and WebKit itself waits for a picture on the page's
// thread when it shows or reads the visualizer's canvas: a preset whose cost
// sits in one small part of its picture keeps one of the renderer's threads
// busy for minutes, and the whole player waits with it. Drawn in a worker
// (visuals-in-worker.js) that wait holds the worker alone; where the page
// cannot draw them there, nothing the page checks can stop it, so on
// software drawing the visuals start on Code Rain, and Presets stay one
// choice away, with a notice saying why.

const WHY = 'Without a graphics card, visual presets draw slowly and can hold the whole player for minutes';

export const CODE_RAIN_NOTICE = `${WHY}, so the visuals show Code Rain. Presets are one choice away: VISUALS > VIS.`;
export const PRESETS_NOTICE = `${WHY}: Code Rain (VISUALS > VIS) is the safe choice here.`;

// Whether the program draws its pages in software: it tells every page
// before the page's own scripts run.
export const drawn_in_software = () => globalThis.__velDrawing === 'software';

// Whether the presets draw in a worker; start-up tells it once it is known.
let drawn_aside = false;
export const presets_drawn_aside = (yes) => {
  drawn_aside = yes;
};
const presets_hold_page = () => drawn_in_software() && !drawn_aside;

// At start, on software drawing without the worker, the visuals show Code
// Rain (`set_setting` stores it); answers whether that changed what they
// show, for the notice.
export function start_on_code_rain(settings, { set_setting, software = presets_hold_page() }) {
  if (!software || settings.visMode === 'rain') return false;
  set_setting('visMode', 'rain');
  return true;
}

// The user chose what the visuals show: Presets on software drawing without
// the worker come with the notice.
export function chose_visuals(mode, { notice, software = presets_hold_page() }) {
  if (software && mode !== 'rain') notice(PRESETS_NOTICE);
}
