// The invented library the manual's pictures show: made-up artists, albums
// and songs, with genres, tempos and years so the views have something to
// group.
const ARTISTS = [
  ['Harbor Lights', 'Salt Air', 'Chill'],
  ['Mira Solenne', 'Paper Moons', 'Pop'],
  ['The Quiet Orchard', 'Low Branches', 'Folk'],
  ['Kestrel Avenue', 'Night Bus', 'House'],
  ['Dune Parade', 'Warm Static', 'Lounge'],
  ['Ola Brandt Trio', 'Blue Hours', 'Jazz'],
  ['Neon Fjord', 'Arcade Rain', 'Synthwave'],
  ['Velvet Compass', 'Northbound', 'Soul'],
];

const TITLES = [
  'Morning Tide', 'Glass Harbour', 'Slow Lanterns', 'Copper Sky', 'Open Window',
  'Late Ferry', 'Soft Machines', 'Blue Orchard', 'Evening Drift', 'Paper Kites',
];

export const SONGS = ARTISTS.flatMap(([artist, album, genre], a) =>
  TITLES.slice(0, 6 + (a % 4)).map((title, t) => ({
    p: `/home/sam/Music/${artist}/${album}/${String(t + 1).padStart(2, '0')} ${title}.mp3`,
    t: title,
    a: artist,
    al: album,
    g: genre,
    b: 84 + ((a * 13 + t * 7) % 50),
    k: `${1 + ((a + t) % 12)}${t % 2 ? 'A' : 'B'}`,
    d: 170 + ((a * 31 + t * 17) % 140),
    ad: 1760000000 + a * 86400 + t * 3600,
    h: false,
    f: '',
    y: 1998 + ((a * 3 + t) % 26),
  })));

export function listing() {
  return { found: true, db: 'own', root: '', otf: '', error: '', tracks: SONGS, server: '', offline: '', schema: 0, dead: 0 };
}
