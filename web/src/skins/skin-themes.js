// The built-in colour themes. Every colour of the own look is named by its
// colour in the base skin (six lower-case hex digits); a theme gives each of
// those 20 keys its own colour. The page writes them as CSS custom
// properties, and tools/skin-gen paints the theme's skin and sheets with them.

export const THEME_KEYS = [
  '232347', '00ff3c', '1b1b25', '1c1c28', '20202b', '22222e', '2c2c3a', '34344a', '3a3a50', '3c3c50',
  '47477c', '50506a', '5a5a72', '5a5a78', '80809a', '8a8ab8', '8b8ba2', '9a9ad0', 'dcdce8', 'e8e8f6',
];

function colours(list) {
  return Object.fromEntries(THEME_KEYS.map((key, i) => [key, list[i]]));
}

// In registry order.
export const THEMES = [
  {
    id: 'neon',
    title: 'NEON GRID',
    colors: colours([
      '#12301c', '#0dff46', '#0c1c11', '#0c1e12', '#0e2014', '#0f2315', '#132c1c', '#163822', '#193c25', '#1a3c26',
      '#185336', '#235032', '#285637', '#285b39', '#64b67f', '#288959', '#71bc8a', '#2d9a64', '#d5efde', '#e1f4e8',
    ]),
  },
  {
    id: 'steel',
    title: 'STEELWORKS',
    colors: colours([
      '#b3b7bd', '#00d4ff', '#969ca4', '#999fa6', '#9ea3ab', '#a1a6ad', '#b0b4ba', '#c0c3c8', '#c8cbcf', '#c9ccd0',
      '#d2d6dd', '#d9dbde', '#d9dbde', '#d9dbde', '#778394', '#e2e5e9', '#6e7a8c', '#e2e5e9', '#323840', '#282c32',
    ]),
  },
  {
    id: 'ember',
    title: 'EMBER',
    colors: colours([
      '#442c21', '#ff6e00', '#291b14', '#2c1d15', '#302017', '#332219', '#412b20', '#513527', '#583a2b', '#593b2c',
      '#75251d', '#764e3a', '#805742', '#865842', '#b59465', '#c13c30', '#bb9d72', '#cf4c40', '#ece4d8', '#f5f0e9',
    ]),
  },
];
