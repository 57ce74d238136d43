// The packages the player library carries inside its lazy bundle, which the
// build takes as they are: their licence and copyright line. Their names and
// versions come from the bundle's source map; a package found there and not
// here stops the notices, so an upgrade of the library cannot drop one.

const META = 'Copyright (c) Meta Platforms, Inc. and affiliates.';
const FACEBOOK = 'Copyright (c) Facebook, Inc. and its affiliates.';
const ABRAMOV = 'Copyright (c) 2015-present Dan Abramov';
const ROCHA = 'Copyright (c) 2017-2019 Rafael da Silva Rocha.';

export const BUNDLED_PACKAGES = {
  'byte-data': { licence: 'MIT', copyright: ROCHA, source: 'https://github.com/rochars/byte-data' },
  classnames: { licence: 'MIT', copyright: 'Copyright (c) 2018 Jed Watson', source: 'https://github.com/JedWatson/classnames' },
  endianness: { licence: 'MIT', copyright: ROCHA, source: 'https://github.com/rochars/endianness' },
  'ieee754-buffer': {
    licence: 'MIT',
    copyright:
      'Copyright (c) 2017-2018 Rafael da Silva Rocha.\nCopyright (c) 2013 DeNA Co., Ltd.\nCopyright (c) 2010, Linden Research, Inc',
    source: 'https://github.com/rochars/ieee754-buffer' },
  invariant: { licence: 'MIT', copyright: 'Copyright (c) 2013-present, Facebook, Inc.', source: 'https://github.com/zertosh/invariant' },
  lodash: { licence: 'MIT', copyright: 'Copyright OpenJS Foundation and other contributors <https://openjsf.org/>', source: 'https://github.com/lodash/lodash' },
  react: { licence: 'MIT', copyright: META, source: 'https://github.com/facebook/react' },
  'react-dom': { licence: 'MIT', copyright: META, source: 'https://github.com/facebook/react' },
  'react-is': { licence: 'MIT', copyright: FACEBOOK, source: 'https://github.com/facebook/react' },
  'react-redux': { licence: 'MIT', copyright: ABRAMOV, source: 'https://github.com/reduxjs/react-redux' },
  redux: { licence: 'MIT', copyright: ABRAMOV, source: 'https://github.com/reduxjs/redux' },
  'redux-thunk': { licence: 'MIT', copyright: ABRAMOV, source: 'https://github.com/reduxjs/redux-thunk' },
  reselect: { licence: 'MIT', copyright: 'Copyright (c) 2015-2016 Reselect Contributors', source: 'https://github.com/reduxjs/reselect' },
  'riff-file': { licence: 'MIT', copyright: 'Copyright (c) 2019 Rafael da Silva Rocha.', source: 'https://github.com/rochars/riff-file' },
  scheduler: { licence: 'MIT', copyright: META, source: 'https://github.com/facebook/react' },
  tinyqueue: { licence: 'ISC', copyright: 'Copyright (c) 2017, Vladimir Agafonkin', source: 'https://github.com/mourner/tinyqueue' },
  'use-sync-external-store': { licence: 'MIT', copyright: FACEBOOK, source: 'https://github.com/facebook/react' },
  'utf8-buffer': { licence: 'MIT', copyright: ROCHA, source: 'https://github.com/rochars/utf8-buffer' },
};
