// The page in a real browser: headless chromium, driven by puppeteer-core,
// opens it from a file, as a user who double-clicks it does, is given
// screens, and must show them as the command's web page shows them and save
// what the command writes. CHROMIUM names the browser (by default the first
// chromium on PATH); AT2ANSI_COMMAND the native command.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { ChromiumLaunch } from '../../tests/chromium.mjs';
import { convert } from '../at2ansi.js';
import { Native, root } from './native.mjs';

const welcome = `${root}examples/welcome.txt`;
const welcomeBytes = readFileSync(welcome);

// The command's web page of the welcome screen, titled with its name.
function WelcomePage(flags = []) {
  return Native(welcomeBytes, ['--html', ...flags], 'welcome.txt').toString('utf8');
}

test('the page in docs/ is a link to the package\'s page', () => {
  assert.equal(realpathSync(`${root}docs/at2ansi.html`), realpathSync(`${root}web/index.html`));
});

describe('the page in chromium, opened from a file', () => {
  let browser, page, profile;
  const errors = [];

  before(async () => {
    profile = mkdtempSync(join(tmpdir(), 'at2ansi-chromium-'));
    browser = await puppeteer.launch(ChromiumLaunch(profile));
    page = await browser.newPage();
    page.on('pageerror', error => errors.push(error.message));
    page.on('console', message => message.type() === 'error' && errors.push(message.text()));
    // The page is one file: nothing may be fetched but what it makes itself.
    page.on('request', request => {
      if (!/^(data|blob|about):/.test(request.url()) && !request.url().endsWith('/index.html') &&
          !request.url().endsWith('/at2ansi.html'))
        errors.push(`a request for ${request.url()}`);
    });
  });

  after(async () => {
    await browser?.close();
    rmSync(profile, { recursive: true, force: true });
  });

  async function Open(path = 'web/index.html') {
    await page.goto(pathToFileURL(`${root}${path}`).href);
  }

  async function Choose(path) {
    await (await page.$('#file')).uploadFile(path);
  }

  // What the page shows and offers to save, once it has shown something new.
  async function Result(previous = '') {
    await page.waitForFunction(previous => {
      const save = document.getElementById('save');
      return !save.hidden && save.href !== previous;
    }, {}, previous);
    return page.evaluate(async () => {
      const save = document.getElementById('save');
      const saved = new Uint8Array(await (await fetch(save.href)).arrayBuffer());
      return {
        saved: Array.from(saved),
        name: save.download,
        href: save.href,
        label: save.textContent,
        status: document.getElementById('status').textContent,
        shown: document.getElementById('screen').srcdoc,
      };
    });
  }

  // What the frame shows once it shows the page `html`: its title, the
  // title run's colours, the runs that blink and how wide it is.
  async function Framed(html) {
    const expected = await page.evaluate(html => new DOMParser().parseFromString(html, 'text/html').body.innerHTML, html);
    const frame = page.frames().find(frame => frame !== page.mainFrame());
    await frame.waitForFunction(expected => document.body?.innerHTML === expected, {}, expected);
    return frame.evaluate(() => {
      const runs = [...document.querySelectorAll('span')];
      const title = runs.find(run => run.textContent.includes('THE HARBOUR'));
      return {
        origin,
        title: document.title,
        colours: { color: getComputedStyle(title).color, background: getComputedStyle(title).backgroundColor },
        blinking: runs.filter(run => getComputedStyle(run).animationName === 'blink').map(run => run.textContent).join('|'),
        wide: document.querySelector('pre').getBoundingClientRect().width,
        rows: document.querySelector('pre').textContent.split('\n').length,
      };
    });
  }

  // Sets the width field as a user does, who types and leaves it.
  async function SetWidth(value) {
    await page.$eval('#width', (field, value) => {
      field.value = value;
      field.dispatchEvent(new Event('change'));
    }, value);
  }

  test('a chosen screen is shown as its web page, whatever is saved as the command writes it', async () => {
    await Open();
    await Choose(welcome);
    const plain = await Result();
    assert.deepEqual(Buffer.from(plain.saved), Native(welcomeBytes, []));
    assert.deepEqual([plain.name, plain.label], ['welcome.ans', 'Save .ans']);
    assert.equal(plain.shown, WelcomePage());
    const shown = await Framed(plain.shown);
    assert.deepEqual({ ...shown, wide: undefined, rows: undefined }, {
      origin: 'null',
      title: 'welcome.txt',
      colours: { color: 'rgb(255, 255, 255)', background: 'rgb(0, 0, 170)' },
      blinking: ' » NEW MAIL « | sysop is in ',
      wide: undefined,
      rows: undefined,
    });
    // Eighty columns of 16px monospace, in rows.
    assert.ok(shown.wide > 500 && shown.wide < 1000, `${shown.wide}px wide`);
    assert.ok(shown.rows >= 20, `${shown.rows} rows`);

    await page.click('[data-option="utf8"]');
    const utf8 = await Result(plain.href);
    assert.deepEqual(Buffer.from(utf8.saved), Native(welcomeBytes, ['-u']));
    await page.click('[data-option="vga"]');
    const both = await Result(utf8.href);
    assert.deepEqual(Buffer.from(both.saved), Native(welcomeBytes, ['-u', '--vga']));
    assert.equal(both.shown, plain.shown);
  });

  test('as a web page the screen is saved as the command writes it, and shown in an empty sandbox', async () => {
    await Open();
    await Choose(welcome);
    const plain = await Result();

    await page.click('[data-option="html"]');
    const html = await Result(plain.href);
    assert.equal(Buffer.from(html.saved).toString('utf8'), WelcomePage());
    assert.deepEqual([html.name, html.label, html.shown], ['welcome.html', 'Save .html', WelcomePage()]);
    assert.equal(await page.$eval('#screen', frame => frame.getAttribute('sandbox')), '');

    await page.click('[data-option="ice"]');
    const ice = await Result(html.href);
    assert.equal(Buffer.from(ice.saved).toString('utf8'), WelcomePage(['--ice']));
    assert.equal((await Framed(ice.shown)).blinking, '');

    await SetWidth('132');
    const wide = await Result(ice.href);
    assert.equal(Buffer.from(wide.saved).toString('utf8'), WelcomePage(['--ice', '-w', '132']));
    await Framed(wide.shown);

    // Without the page, the rows are saved; the screen is shown as before.
    await page.click('[data-option="html"]');
    const rows = await Result(wide.href);
    assert.deepEqual(Buffer.from(rows.saved), Native(welcomeBytes, ['--ice', '-w', '132']));
    assert.deepEqual([rows.name, rows.label, rows.shown], ['welcome.ans', 'Save .ans', wide.shown]);
  });

  test('a width that the library refuses is said in its words, and nothing is offered to save', async () => {
    await Open();
    await Choose(welcome);
    await Result();
    await SetWidth('1001');
    await page.waitForFunction(() => document.getElementById('save').hidden);
    assert.throws(() => convert('', { width: 1001 }), { message: await page.$eval('#status', status => status.textContent) });
  });

  test('a dropped screen is converted, and a clear empties the screen', async () => {
    await Open();
    const bytes = Buffer.from('gone@07@@0LS@@1F@kept\r\n', 'latin1');
    await page.evaluate(bytes => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], 'cleared.txt'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, cancelable: true }));
    }, Array.from(bytes));
    const dropped = await Result();
    assert.deepEqual(Buffer.from(dropped.saved), Native(bytes, []));
    assert.equal(dropped.name, 'cleared.ans');
    assert.equal(dropped.shown, Native(bytes, ['--html'], 'cleared.txt').toString('utf8'));
    assert.equal(dropped.status, `cleared.txt: ${bytes.length} bytes, ${dropped.saved.length} converted.`);
  });

  test('the file chooser, the status and the screen have names for assistive technology', async () => {
    await Open();
    const named = await page.evaluate(() => ({
      chooser: document.getElementById('file').labels[0]?.textContent.trim(),
      chooserEnabled: !document.getElementById('file').disabled,
      status: document.getElementById('status').getAttribute('role'),
      screen: document.getElementById('screen').getAttribute('aria-label'),
    }));
    assert.match(named.chooser, /^Choose a screen/);
    assert.deepEqual({ ...named, chooser: undefined }, {
      chooser: undefined, chooserEnabled: true, status: 'status', screen: 'the screen as a PC showed it',
    });
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    const names = [];
    (function Walk(node) {
      names.push(`${node.role}: ${node.name}`);
      node.children?.forEach(Walk);
    })(tree);
    for (const wanted of [/^button: Choose a screen/, /^status: $/, /^Iframe: the screen as a PC showed it$/])
      assert.ok(names.some(name => wanted.test(name)), `${wanted} in ${names.join('\n')}`);
  });

  test('the link in docs/ opens the same page, which works from there too', async () => {
    await Open('docs/at2ansi.html');
    await Choose(welcome);
    assert.equal((await Result()).shown, WelcomePage());
  });

  // Last, over all the tests before it.
  test('no script failed, and nothing was fetched beyond the page itself', () => {
    assert.deepEqual(errors, []);
  });
});
