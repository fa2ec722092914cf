// The page in a real browser: headless chromium, driven by puppeteer-core,
// loads it from a server on the loopback, is given screens, and must show
// and save what the native command writes. CHROMIUM names the browser (by
// default the first chromium on PATH); AT2ANSI_COMMAND the native command.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';
import { ChromiumLaunch } from '../../tests/chromium.mjs';
import { Native, root } from './native.mjs';

const welcome = `${root}examples/welcome.txt`;

// What a terminal shows of converted text: its characters, less the
// sequences and the carriage returns.
function Shown(utf8Bytes) {
  return utf8Bytes.toString('utf8').replace(/\x1b\[[0-9;]*[A-Za-z]/g, '').replaceAll('\r', '');
}


const Types = { '.html': 'text/html', '.js': 'text/javascript', '.txt': 'text/plain' };

// Serves the work tree read-only, so that the page in docs/ finds web/ too.
function Serve() {
  const server = createServer((request, response) => {
    const path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://host').pathname)));
    try {
      if (!path.startsWith(root))
        throw new Error('outside the tree');
      const body = readFileSync(path);
      response.writeHead(200, { 'Content-Type': Types[extname(path)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

test('the page in docs/ is the package\'s page', () => {
  assert.equal(readFileSync(`${root}docs/at2ansi.html`, 'utf8'), readFileSync(`${root}web/index.html`, 'utf8'));
});

describe('the page in chromium', () => {
  let server, browser, page, profile, address;
  const errors = [];

  before(async () => {
    server = await Serve();
    address = `http://127.0.0.1:${server.address().port}`;
    profile = mkdtempSync(join(tmpdir(), 'at2ansi-chromium-'));
    browser = await puppeteer.launch(ChromiumLaunch(profile));
    page = await browser.newPage();
    page.on('pageerror', error => errors.push(error.message));
    // The page needs nothing but its own files: no request may leave them.
    page.on('request', request => {
      if (!/^(data|blob|file):/.test(request.url()) && !request.url().startsWith(`${address}/`))
        errors.push(`a request for ${request.url()}`);
    });
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(profile, { recursive: true, force: true });
  });

  async function Open(path) {
    await page.goto(`${address}/${path}`);
    await page.waitForSelector('#file:not([disabled])');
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
      const title = [...document.querySelectorAll('#screen span')].find(run => run.textContent.includes('THE HARBOUR'));
      return {
        text: document.getElementById('screen').textContent,
        saved: Array.from(saved),
        name: save.download,
        href: save.href,
        label: save.textContent,
        painted: !document.getElementById('screen').hidden,
        framed: !document.getElementById('page').hidden,
        status: document.getElementById('status').textContent,
        title: title && { color: getComputedStyle(title).color, background: getComputedStyle(title).backgroundColor },
        blinking: [...document.querySelectorAll('#screen .blink')].map(run => run.textContent).join('|'),
      };
    });
  }

  test('a chosen screen is shown in colour and saved as the command writes it', async () => {
    await Open('web/index.html');
    const bytes = readFileSync(welcome);
    await (await page.$('#file')).uploadFile(welcome);
    const plain = await Result();
    assert.equal(plain.text, Shown(Native(bytes, ['-u'])));
    assert.deepEqual(Buffer.from(plain.saved), Native(bytes, []));
    assert.equal(plain.name, 'welcome.ans');
    assert.deepEqual(plain.title, { color: 'rgb(255, 255, 255)', background: 'rgb(0, 0, 170)' });
    assert.equal(plain.blinking, ' » NEW MAIL « | sysop is in ');

    await page.click('[data-option="utf8"]');
    const utf8 = await Result(plain.href);
    assert.deepEqual(Buffer.from(utf8.saved), Native(bytes, ['-u']));
    await page.click('[data-option="vga"]');
    const both = await Result(utf8.href);
    assert.deepEqual(Buffer.from(both.saved), Native(bytes, ['-u', '--vga']));
    assert.equal(both.text, plain.text);
    assert.deepEqual(both.title, plain.title);
  });

  // What the frame shows once it shows the page `html`: its title, the
  // title run's colours and the runs that blink.
  async function Framed(html) {
    const expected = await page.evaluate(html => new DOMParser().parseFromString(html, 'text/html').body.innerHTML, html);
    const frame = page.frames().find(frame => frame !== page.mainFrame());
    await frame.waitForFunction(expected => document.body?.innerHTML === expected, {}, expected);
    return frame.evaluate(() => {
      const title = [...document.querySelectorAll('span')].find(run => run.textContent.includes('THE HARBOUR'));
      const blinking = [...document.querySelectorAll('span')].filter(run => getComputedStyle(run).animationName === 'blink');
      return {
        origin,
        title: document.title,
        colours: { color: getComputedStyle(title).color, background: getComputedStyle(title).backgroundColor },
        blinking: blinking.map(run => run.textContent).join('|'),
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

  test('as a web page the screen is shown in a sandbox, and saved as the command writes it', async () => {
    await Open('web/index.html');
    const bytes = readFileSync(welcome);
    await (await page.$('#file')).uploadFile(welcome);
    const plain = await Result();
    assert.equal(plain.label, 'Save .ans');

    await page.click('[data-option="html"]');
    const html = await Result(plain.href);
    const expected = Native(bytes, ['--html'], 'welcome.txt');
    assert.deepEqual(Buffer.from(html.saved), expected);
    assert.deepEqual([html.name, html.label, html.painted, html.framed], ['welcome.html', 'Save .html', false, true]);
    // An empty sandbox: no scripts, and an origin of its own.
    assert.equal(await page.$eval('#page', frame => frame.getAttribute('sandbox')), '');
    assert.equal(await page.$eval('#page', frame => frame.srcdoc), expected.toString('utf8'));
    const shown = await Framed(expected.toString('utf8'));
    assert.deepEqual(shown, {
      origin: 'null',
      title: 'welcome.txt',
      colours: { color: 'rgb(255, 255, 255)', background: 'rgb(0, 0, 170)' },
      blinking: ' » NEW MAIL « | sysop is in ',
    });

    await page.click('[data-option="ice"]');
    const ice = await Result(html.href);
    assert.deepEqual(Buffer.from(ice.saved), Native(bytes, ['--html', '--ice'], 'welcome.txt'));
    assert.equal((await Framed(Buffer.from(ice.saved).toString('utf8'))).blinking, '');

    await SetWidth('132');
    const wide = await Result(ice.href);
    assert.deepEqual(Buffer.from(wide.saved), Native(bytes, ['--html', '--ice', '-w', '132'], 'welcome.txt'));
    await Framed(Buffer.from(wide.saved).toString('utf8'));

    // Without the page, the rows of the laid-out screen are painted.
    await page.click('[data-option="html"]');
    const rows = await Result(wide.href);
    assert.deepEqual(Buffer.from(rows.saved), Native(bytes, ['--ice', '-w', '132']));
    assert.deepEqual([rows.name, rows.label, rows.painted, rows.framed], ['welcome.ans', 'Save .ans', true, false]);
    assert.equal(rows.text, Shown(Native(bytes, ['-u', '--ice', '-w', '132'])));
    assert.equal(rows.blinking, '');
    assert.deepEqual(rows.title, plain.title);
  });

  test('a width that the library refuses is said, and nothing is offered to save', async () => {
    await Open('web/index.html');
    await (await page.$('#file')).uploadFile(welcome);
    await Result();
    await SetWidth('1001');
    await page.waitForFunction(() => document.getElementById('save').hidden);
    assert.equal(await page.$eval('#status', status => status.textContent),
      'at2ansi: the width must be 1 to 1000 columns');
  });

  test('a dropped screen is converted, and a clear empties the screen', async () => {
    await Open('web/index.html');
    const bytes = Buffer.from('gone@07@@0LS@@1F@kept\r\n', 'latin1');
    await page.evaluate(bytes => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], 'cleared.txt'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: files, cancelable: true }));
    }, Array.from(bytes));
    const dropped = await Result();
    assert.deepEqual(Buffer.from(dropped.saved), Native(bytes, []));
    assert.equal(dropped.name, 'cleared.ans');
    assert.equal(dropped.text, 'kept\n');
    assert.equal(dropped.status, `cleared.txt: ${bytes.length} bytes, ${dropped.saved.length} converted.`);
  });

  test('opened as a file, where browsers load no module, the page says what to do', async () => {
    await page.goto(`file://${root}web/index.html`);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('web server'));
    assert.equal(await page.$eval('#file', chooser => chooser.disabled), true);
  });

  test('the copy in docs/ loads the module from web/', async () => {
    await Open('docs/at2ansi.html');
    await (await page.$('#file')).uploadFile(welcome);
    assert.equal((await Result()).text, Shown(Native(readFileSync(welcome), ['-u'])));
  });

  // Last, over all the tests before it.
  test('no script failed, and nothing was fetched from beyond the page\'s own files', () => {
    assert.deepEqual(errors, []);
  });
});
