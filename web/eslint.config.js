// The linter for every script of the project: the pages' modules, their
// tests, the tools and the benchmarks. `make test` runs it from the top of
// the tree (scripts/run-tests), so the file patterns are relative to there.
import js from '@eslint/js';
import stylistic from '@stylistic/eslint-plugin';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import globals from 'globals';

// Our names are snake_case, constants UPPER_CASE and classes PascalCase.
// camelCase belongs to outside contracts only: a library's or the platform's
// names, which reach our code as properties, as imports under their own name
// (`readFileSync`) or as destructured fields (`{ windowId }`); those are not ours
// to name and are let through.
const OUR_NAME = /^(_?[a-z][a-z0-9_]*|[A-Z][A-Z0-9_]*|[A-Z][A-Za-z0-9]*|_)$/;

function outside_name(identifier, def) {
  if (def.type === 'ImportBinding') return def.node.type === 'ImportSpecifier' && def.node.imported.name === identifier.name;
  const parent = identifier.parent;
  return parent.type === 'Property' && parent.shorthand && parent.parent.type === 'ObjectPattern';
}

const naming = {
  rules: {
    'snake-case': {
      meta: { type: 'suggestion', messages: { name: "'{{name}}' is not snake_case, UPPER_CASE or a class name." } },
      create(context) {
        return {
          'Program:exit'() {
            for (const scope of context.sourceCode.scopeManager.scopes) {
              for (const variable of scope.variables) {
                const def = variable.defs[0];
                if (!def || OUR_NAME.test(def.name.name) || outside_name(def.name, def)) continue;
                context.report({ node: def.name, messageId: 'name', data: { name: def.name.name } });
              }
            }
          },
        };
      },
    },
  },
};

export default [
  { ignores: ['**/node_modules/**', 'web/skins/**', 'build/**'] },
  js.configs.recommended,
  {
    files: ['**/*.js', '**/*.mjs'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module' },
    plugins: { 'import-x': importX, '@stylistic': stylistic, velmo: naming },
    settings: { 'import-x/resolver-next': [createNodeResolver()] },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none', ignoreRestSiblings: true }],
      'import-x/no-cycle': 'error',
      'import-x/no-unresolved': ['error', { ignore: ['^velmo:'] }],
      'import-x/named': 'error',
      'import-x/no-self-import': 'error',
      'velmo/snake-case': 'error',
      // The formatting the code is written in.
      '@stylistic/indent': ['error', 2, { SwitchCase: 1, flatTernaryExpressions: true, offsetTernaryExpressions: false }],
      '@stylistic/quotes': ['error', 'single', { avoidEscape: true, allowTemplateLiterals: 'always' }],
      '@stylistic/semi': ['error', 'always'],
      '@stylistic/comma-dangle': ['error', 'always-multiline'],
      '@stylistic/comma-spacing': 'error',
      '@stylistic/key-spacing': 'error',
      '@stylistic/keyword-spacing': 'error',
      '@stylistic/space-before-blocks': 'error',
      '@stylistic/space-infix-ops': 'error',
      '@stylistic/arrow-parens': 'error',
      '@stylistic/arrow-spacing': 'error',
      '@stylistic/brace-style': ['error', '1tbs', { allowSingleLine: true }],
      '@stylistic/eol-last': 'error',
      '@stylistic/no-trailing-spaces': 'error',
      '@stylistic/no-multiple-empty-lines': ['error', { max: 1, maxBOF: 0, maxEOF: 0 }],
      '@stylistic/no-tabs': 'error',
    },
  },
  // Written by tools/preset-speed from JSON strings.
  { files: ['web/src/visuals/quick-presets.js'], rules: { '@stylistic/quotes': 'off' } },
  // Built with web/node_modules on the resolve path (tools/preset-speed/run).
  { files: ['tools/preset-speed/entry.js'], rules: { 'import-x/no-unresolved': 'off' } },
  // The settings object is read anywhere but changed only through set_setting,
  // which saves it and tells the parts that follow a key.
  {
    files: ['web/src/**'],
    ignores: ['web/src/settings/settings.js'],
    rules: {
      'no-restricted-syntax': ['error', ...['AssignmentExpression > .left', 'UpdateExpression > .argument', "UnaryExpression[operator='delete'] > .argument"]
        .map((target) => ({
          selector: `${target}:matches([object.name='ui_settings'], [object.object.name='ui_settings'])`,
          message: 'Settings change through set_setting(key, value).',
        }))],
    },
  },
  // The pages' modules and what runs inside a page.
  {
    files: ['web/src/**', 'web/test/e2e/**', 'bench/**/probe.js', 'bench/startup/idle-probe.js', 'bench/startup/frames-probe.js',
      'tools/preset-speed/entry.js'],
    languageOptions: { globals: { ...globals.browser } },
  },
  // The benchmark's probes get their options as a first line the benchmark writes.
  {
    files: ['bench/startup/probe.js', 'bench/startup/idle-probe.js', 'bench/startup/frames-probe.js'],
    languageOptions: {
      globals: {
        benchRoundTrip: 'readonly', benchFullVisuals: 'readonly', benchIdle: 'readonly', framesState: 'readonly',
        framesSeconds: 'readonly',
        framesClickSeconds: 'readonly',
      },
    },
  },
  // Tests, tools and benchmarks run under node; the page tests hand
  // functions to the browser, and the unit tests give the modules stand-in
  // browser objects.
  {
    files: ['web/test/**', 'web/build.mjs', 'web/page-policy.mjs', 'web/patches/**', 'web/eslint.config.js', 'tools/**', 'bench/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
