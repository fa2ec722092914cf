// The package as its users meet it: packed, installed by its tarball in a
// fresh `npm init -y` project (CommonJS, as npm makes it), then loaded by
// require, by import, through TypeScript's nodenext and through esbuild's
// bundles, those run in headless chromium. AT2ANSI_COMMAND names the native
// command, CHROMIUM the browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { ChromiumLaunch } from '../../tests/chromium.mjs';
import { Native } from './native.mjs';

const web = fileURLToPath(new URL('../', import.meta.url));
const tools = join(web, 'node_modules', '.bin');
const screen = '@1F@Hello@07@ \xdb@CLS@';
// What every way of loading must print: the module's -u conversion of the
// screen, as hex.
const expected = Native(Buffer.from(screen, 'latin1'), ['-u']).toString('hex');
const Script = `Buffer.from(convert(${JSON.stringify(screen)}, { utf8: true })).toString('hex')`;
const BrowserScript = `Array.from(convert(${JSON.stringify(screen)}, { utf8: true }), byte => byte.toString(16).padStart(2, '0')).join('')`;

function Run(command, args, cwd) {
  return execFileSync(command, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

let folder, project;

before(() => {
  folder = mkdtempSync(join(tmpdir(), 'at2ansi-package-'));
  const tarball = Run('npm', ['pack', '--silent', '--pack-destination', folder], web).trim().split('\n').at(-1);
  project = join(folder, 'project');
  mkdirSync(project);
  Run('npm', ['init', '-y'], project);
  Run('npm', ['install', '--no-audit', '--no-fund', '--offline', join(folder, tarball)], project);
});

after(() => rmSync(folder, { recursive: true, force: true }));

test('require() loads it', () => {
  assert.equal(Run('node', ['-e', `const { convert } = require('at2ansi'); console.log(${Script})`], project).trim(), expected);
});

test('import loads it', () => {
  assert.equal(Run('node', ['--input-type=module', '-e', `import { convert } from 'at2ansi'; console.log(${Script})`], project).trim(), expected);
});

test('its package.json is exported', () => {
  const version = Run('node', ['-e', "console.log(require('at2ansi/package.json').version, require('at2ansi').version)"], project);
  assert.match(version, /^(\d+\.\d+\.\d+) \1\n$/);
});

test('TypeScript\'s nodenext compiles it into CommonJS that runs', () => {
  writeFileSync(join(project, 'main.ts'), `import { convert } from 'at2ansi';\ndeclare const Buffer: any;\nconsole.log(${Script});\n`);
  Run(join(tools, 'tsc'), ['--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext', '--lib', 'es2022,dom', 'main.ts'], project);
  assert.equal(Run('node', ['main.js'], project).trim(), expected);
});

describe('esbuild\'s bundles in chromium', () => {
  let browser, profile;

  before(async () => {
    profile = mkdtempSync(join(tmpdir(), 'at2ansi-chromium-'));
    browser = await puppeteer.launch(ChromiumLaunch(profile));
    writeFileSync(join(project, 'entry.js'), `import { convert } from 'at2ansi';\nwindow.converted = ${BrowserScript};\n`);
  });

  after(async () => {
    await browser?.close();
    rmSync(profile, { recursive: true, force: true });
  });

  // Each bundle is loaded as a page loads a script, by <script src>; an ES
  // module inside its page, as browsers load no module from a file.
  const Bundles = [
    ['its default format', []],
    ['for ES2020', ['--target=es2020']],
    ['minified', ['--minify']],
    ['as an ES module', ['--format=esm'], bundle => `<script type="module">${readFileSync(join(project, `${bundle}.js`), 'utf8')}</script>`],
  ];
  for (const [name, flags, Load = bundle => `<script src="${bundle}.js"></script>`] of Bundles) {
    test(name, async () => {
      const bundle = `bundle-${Bundles.findIndex(bundle => bundle[0] === name)}`;
      const built = spawnSync(join(tools, 'esbuild'), ['entry.js', '--bundle', `--outfile=${bundle}.js`, ...flags],
        { cwd: project, encoding: 'utf8' });
      assert.equal(built.status, 0, built.stderr);
      assert.doesNotMatch(built.stderr, /warning/i);
      writeFileSync(join(project, `${bundle}.html`), `<!doctype html>${Load(bundle)}\n`);
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.message));
      await page.goto(pathToFileURL(join(project, `${bundle}.html`)).href);
      assert.deepEqual([await page.evaluate(() => window.converted), errors], [expected, []]);
      await page.close();
    });
  }

  // A strict policy lets the wasm compile only with 'wasm-unsafe-eval'; as
  // the module is made on first use, a page without it still loads, and
  // only converting fails.
  test('under a Content-Security-Policy', async () => {
    writeFileSync(join(project, 'later.js'), `import { convert } from 'at2ansi';\n` +
      `window.loaded = true;\nwindow.Later = () => { try { convert('x'); } catch (error) { return error.name; } };\n`);
    Run(join(tools, 'esbuild'), ['later.js', '--bundle', '--outfile=bundle-later.js', '--log-level=warning'], project);
    const Loaded = async (bundle, policy) => {
      const script = readFileSync(join(project, `${bundle}.js`), 'utf8');
      writeFileSync(join(project, 'policy.html'), `<!doctype html><meta http-equiv="Content-Security-Policy" ` +
        `content="default-src 'none'; script-src 'sha256-${createHash('sha256').update(script).digest('base64')}' ${policy}">` +
        `<script>${script}</script>\n`);
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.name));
      await page.goto(pathToFileURL(join(project, 'policy.html')).href);
      const shown = await page.evaluate(() => ({ converted: window.converted ?? null, loaded: window.loaded ?? false, later: window.Later?.() ?? null }));
      await page.close();
      return { ...shown, errors };
    };
    assert.deepEqual(await Loaded('bundle-0', "'wasm-unsafe-eval'"), { converted: expected, loaded: false, later: null, errors: [] });
    assert.deepEqual(await Loaded('bundle-0', ''), { converted: null, loaded: false, later: null, errors: ['CompileError'] });
    assert.deepEqual(await Loaded('bundle-later', ''), { converted: null, loaded: true, later: 'CompileError', errors: [] });
  });
});

test('npm pack of a tree that is not built fails, and says why', () => {
  const tree = join(folder, 'unbuilt');
  for (const name of ['package.json', 'at2ansi.js', 'at2ansi.d.ts', 'README.md'])
    cpSync(join(web, name), join(tree, name));
  const packed = spawnSync('npm', ['pack', '--dry-run'], { cwd: tree, encoding: 'utf8' });
  assert.notEqual(packed.status, 0);
  assert.match(packed.stderr, /at2ansi: nothing to pack: the module is not built; run npm run build first/);
});
