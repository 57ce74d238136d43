// Visual presets on software drawing. There the processor draws the
// presets' pictures, and WebKit itself waits for a picture on the page's
// thread when it shows or reads the visualizer's canvas: a preset whose cost
// sits in one small part of its picture keeps one of the renderer's threads
// busy for minutes, and the whole player waits with it. Nothing the page
// checks can stop that wait, so on software drawing the visuals start on
// Code Rain, and Presets stay one choice away, with a notice saying why.

const WHY = 'Without a graphics card, visual presets draw slowly and can hold the whole player for minutes';

export const CODE_RAIN_NOTICE = `${WHY}, so the visuals show Code Rain. Presets are one choice away: VISUALS > VIS.`;
export const PRESETS_NOTICE = `${WHY}: Code Rain (VISUALS > VIS) is the safe choice here.`;

// Whether the program draws its pages in software: it tells every page
// before the page's own scripts run.
export const drawn_in_software = () => globalThis.__velDrawing === 'software';

// At start, on software drawing, the visuals show Code Rain (`set_setting`
// stores it); answers whether that changed what they show, for the notice.
export function start_on_code_rain(settings, { set_setting, software = drawn_in_software() }) {
  if (!software || settings.visMode === 'rain') return false;
  set_setting('visMode', 'rain');
  return true;
}

// The user chose what the visuals show: Presets on software drawing come
// with the notice.
export function chose_visuals(mode, { notice, software = drawn_in_software() }) {
  if (software && mode !== 'rain') notice(PRESETS_NOTICE);
}
